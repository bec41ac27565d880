// The extraction loop on disk: directories, questions and their answers,
// log records, times, unsafe names, the user directory and interrupts.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ace_builder.h"
#include "bsedos.h"
#include "os2emu.h"
#include "test_host.h"
#include "unace.h"

using namespace acetest;
namespace fs = std::filesystem;

namespace {

// Gives each test its own temporary directory that stands in for the OS/2 drives, so that D:\APP
// inside the extractor is root/D/APP on the host. Tests run packages through extract(), then
// compare the files on the host side and the records in testhost.
class ExtractToDisk : public ::testing::Test {
protected:
    std::string root, app;

    // The order matters: the directory must exist before it becomes the current one, and
    // testhost::reset() must run before the install variables are set, because it clears them.
    void SetUp() override {
        char tmpl[] = "/tmp/veltra-sfxace-XXXXXX";
        // mkdtemp() writes the final name into its argument, so tmpl has to be a writable array
        // and not a string literal.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
        setenv("OS2EMU_ROOT", root.c_str(), 1);
        setenv("OS2EMU_DRIVE_Z", "", 1);
        unsetenv("OS2EMU_BOOTDRIVE");
        // Comes after the environment changes, so that the settings are read again with the new
        // values in place.
        os2emu::reload_settings();
        app = root + "/D/APP";
        fs::create_directories(app);
        testhost::reset();
        // Set by an "all" answer and kept from package to package; testhost::reset() leaves it
        // alone, so without this line one test's answer would reach the next.
        sfxace::sddall = 0;
        std::strcpy(install::installdir, "D:\\APP");
        // Drives count from 1 for A, so 4 is D.
        ASSERT_EQ(DosSetDefaultDisk(4), NO_ERROR);
        ASSERT_EQ(DosSetCurrentDir(reinterpret_cast<PCSZ>("D:\\APP")), NO_ERROR);
        install::logfile = stdout;  // open, as far as the extractor can tell
        install::installstate = 1;
    }
    void TearDown() override {
        install::logfile = nullptr;
        // With an error code, a directory that cannot be removed does not throw out of the
        // teardown.
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // One package: reset, open, extract, close.
    void extract(const bytes& arc, const char* name = nullptr) {
        // The testhost records are not cleared here, so a test that extracts two packages sees the
        // questions and log records of both.
        testhost::use_memory_view(arc);
        sfxace::resetglobals();
        sfxace::init_unace();
        std::strcpy(sfxace::aname, "installer");
        if (sfxace::open_archive(1)) {
            sfxace::extract_files(0, 0, name);
            sfxace::view->close();
        }
        sfxace::done_unace();
    }

    // A missing file reads as an empty string, so a match with non-empty text also shows that the
    // file exists.
    std::string read(const std::string& rel) {
        std::ifstream in(app + "/" + rel, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void write(const std::string& rel, const std::string& text) {
        fs::create_directories(fs::path(app + "/" + rel).parent_path());
        // The temporary stream closes at the end of this statement, so the file is complete before
        // a caller changes its time.
        std::ofstream(app + "/" + rel, std::ios::binary) << text;
    }
    // A file older than every entry.
    void write_old(const std::string& rel, const std::string& text) {
        write(rel, text);
        // Must follow the write, which sets the time to now.
        fs::last_write_time(app + "/" + rel, fs::file_time_type::clock::now() - std::chrono::hours(24 * 365 * 20));
    }
    // Sets a file's time some days from now, so that it is newer than any entry.
    void make_newer(const std::string& rel) {
        fs::last_write_time(app + "/" + rel, fs::file_time_type::clock::now() + std::chrono::hours(72));
    }
};

TEST_F(ExtractToDisk, EmptyDirectoryAsksNothingAndLogsEverythingOnce) {
    extract(archive({directory("DOC"), stored("BIN\\TOOLS\\X.EXE", "tool"), stored("README.TXT", "read me")}));
    EXPECT_TRUE(testhost::errors.empty());
    EXPECT_TRUE(testhost::questions.empty());
    EXPECT_TRUE(fs::is_directory(app + "/DOC"));
    EXPECT_EQ(read("BIN/TOOLS/X.EXE"), "tool");
    EXPECT_EQ(read("README.TXT"), "read me");
    // Missing parents are logged from the top down, one record per level, before the file that
    // needs them: BIN\TOOLS\X.EXE gives two NewDir records and one FileInst.
    EXPECT_EQ(testhost::log, (std::vector<std::string>{
                                 "<NewDir>,D:\\APP\\DOC\r\n",
                                 "<NewDir>,D:\\APP\\BIN\r\n",
                                 "<NewDir>,D:\\APP\\BIN\\TOOLS\r\n",
                                 "<FileInst>,D:\\APP\\BIN\\TOOLS\\X.EXE\r\n",
                                 "<FileInst>,D:\\APP\\README.TXT\r\n",
                             }));
    // Counts archive entries, the directory entry included; the parents BIN and BIN\TOOLS made on
    // the way do not count.
    EXPECT_EQ(install::current_file, 3);
    EXPECT_EQ(testhost::gui_calls, 3);

    // The entry's time becomes the file's time.
    FILESTATUS3 fs3{};
    ASSERT_EQ(DosQueryPathInfo(reinterpret_cast<PCSZ>("D:\\APP\\README.TXT"), FIL_STANDARD, &fs3, sizeof fs3), NO_ERROR);
    uint16_t d, t;
    // The date and time are 16-bit structures of bit fields; copying their bytes gives the packed
    // numbers without going through the fields.
    std::memcpy(&d, &fs3.fdateLastWrite, 2);
    std::memcpy(&t, &fs3.ftimeLastWrite, 2);
    // The date goes in the upper 16 bits and the time in the lower: 1 January 1980 at midnight,
    // date 0x0021 and time 0, would be 0x00210000.
    EXPECT_EQ((static_cast<uint32_t>(d) << 16) | t, default_ftime);
}

struct OverwriteCase {
    const char* what;
    // 0 is yes, 1 all, 2 no and 3 cancel; once the script is used up, confirm() answers yes.
    std::deque<int> answers;
    size_t questions;
    std::string a, b, c;  // contents afterwards
    // Expected sfxace::f_err after the run: 0 when it went through to the end, 255 when it was
    // cancelled.
    int32_t f_err;
};

class Overwrite : public ExtractToDisk, public ::testing::WithParamInterface<OverwriteCase> {};

TEST_P(Overwrite, ExistingFilesGetTheQuestion) {
    const OverwriteCase& c = GetParam();
    // The files are older than the entries, so the newer-time question stays out of the count.
    write_old("A", "old a");
    write_old("B", "old b");
    write_old("C", "old c");
    testhost::answers = c.answers;
    extract(archive({stored("A", "new a"), stored("B", "new b"), stored("C", "new c")}));
    // Has to stop the test on a mismatch, since the next line reads the first question.
    ASSERT_EQ(testhost::questions.size(), c.questions) << c.what;
    EXPECT_EQ(testhost::questions[0], "Overwrite file \"D:\\APP\\A\"?");
    EXPECT_EQ(read("A"), c.a) << c.what;
    EXPECT_EQ(read("B"), c.b) << c.what;
    EXPECT_EQ(read("C"), c.c) << c.what;
    EXPECT_EQ(sfxace::f_err, c.f_err) << c.what;
    EXPECT_EQ(install::installstate, 1) << c.what;
}

// Traced for {2, 1}: A is kept, the answer for B replaces it and covers C as well, so two
// questions are asked for three files. With {0, 3}, A is replaced, B stays and C is not reached.
INSTANTIATE_TEST_SUITE_P(
    Answers, Overwrite,
    ::testing::Values(
        OverwriteCase{"yes to each", {0, 0, 0}, 3, "new a", "new b", "new c", 0},
        OverwriteCase{"all at once", {1}, 1, "new a", "new b", "new c", 0},
        OverwriteCase{"no, then all", {2, 1}, 2, "old a", "new b", "new c", 0},
        // Cancel ends this package only; the run goes on with the next one.
        OverwriteCase{"cancel", {0, 3}, 2, "new a", "old b", "old c", 255}));

// The script holds a single answer, so the second package's question falls back to yes. Two
// questions in total show that "all" did not carry over.
TEST_F(ExtractToDisk, AllAnswerHoldsForOnePackageOnly) {
    write_old("A", "old");
    write_old("B", "old");
    testhost::answers = {1};
    extract(archive({stored("A", "1")}));
    extract(archive({stored("B", "2")}));
    EXPECT_EQ(testhost::questions.size(), 2u);
    EXPECT_EQ(read("B"), "2");
}

// The first run asks nothing, as S does not exist yet, and gives S the entry's time. In the second
// run the times are equal, which does not count as newer.
TEST_F(ExtractToDisk, SameTimeGetsOnlyTheOverwriteQuestion) {
    const bytes arc = archive({stored("S", "entry")});
    extract(arc);
    extract(arc);
    EXPECT_EQ(testhost::questions, std::vector<std::string>{"Overwrite file \"D:\\APP\\S\"?"});
}

TEST_F(ExtractToDisk, AnEntryMeetsTheFileItsArchiveWroteJustBefore) {
    // Files are closed and dated behind the loop's back; an entry that finds
    // its destination sees it finished, dated like the entry before it.
    std::vector<entry> entries;
    for (int i = 0; i < 40; ++i) entries.push_back(stored("F" + std::to_string(i), std::string(3000, 'a' + i % 26)));
    entries.push_back(stored("S", "first"));
    entries.push_back(stored("s", "second"));
    extract(archive(entries));
    // A single question also shows that S was already dated: a later time than the entry's would
    // have brought the newer-time question as well.
    EXPECT_EQ(testhost::questions, std::vector<std::string>{"Overwrite file \"D:\\APP\\s\"?"});
    // The old file went, the new one takes the name as the entry spells it.
    EXPECT_EQ(read("s"), "second");
    EXPECT_FALSE(fs::exists(app + "/S"));
    // The first and last of the numbered files, and the replaced one: D:\APP\S finds the file now
    // spelled s, because the lookup ignores case.
    for (const char* name : {"D:\\APP\\F0", "D:\\APP\\F39", "D:\\APP\\S"}) {
        FILESTATUS3 fs3{};
        ASSERT_EQ(DosQueryPathInfo(reinterpret_cast<PCSZ>(name), FIL_STANDARD, &fs3, sizeof fs3), NO_ERROR);
        uint16_t d, t;
        std::memcpy(&d, &fs3.fdateLastWrite, 2);
        std::memcpy(&t, &fs3.ftimeLastWrite, 2);
        EXPECT_EQ((static_cast<uint32_t>(d) << 16) | t, default_ftime) << name;
    }
}

// The script is empty, so both questions get yes. The newer-time question comes first, and only a
// yes to it leads to the overwrite question.
TEST_F(ExtractToDisk, NewerFileGetsBothQuestions) {
    write("N", "newer");
    make_newer("N");
    extract(archive({stored("N", "entry")}));
    EXPECT_EQ(testhost::questions, (std::vector<std::string>{
                                       "File \"D:\\APP\\N\" has a newer modification time. Overwrite?",
                                       "Overwrite file \"D:\\APP\\N\"?",
                                   }));
    EXPECT_EQ(read("N"), "entry");
}

TEST_F(ExtractToDisk, NewerTimeAnswers) {
    // No keeps the file and skips the second question.
    write("N", "newer");
    make_newer("N");
    testhost::answers = {2};
    extract(archive({stored("N", "entry")}));
    EXPECT_EQ(testhost::questions.size(), 1u);
    EXPECT_EQ(read("N"), "newer");

    // All replaces without the overwrite question and stops the newer-time
    // check for the rest of the process, also in later packages.
    testhost::questions.clear();
    // N survived the first part unchanged and serves again here.
    make_newer("N");
    testhost::answers = {1};
    extract(archive({stored("N", "entry")}));
    EXPECT_EQ(testhost::questions.size(), 1u);
    EXPECT_EQ(sfxace::sddall, 1);
    EXPECT_EQ(read("N"), "entry");
    // M is newer too, yet only the overwrite question appears, since sddall is still 1 from the
    // package before.
    write("M", "newer");
    make_newer("M");
    testhost::questions.clear();
    extract(archive({stored("M", "entry")}));
    EXPECT_EQ(testhost::questions, std::vector<std::string>{"Overwrite file \"D:\\APP\\M\"?"});

    // Cancel aborts the whole installation.
    sfxace::sddall = 0;
    make_newer("M");
    testhost::questions.clear();
    testhost::answers = {3};
    extract(archive({stored("M", "again"), stored("Z", "never")}));
    // f_err is 255 after either kind of cancel; installstate 2 is what tells the whole
    // installation's end from one package's.
    EXPECT_EQ(install::installstate, 2);
    EXPECT_EQ(sfxace::f_err, 255);
    EXPECT_FALSE(fs::exists(app + "/Z"));
}

TEST_F(ExtractToDisk, ReadOnlyFileIsReplaced) {
    write_old("RO", "old");
    // Takes write permission away from owner, group and others alike.
    fs::permissions(app + "/RO", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    testhost::answers = {0};
    extract(archive({stored("RO", "new")}));
    // The message is evaluated only when the check fails, that is when errors has a first element.
    EXPECT_TRUE(testhost::errors.empty()) << testhost::errors[0];
    EXPECT_EQ(read("RO"), "new");
}

TEST_F(ExtractToDisk, FileThatCannotBeRemovedIsReported) {
    write("BUSY/inner", "x");  // a non-empty directory where the file goes
    testhost::answers = {0};
    extract(archive({stored("BUSY", "file"), stored("LATER", "x")}));
    ASSERT_EQ(testhost::errors.size(), 1u);
    EXPECT_EQ(testhost::errors[0], "Could not delete file or directory: \"BUSY\" Access denied.");
    // testhost::reset() set reason to null and error() does not touch it, so the text comes from
    // the extractor.
    ASSERT_NE(install::reason, nullptr);
    EXPECT_STREQ(install::reason,
                 "One or more files could not be overwritten.  This could mean the files are in use or you don't "
                 "have adequate permissions.");
    EXPECT_FALSE(fs::exists(app + "/LATER"));  // the run is marked failed
}

TEST_F(ExtractToDisk, DirectoryEntryOverAFile) {
    write("D", "a file");
    extract(archive({directory("D")}));
    EXPECT_EQ(testhost::errors, std::vector<std::string>{"Could not create directory \"D\"."});
    // The record is written before the directory is made.
    EXPECT_EQ(testhost::log, std::vector<std::string>{"<NewDir>,D:\\APP\\D\r\n"});
}

// The parameter is the name exactly as stored in the archive entry.
class UnsafeName : public ExtractToDisk, public ::testing::WithParamInterface<const char*> {};

TEST_P(UnsafeName, IsRefused) {
    const std::string name = GetParam();
    extract(archive({stored(name, "evil")}));
    ASSERT_EQ(testhost::errors.size(), 1u) << name;
    EXPECT_EQ(testhost::errors[0], "Invalid file name in archive: \"" + name + "\".");
    EXPECT_EQ(install::installstate, 2);
    EXPECT_TRUE(testhost::log.empty());
    // Nothing was written anywhere below the root.
    for (const auto& e : fs::recursive_directory_iterator(root))
        EXPECT_FALSE(e.is_regular_file() && e.path().filename() == "evil" ) << e.path();
    // Names such as ".." have no last part called evil, so every regular file below the
    // application directory is counted as well.
    size_t files = 0;
    for (const auto& e : fs::recursive_directory_iterator(app)) files += e.is_regular_file();
    EXPECT_EQ(files, 0u) << name;
}

// Covers an empty name, absolute names, drive letters and parent steps, with both kinds of slash.
// "sub\\.." stays inside the install directory but is refused too: a part made of two dots is
// enough.
INSTANTIATE_TEST_SUITE_P(Names, UnsafeName,
                         ::testing::Values("", "\\evil", "/evil", "C:evil", "D:\\evil", "..\\evil", "a\\..\\..\\evil",
                                           "a/../../evil", "..", "sub\\.."));

// Only a part that is exactly two dots is refused; dots within a longer part, or three of them
// alone, make an ordinary name.
TEST_F(ExtractToDisk, DotsInsideNamesAreFine) {
    extract(archive({stored("a..b", "1"), stored("..c", "2"), stored("d\\...\\e", "3")}));
    EXPECT_TRUE(testhost::errors.empty());
    EXPECT_EQ(read("a..b"), "1");
    EXPECT_EQ(read("..c"), "2");
    EXPECT_EQ(read("d/.../e"), "3");
}

TEST_F(ExtractToDisk, OverlongNamesAreRefused) {
    const std::string long_name(600, 'n');
    extract(archive({stored(long_name, "x")}));
    ASSERT_EQ(testhost::errors.size(), 1u);
    // The message shows the first 511 of the 600 characters.
    EXPECT_EQ(testhost::errors[0], "Invalid file name in archive: \"" + long_name.substr(0, 511) + "\".");

    // Fits as stored, too long once the user directory is put in.
    testhost::reset();
    // The refusal above left installstate at 2, and reset() sets it to 0 and empties installdir,
    // so both are set again.
    install::installstate = 1;
    std::strcpy(install::installdir, "D:\\APP");
    // 253 characters with the drive. The name below has 308 as stored, but 253 + 1 + 300 = 554
    // once USERDIR is replaced.
    std::strcpy(install::installdir2, ("D:\\" + std::string(250, 'u')).c_str());
    const std::string name = "USERDIR\\" + std::string(300, 'f');
    extract(archive({stored(name, "x")}));
    ASSERT_EQ(testhost::errors.size(), 1u);
    EXPECT_EQ(testhost::errors[0], "Invalid file name in archive: \"" + name + "\".");
}

TEST_F(ExtractToDisk, UserDirectoryEntries) {
    std::strcpy(install::installdir2, "D:\\USERS\\ME");
    extract(archive({stored("USERDIR\\DATA\\A.INI", "ini")}));
    EXPECT_TRUE(testhost::errors.empty());
    // The path climbs out of root/D/APP to root/D/USERS: the user directory need not lie below the
    // install directory.
    EXPECT_EQ(read("../USERS/ME/DATA/A.INI"), "ini");
    EXPECT_EQ(testhost::log, (std::vector<std::string>{
                                 "<NewDir>,D:\\USERS\r\n",
                                 "<NewDir>,D:\\USERS\\ME\r\n",
                                 "<NewDir>,D:\\USERS\\ME\\DATA\r\n",
                                 "<FileInst>,D:\\USERS\\ME\\DATA\\A.INI\r\n",
                             }));
    // The overwrite question puts the install directory in front regardless.
    extract(archive({stored("USERDIR\\DATA\\A.INI", "ini")}));
    EXPECT_EQ(testhost::questions, std::vector<std::string>{"Overwrite file \"D:\\APP\\D:\\USERS\\ME\\DATA\\A.INI\"?"});
}

TEST_F(ExtractToDisk, SingleFileModeLogsNoFile) {
    sfxace::no_update = 1;
    // The wanted name is given in lower case and still selects SUB\ONE. Its parent directory is
    // logged even though the file is not.
    extract(archive({stored("SUB\\ONE", "1"), stored("TWO", "2")}), "sub\\one");
    // A global that neither SetUp() nor testhost::reset() restores, so it must be set back for
    // later tests.
    sfxace::no_update = 0;
    EXPECT_EQ(read("SUB/ONE"), "1");
    EXPECT_FALSE(fs::exists(app + "/TWO"));
    EXPECT_EQ(testhost::log, std::vector<std::string>{"<NewDir>,D:\\APP\\SUB\r\n"});
}

TEST_F(ExtractToDisk, InterruptRemovesTheFileBeingWritten) {
    testhost::on_gui = [] {
        // raise() returns only after the handler has run, so the break falls at a fixed point:
        // after FIRST is done and before THIRD is begun.
        if (install::current_file == 2) std::raise(SIGINT);
    };
    extract(archive({stored("FIRST", "1"), stored("SECOND", "2"), stored("THIRD", "3")}));
    EXPECT_EQ(read("FIRST"), "1");
    EXPECT_FALSE(fs::exists(app + "/SECOND"));
    EXPECT_FALSE(fs::exists(app + "/THIRD"));
    EXPECT_EQ(sfxace::f_err, 255);
    EXPECT_EQ(testhost::errors, std::vector<std::string>{"\nUser break\n"});
}

// A request to terminate ends the process by that signal, as its sender
// expects, and leaves no cut-short file behind: at once between files, after
// removing the file when one is being written.
TEST_F(ExtractToDisk, TerminationEndsTheProcessWithoutAHalfWrittenFile) {
    // The fast style forks the running test, so the child keeps the hooks set below and writes to
    // this test's directory. The threadsafe style would start the test anew, with another
    // temporary directory.
    GTEST_FLAG_SET(death_test_style, "fast");
    const std::string big(200000, 'x');
    for (bool while_writing : {true, false}) {
        SCOPED_TRACE(while_writing ? "while writing" : "between files");
        std::error_code ec;
        fs::remove_all(app, ec);
        fs::create_directories(app);
        // Also removes the hook of the round before, so that each round raises the signal in one
        // place only.
        testhost::reset();
        // Needed for the first round: without a log file, log_record() returns before it calls
        // on_log.
        install::logfile = stdout;
        install::installstate = 1;
        if (while_writing)
            testhost::on_log = [](const std::string& rec) {
                if (rec.find("SECOND") != std::string::npos) std::raise(SIGTERM);
            };
        else
            testhost::on_gui = [] {
                if (install::current_file == 2) std::raise(SIGTERM);
            };
        // The extraction happens in the child process, so its testhost records are lost to the
        // parent; the checks that follow rely on the files alone.
        EXPECT_EXIT(extract(archive({stored("FIRST", "1"), stored("SECOND", big), stored("THIRD", "3")})),
                    ::testing::KilledBySignal(SIGTERM), "");
        EXPECT_EQ(read("FIRST"), "1");
        EXPECT_FALSE(fs::exists(app + "/SECOND"));
        EXPECT_FALSE(fs::exists(app + "/THIRD"));
    }
    std::signal(SIGTERM, SIG_DFL);
}

TEST_F(ExtractToDisk, PackageCancelledBeforeStartExtractsNothing) {
    // The archive is still opened and closed; state 2 alone keeps the entry from being extracted.
    install::installstate = 2;
    extract(archive({stored("X", "1")}));
    EXPECT_FALSE(fs::exists(app + "/X"));
}

}  // namespace
