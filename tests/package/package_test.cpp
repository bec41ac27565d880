// The package behind the installer's image: header fields, archive markers,
// the archive view, package extraction and the support files.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ace_builder.h"
#include "bsedos.h"
#include "os2emu.h"
#include "package.h"
#include "support.h"
#include "test_host.h"
#include "unace.h"

using namespace acetest;
namespace fs = std::filesystem;

namespace install {
// Start-up's: the temporary directory of these tests is C:\TEMP.
void settempdir() {
    // Drives count from 1 for A:, so 3 is C:. Setting a directory on a drive does not make that
    // drive the default, so both calls are needed.
    DosSetDefaultDisk(3);
    DosSetCurrentDir(reinterpret_cast<PCSZ>("C:\\TEMP"));
}
}  // namespace install

namespace {

std::string text(const bytes& b) { return std::string(b.begin(), b.end()); }

// An executable: some image bytes, the header, then the packages.
std::string executable(const std::string& header_fields, const std::vector<bytes>& packages,
                       const std::vector<std::string>& counts = {}) {
    // The filler puts a capital letter at every seventh byte and 0x90 elsewhere. Two letters never
    // stand side by side, so no marker can arise in it by chance.
    std::string exe(3000, '\x90');
    for (size_t i = 0; i < exe.size(); i += 7) exe[i] = static_cast<char>('A' + i % 26);
    exe += "VELTRA-HEADER" + header_fields;
    for (size_t k = 0; k < packages.size(); k++) {
        const std::string count = k < counts.size() ? counts[k] : "1";
        // Index and count follow each other without a separator: package 1 with 3 entries and 120
        // bytes becomes "VELTRA-ACE13-120~". The count is what the caller claims and is not
        // checked against the archive.
        exe += "VELTRA-ACE" + std::to_string(k) + count + "-" + std::to_string(packages[k].size()) + "~";
        exe += text(packages[k]);
    }
    exe += std::string(100, '\0');
    return exe;
}

class Package : public ::testing::Test {
protected:
    std::string root;

    // Each test gets its own root directory. The environment must be set before reload_settings
    // reads it, and selfname is the emulated name of the same file that exe_path gives on the
    // host.
    void SetUp() override {
        // mkdtemp overwrites the six X in place, so this has to be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/veltra-package-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
        setenv("OS2EMU_ROOT", root.c_str(), 1);
        setenv("OS2EMU_DRIVE_Z", "", 1);
        unsetenv("OS2EMU_BOOTDRIVE");
        os2emu::reload_settings();
        fs::create_directories(root + "/C/TEMP");
        testhost::reset();
        install::selfname = "C:\\SETUP.EXE";
    }
    // install::self is a global that outlives the fixture. It is closed before the tree is removed
    // and set to null so that the next test does not close it again. The error_code overload keeps
    // a failed removal from throwing.
    void TearDown() override {
        if (install::self) std::fclose(install::self);
        install::self = nullptr;
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    std::string exe_path() const { return root + "/C/SETUP.EXE"; }
    // The temporary stream is destroyed at the end of the statement, so the content is flushed and
    // the file closed before a caller opens it. An earlier file is truncated.
    void write_exe(const std::string& content) { std::ofstream(exe_path(), std::ios::binary) << content; }
    // Has to return void, because ASSERT_NE leaves the function it stands in with a plain return.
    void open_self() {
        if (install::self) std::fclose(install::self);
        install::self = std::fopen(exe_path().c_str(), "rb");
        ASSERT_NE(install::self, nullptr);
    }
    // Gives loadheader's own result: 1 for a header that was read, 0 for one without its '~'. A
    // missing marker does not return at all.
    int load(const std::string& fields) {
        write_exe(executable(fields, {}));
        open_self();
        return install::loadheader();
    }
    // Gives an empty string for a missing file as well as for an empty one; use fs::exists where
    // the difference matters.
    std::string temp_file(const std::string& name) {
        std::ifstream in(root + "/C/TEMP/" + name, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

const char* value(const char* p) { return p ? p : "(none)"; }

TEST_F(Package, DecodeGivesTheMarkers) {
    char* h = install::decode("FGEFEMFEFCEBCNEIEFEBEEEFFC");
    EXPECT_STREQ(h, "VELTRA-HEADER");
    std::free(h);
    char* odd = install::decode("FGEFE");  // a last letter without its pair is dropped
    EXPECT_STREQ(odd, "VE");
    std::free(odd);
}

TEST_F(Package, HeaderFields) {
    // Fourteen text fields come first, then the package count and the names, split at '-' and
    // ended by '~'. The spellings no, NO and No tell three neighbouring fields apart: the one that
    // confirms overwriting is the last before the count.
    ASSERT_EQ(load("App-1.0-Title-C:\\APP-Fold-Prog-Shad-Obj-Sets-Var-Line-no-NO-No-2-Support-Main~"), 1);
    EXPECT_STREQ(install::INSTALLER_APPLICATION, "App");
    EXPECT_STREQ(install::INSTALLER_VERSION, "1.0");
    EXPECT_STREQ(install::INSTALLER_PATH, "C:\\APP");
    EXPECT_STREQ(install::INSTALLER_CONFIRM_OVERWRITE, "No");
    EXPECT_EQ(install::INSTALLER_PACKAGE_COUNT, 2);
    EXPECT_STREQ(install::INSTALLER_PACKAGES[0], "Support");
    EXPECT_STREQ(install::INSTALLER_PACKAGES[1], "Main");
    // The place behind the last name is null, so the list can be walked without the count.
    EXPECT_EQ(install::INSTALLER_PACKAGES[2], nullptr);
}

TEST_F(Package, EmptyFieldsAndCounts) {
    // Two separators in a row give an empty field; the count is not compared
    // with the names; a '-' inside a name splits it.
    ASSERT_EQ(load("A--T-P-----------3x-zero-one-two~"), 1);
    EXPECT_STREQ(install::INSTALLER_VERSION, "");
    EXPECT_STREQ(install::INSTALLER_TITLE, "T");
    EXPECT_STREQ(install::INSTALLER_SETS, "");
    // "3x" counts as 3, since reading stops at the first character that is no digit. The eleven
    // dashes behind P leave ten empty fields, which makes "3x" the fifteenth field, where the
    // count belongs.
    EXPECT_EQ(install::INSTALLER_PACKAGE_COUNT, 3);
    EXPECT_STREQ(value(install::INSTALLER_PACKAGES[0]), "zero");
    EXPECT_STREQ(value(install::INSTALLER_PACKAGES[2]), "two");
    EXPECT_EQ(install::INSTALLER_PACKAGES[3], nullptr);

    ASSERT_EQ(load("a-b-c-d-e-f-g-h-i-j-k-l-m-n-x-p0-p1~"), 1);
    EXPECT_EQ(install::INSTALLER_PACKAGE_COUNT, 0);  // no leading digits
}

TEST_F(Package, MoreThanTwentyNamesKeepsTwenty) {
    std::string fields = "a-b-c-d-e-f-g-h-i-j-k-l-m-n-25";
    for (int k = 0; k < 25; k++) fields += "-pkg" + std::to_string(k);
    ASSERT_EQ(load(fields + "~"), 1);
    EXPECT_STREQ(value(install::INSTALLER_PACKAGES[19]), "pkg19");
}

TEST_F(Package, HeaderWithoutTerminator) {
    // The marker is there but no '~' follows, so loadheader returns 0 instead of ending the
    // process as it does for a missing marker.
    EXPECT_EQ(load(std::string(40000, 'x')), 0);
}

TEST_F(Package, MissingHeaderEndsTheProcess) {
    write_exe(std::string(5000, 'z'));
    open_self();
    // EXPECT_EXIT runs the call in a child process and matches its stderr against the text, so the
    // test itself goes on after the exit.
    EXPECT_EXIT(install::loadheader(), ::testing::ExitedWithCode(2), "Could not find Selfinstaller header in executable.");
}

TEST_F(Package, FindtextSeesEveryPositionOnce) {
    // The marker straddling the 512/256-byte windows, and near the end.
    for (size_t at : {0ul, 250ul, 500ul, 505ul, 767ul, 1020ul, 4000ul}) {
        std::string file(4100, '.');
        // At 250 the marker ends with byte 255, just before a window border. At 767 it covers 767
        // to 772 and crosses 768, and at 1020 it crosses 1024.
        file.replace(at, 6, "MARKER");
        write_exe(file);
        open_self();
        EXPECT_EQ(install::findtext("MARKER"), static_cast<long>(at)) << at;
    }
    write_exe(std::string(3000, '.'));
    open_self();
    EXPECT_EQ(install::findtext("MARKER"), -1);
    // Across the seams of the large blocks a big image is read in; the first
    // of several; a text needs a byte of the file behind it.
    const size_t big = 3 * 256 * 1024 + 100;
    for (size_t at : {256ul * 1024 - 3, 256ul * 1024 + 3, 512ul * 1024 + 5, big - 7, big - 6}) {
        std::string file(big, '.');
        // 256 * 1024 - 3 is 262141, so that marker covers 262141 to 262146 and is cut by the block
        // border at 262144.
        file.replace(at, 6, "MARKER");
        // For the offsets at the seams a second marker stands near the end and must not be
        // reported in place of the first. The last two offsets get none: at big - 7 one byte of
        // the file follows the marker, at big - 6 nothing does and the result is -1.
        if (at < big - 100) file.replace(big - 50, 6, "MARKER");
        write_exe(file);
        open_self();
        EXPECT_EQ(install::findtext("MARKER"), at == big - 6 ? -1 : static_cast<long>(at)) << at;
    }
}

TEST_F(Package, FindtextOfTextsThatBeginAlike) {
    // Later searches may start where the common beginning was first seen,
    // but only in the same file: a rewritten one is searched afresh.
    std::string file(6000, '.');
    file.replace(1000, 8, "MARKER-B");
    file.replace(3000, 8, "MARKER-A");
    file.replace(5000, 8, "MARKER-B");
    write_exe(file);
    open_self();
    // This search passes the MARKER-B at 1000 on its way to 3000. The next one must still give
    // 1000 and not 5000, so a remembered start may not lie behind the first common beginning.
    EXPECT_EQ(install::findtext("MARKER-A"), 3000);
    EXPECT_EQ(install::findtext("MARKER-B"), 1000);
    EXPECT_EQ(install::findtext("MARKER-C"), -1);
    EXPECT_EQ(install::findtext("MARKER-A"), 3000);
    std::string moved(6000, '.');
    moved.replace(200, 8, "MARKER-A");
    moved.replace(4000, 8, "MARKER-B");
    write_exe(moved);  // same size
    open_self();
    // With the size unchanged, the size alone cannot reveal the new content. A start kept at 1000
    // would still find this marker at 4000 but would miss the MARKER-A at 200.
    EXPECT_EQ(install::findtext("MARKER-B"), 4000);
    EXPECT_EQ(install::findtext("MARKER-A"), 200);
    write_exe(std::string(6000, '.'));
    open_self();
    EXPECT_EQ(install::findtext("MARKER-A"), -1);
}

TEST_F(Package, ArchiveMarkerFields) {
    const std::pair<const char*, int> cases[] = {{"14-900~", 900}, {"14-900-x~", 900}};
    for (const auto& [fields, size] : cases) {
        std::string exe = executable("h~", {});
        exe += "VELTRA-ACE0" + std::string("x~");
        exe += "VELTRA-ACE2" + std::string(fields);
        const long data_at = static_cast<long>(exe.size());
        exe += std::string(1000, 'd');
        write_exe(exe);
        // aceseek_entry opens the file named by selfname itself, so open_self is not called here.
        // The marker of package 0 stands in front and must be passed over.
        ASSERT_EQ(install::aceseek_entry(2), 1);
        EXPECT_EQ(install::files, 14) << fields;
        EXPECT_EQ(install::current_file, 0);
        EXPECT_EQ(install::packagesize, size) << fields;
        // The data starts behind the '~', not behind the digits of the size, so the additional
        // "-x" of the second case moves the offset with it.
        EXPECT_EQ(install::aceoffset, data_at) << fields;
        install::aceclose(0);
    }
}

TEST_F(Package, EarlierMarkerWithTheSameTextWins) {
    // Package 1 with 25 entries reads as the marker of package 12.
    write_exe(executable("h~", {archive({}), archive({}), archive({})},
                         {"1", "25", "1"}) + "VELTRA-ACE12" + "3-10~");
    // The marker with the count 3 stands at the end of the file. The first match decides, so the
    // text "VELTRA-ACE125-" of package 1 is taken and its 5 read as the count.
    ASSERT_EQ(install::aceseek_entry(12), 1);
    EXPECT_EQ(install::files, 5);  // "5-<size>" behind "VELTRA-ACE12"
    install::aceclose(0);
}

TEST_F(Package, MissingArchiveEndsTheProcess) {
    write_exe(executable("h~", {archive({})}));
    EXPECT_EXIT(install::aceseek_entry(1), ::testing::ExitedWithCode(2), "Could not find ACE header in executable.");
}

TEST_F(Package, UnreadableExecutableIsTriedEightTimes) {
    // Only TEMP exists on this drive, so the file cannot be opened. The exit code is 1 here,
    // against 2 for a file that opens but lacks the marker. SetUp restores the name for the next
    // test.
    install::selfname = "C:\\NOWHERE.EXE";
    EXPECT_EXIT(install::aceseek_entry(0), ::testing::ExitedWithCode(1), "Could not reopen SFX archive for reading!");
}

TEST_F(Package, ViewEndsWithThePackage) {
    std::string exe = executable("h~", {});
    exe += "VELTRA-ACE03-300~" + std::string(300, 'a') + std::string(2000, 'b');
    write_exe(exe);
    // This call finds the package and sets offset and size; aceopen then works on that view
    // whatever name it is given.
    install::aceseek_entry(0);
    install::aceopen("ignored", 0);
    std::vector<char> buf(1024);
    EXPECT_EQ(install::aceread(buf.data(), 1024), 300);
    EXPECT_EQ(std::string(buf.data(), 300), std::string(300, 'a'));
    EXPECT_EQ(install::aceread(buf.data(), 1024), 0);
    // Positions count from the first byte of the package. Origin 0 sets 10, origin 1 adds 5 to
    // make 15, and origin 2 returns 0 and leaves the position at 15.
    install::acelseek(10, 0);
    EXPECT_EQ(install::acetell(0), 10);
    install::acelseek(5, 1);
    EXPECT_EQ(install::acetell(0), 15);
    EXPECT_EQ(install::acelseek(100, 2), 0);
    EXPECT_EQ(install::acetell(0), 15);
    EXPECT_EQ(install::acesize(), 300);
    EXPECT_EQ(install::aceclose(0), 0);
    EXPECT_EQ(install::aceclose(0), 0);  // closing twice is harmless
}

TEST_F(Package, InstallerUnpackExtractsAPackage) {
    fs::create_directories(root + "/D/APP");
    write_exe(executable("h~", {archive({stored("s", "support")}),
                                archive({directory("BIN"), stored("BIN\\TOOL", "tool"), stored("README", "hi")})},
                         {"1", "3"}));
    std::strcpy(install::installdir, "D:\\APP");
    // Drive 4 is D:. The current directory and installdir are both set to the target, away from
    // the drive that holds the executable.
    DosSetDefaultDisk(4);
    DosSetCurrentDir(reinterpret_cast<PCSZ>("D:\\APP"));
    install::aceseek_entry(1);
    EXPECT_EQ(install::files, 3);
    // The unpacker keeps its state in globals, which earlier tests in the same process may have
    // changed, so it is reset before unpacking.
    sfxace::resetglobals();
    EXPECT_EQ(install::installer_unpack(nullptr, 2), 0);
    EXPECT_TRUE(testhost::errors.empty());
    // installer_unpack closes the executable itself and clears the handle, here and in the two
    // tests of failing archives below.
    EXPECT_EQ(install::self, nullptr);
    std::ifstream tool(root + "/D/APP/BIN/TOOL");
    std::string t;
    tool >> t;
    EXPECT_EQ(t, "tool");
    // A directory counts as an entry too: BIN, BIN\TOOL and README make 3.
    EXPECT_EQ(install::current_file, 3);
}

TEST_F(Package, InvalidEmbeddedArchive) {
    // The marker is well formed and only the 200 bytes behind it are no archive, so aceseek_entry
    // succeeds and the failure shows up in unpacking, as a message instead of an exit.
    write_exe(executable("h~", {bytes(200, 'q')}));
    install::aceseek_entry(0);
    sfxace::resetglobals();
    install::installer_unpack(nullptr, 2);
    EXPECT_EQ(testhost::errors, std::vector<std::string>{"Invalid embedded archive file."});
    EXPECT_EQ(install::self, nullptr);
}

TEST_F(Package, FileContinuedInANextVolumeEndsThePackage) {
    entry part = stored("PART", "first half");
    part.flags = sfxace::ACE_SP_AFTER;
    write_exe(executable("h~", {archive({stored("A", "a"), part, stored("B", "b")}, sfxace::ACE_MULT_VOL)}, {"3"}));
    install::aceseek_entry(0);
    sfxace::resetglobals();
    // With get_image set, the contents are gathered in image_data instead of being written to
    // files. The flag is global and must be cleared again after the call.
    sfxace::get_image = 1;
    install::installer_unpack(nullptr, 2);
    sfxace::get_image = 0;
    ASSERT_EQ(testhost::errors.size(), 1u);
    EXPECT_EQ(testhost::errors[0], "Invalid embedded archive file: \"PART\" continues in a next volume.");
    EXPECT_EQ(sfxace::f_err, 5);
    // The part in this archive was delivered; B is never reached.
    EXPECT_EQ(std::string(sfxace::image_data, sfxace::image_size), "afirst half");
    EXPECT_EQ(install::self, nullptr);
    // The gathered buffer belongs to the caller. Pointer and size are cleared with it, or later
    // tests would inherit a dangling pointer.
    std::free(sfxace::image_data);
    sfxace::image_data = nullptr;
    sfxace::image_size = 0;
}

// Package 0 holds the support files and package 1 a file of another name. The base SetUp must run
// first, since write_exe needs the root it creates.
class Support : public Package {
protected:
    void SetUp() override {
        Package::SetUp();
        write_exe(executable("h~", {archive({stored("welcome.cmd", "say hi"),
                                             stored("README.TXT", "123456789012345678901234567890")}),
                                    archive({stored("OTHER", "not support")})},
                             {"2", "1"}));
    }
};

TEST_F(Support, GrabimageAppendsToThePreparedText) {
    // The buffer goes over to grabimage, which may return another one in its place, so it has to
    // come from malloc and only the result is freed.
    char* prologue = static_cast<char*>(std::malloc(10));
    std::memcpy(prologue, "0123456789", 10);
    char* got = install::grabimage("readme.txt", prologue, 10);
    ASSERT_NE(got, nullptr);
    // 10 prepared characters and 30 from the file make 40. The 41st is a closing zero, which
    // image_size leaves out.
    EXPECT_EQ(std::string(got, 41), std::string("0123456789123456789012345678901234567890") + '\0');
    EXPECT_EQ(sfxace::image_size, 40);
    EXPECT_EQ(sfxace::no_update, 0);
    EXPECT_EQ(sfxace::get_image, 0);
    std::free(got);
}

TEST_F(Support, GrabimageOfAMissingFile) {
    EXPECT_EQ(install::grabimage("nothere.cmd", nullptr, 0), nullptr);
    char* mine = static_cast<char*>(std::malloc(4));
    std::memcpy(mine, "abc", 4);
    // Without a match the caller's buffer comes back as it was; without a buffer the result is
    // null. The length 3 leaves out the zero that was copied along.
    char* got = install::grabimage("nothere.cmd", mine, 3);
    EXPECT_EQ(got, mine);
    EXPECT_STREQ(got, "abc");
    std::free(got);
    char* plain = install::grabimage("WELCOME.CMD", nullptr, 0);
    ASSERT_NE(plain, nullptr);
    EXPECT_STREQ(plain, "say hi");
    std::free(plain);
}

TEST_F(Support, GrabfileWritesIntoTheTemporaryDirectory) {
    install::grabfile("Welcome.Cmd");
    // Asked for as Welcome.Cmd, the file is found regardless of case and lies on the host under
    // the archive's spelling.
    EXPECT_EQ(temp_file("welcome.cmd"), "say hi");
    EXPECT_TRUE(testhost::questions.empty());
    // A second copy replaces the first without a question.
    std::ofstream(root + "/C/TEMP/welcome.cmd") << "changed";
    install::grabfile("welcome.cmd");
    EXPECT_EQ(temp_file("welcome.cmd"), "say hi");
    EXPECT_TRUE(testhost::questions.empty());
    // A name the package does not hold leaves no file of that name.
    std::ofstream(root + "/C/TEMP/gone.txt") << "stale";
    install::grabfile("gone.txt");
    // The stale file is gone although nothing replaced it, so a caller can tell a missing support
    // file by its absence; no error is reported for it.
    EXPECT_FALSE(fs::exists(root + "/C/TEMP/gone.txt"));
    EXPECT_TRUE(testhost::errors.empty());
    EXPECT_EQ(sfxace::no_update, 0);
}

}  // namespace
