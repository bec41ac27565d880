// vlace l/t/x as its users run it: on the real archives of the fixture folder
// and on small made-up ones, checking output, files and exit status.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ace_builder.h"

using namespace acetest;
namespace fs = std::filesystem;

namespace {

// The trailing slash lets tests append an archive name or "originals/..." directly.
const std::string fixtures = std::string(VELTRA_FIXTURES_DIR) + "/ace/";

struct run_out {
    int status;
    std::string out, err;
};

// Each test gets a fresh directory under /tmp that holds the emulator root, the archives it makes,
// the extracted files and the captured output. The tests start the real vlace binary through run()
// and then judge its exit status, its two output streams and the files it left, so nothing here
// depends on the program's internals.
class Vlace : public ::testing::Test {
protected:
    std::string tmp;
    void SetUp() override {
        char tmpl[] = "/tmp/veltra-vlace-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        tmp = tmpl;
        fs::create_directories(tmp + "/root");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(tmp, ec);
    }
    // Arguments reach the shell unquoted, so they are split at blanks and the paths in them must
    // hold none. Both capture files are overwritten by the next call, which is why their text is
    // copied into the result at once.
    run_out run(const std::string& args) {
        const std::string cmd = "OS2EMU_ROOT='" + tmp + "/root' '" VLACE_BIN "' " + args + " >'" + tmp +
                                "/run.stdout' 2>'" + tmp + "/run.stderr'";
        const int rc = std::system(cmd.c_str());
        // std::system returns a wait status, not the exit code: an exit with 1 has to be unpacked
        // by WEXITSTATUS. The value -1 matches none of the expected statuses 0, 1 and 2.
        return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, slurp(tmp + "/run.stdout"), slurp(tmp + "/run.stderr")};
    }
    // A file that cannot be opened reads as an empty string, so comparing with a non-empty text
    // also proves that the file is there.
    static std::string slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string write_archive(const std::string& name, const bytes& b) {
        const std::string p = tmp + "/" + name;
        // The unnamed stream is closed at the end of this statement, so the archive is completely
        // on disk before its path goes into a command line.
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
        return p;
    }
    // The text file's name is a parameter because the split archive stores it as Tect.txt, while
    // the original to compare with is Tect.txt.txt.
    void expect_originals(const std::string& dir, const char* text_name = "Tect.txt.txt") {
        EXPECT_EQ(slurp(dir + "/exe/test.exe"), slurp(fixtures + "originals/test.exe")) << dir;
        EXPECT_EQ(slurp(dir + "/jpg/test.jpg"), slurp(fixtures + "originals/test.jpg")) << dir;
        EXPECT_EQ(slurp(dir + "/" + text_name), slurp(fixtures + "originals/Tect.txt.txt")) << dir;
    }
};

TEST_F(Vlace, ListsEntriesAndTotals) {
    const run_out r = run("l " + fixtures + "Ace.method1.ace");
    EXPECT_EQ(r.status, 0) << r.err;
    // Percentages are packed size over original size, cut and not rounded: 18320 / 45056 is 40.66
    // per cent and prints as 40%.
    EXPECT_NE(r.out.find("2025-10-27 10:57:04      18320      45056   40% ace1   CFB109C8 exe\\test.exe\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("5 entries, 60020 bytes packed, 100926 bytes, 59%"), std::string::npos) << r.out;
    const run_out s = run("l " + fixtures + "Ace.store.ace");
    EXPECT_NE(s.out.find(" stored 9BD160FA Tect.txt.txt"), std::string::npos) << s.out;
}

TEST_F(Vlace, ListsComments) {
    entry e = stored("note.txt", "x");
    e.comment = comment_data("about this file");
    // The archive is joined by hand here because its main header must carry a comment of its own,
    // next to the one in the file's block.
    bytes arc = main_header(0, 0, comment_data("archive words"));
    bytes f = file_block(e);
    arc.insert(arc.end(), f.begin(), f.end());
    const run_out r = run("l " + write_archive("c.ace", arc));
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Main comment:\narchive words\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("File comment:\nabout this file\n"), std::string::npos) << r.out;
}

// One archive for "t", with its exit status and a text standard output must hold. A text of
// several lines also fixes their order and that nothing comes between them.
struct TestCase {
    const char* archive;
    int status;
    const char* expect;
};

// Vlace already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second Test base.
class VlaceTest : public Vlace, public ::testing::WithParamInterface<TestCase> {};

TEST_P(VlaceTest, ReportsEachEntry) {
    const TestCase& c = GetParam();
    const run_out r = run("t " + fixtures + c.archive);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    EXPECT_NE(r.out.find(c.expect), std::string::npos) << r.out;
}

// Status 1 means that the archive could be read but an entry could not be tested. The reason then
// stands on the entry's own line in standard output.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, VlaceTest,
    ::testing::Values(TestCase{"Ace.method1.ace", 0, "exe\\test.exe: OK\njpg\\test.jpg: OK\nTect.txt.txt: OK\n"},
                      TestCase{"Ace.store.ace", 0, "Tect.txt.txt: OK\n"},
                      TestCase{"Ace.store.split.ace", 0, "jpg\\test.jpg: OK\nTect.txt: OK\n"},
                      TestCase{"Ace.encrypted.ace", 1,
                               "exe\\test.exe: Found passworded file. Decryption not supported.\n"},
                      TestCase{"Ace.method2.ace", 1,
                               "Tect.txt.txt: File compressed with unknown method. Decompression not possible.\n"}));

// Status 2 covers both a wrong command line and a file that cannot be read as an archive, which
// keeps them apart from the 1 for trouble with single entries.
TEST_F(Vlace, UnreadableOrNoArchive) {
    EXPECT_EQ(run("t " + tmp + "/missing.ace").status, 2);
    const run_out r = run("x " + write_archive("plain.txt", bytes(300, 'p')) + " " + tmp + "/out");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("no ACE archive"), std::string::npos) << r.err;
    EXPECT_EQ(run("l").status, 2);
    EXPECT_EQ(run("q x").status, 2);
    EXPECT_EQ(run("--help").status, 0);
    // Asking for help wins over the missing archive argument, which would otherwise give status 2
    // as "l" alone does.
    EXPECT_EQ(run("x --help").status, 0);
}

TEST_F(Vlace, DamageIsReported) {
    const bytes arc = archive({stored("a", "first"), stored("b", "second")});
    // The block of "b" is 4 + 32 bytes of header and 6 of data. Cutting 10 bytes takes the data
    // and the last 4 header bytes, so the offset expected below is where that block starts, and
    // "a" before it stays usable.
    const std::string cut = write_archive("cut.ace", bytes(arc.begin(), arc.end() - 10));
    const run_out t = run("t " + cut);
    EXPECT_EQ(t.status, 1);
    EXPECT_NE(t.out.find("a: OK"), std::string::npos);
    EXPECT_NE(t.err.find("archive damaged at offset " + std::to_string(arc.size() - 6 - 4 - 32)), std::string::npos)
        << t.err;
    const run_out x = run("x " + cut + " " + tmp + "/cut");
    EXPECT_EQ(x.status, 1);
    EXPECT_EQ(slurp(tmp + "/cut/a"), "first");

    bytes bad = archive({stored("a", "first")});
    bytes b2 = file_block(stored("b", "second"), true);
    bad.insert(bad.end(), b2.begin(), b2.end());
    const run_out d = run("t " + write_archive("bad.ace", bad));
    EXPECT_EQ(d.status, 1);
    EXPECT_NE(d.err.find("damaged block header"), std::string::npos) << d.err;
}

TEST_F(Vlace, ExtractsTheRealArchives) {
    for (const char* a : {"Ace.method1.ace", "Ace.store.ace"}) {
        const std::string dir = tmp + "/" + a;
        const run_out r = run("x " + fixtures + a + " " + dir);
        EXPECT_EQ(r.status, 0) << a << r.err;
        expect_originals(dir);
        // The entry's time is the file's.
        const auto t = fs::last_write_time(dir + "/Tect.txt.txt");
        const auto age = fs::file_time_type::clock::now() - t;
        // A file left with its extraction time would be seconds old, so a day's margin tells the
        // two apart without depending on the time zone.
        EXPECT_GT(age, std::chrono::hours(24)) << a;
    }
}

// Writing a file into a directory changes that directory's time. The entries' times therefore last
// only if they are set after the contents are written, and this test fails if they are set when
// the directories are made.
TEST_F(Vlace, DirectoriesGetTheirEntriesTimes) {
    // 2001-02-03 04:05:06 and 1999-12-31 23:58:00, local time.
    entry outer = directory("outer"), inner = directory("outer\\inner");
    // DOS format: the date is in the upper 16 bits with years counted from 1980, so 21 is 2001.
    // Seconds are stored halved, so the final 3 stands for 6.
    outer.ftime = ((21u << 9 | 2u << 5 | 3u) << 16) | (4u << 11 | 5u << 5 | 3u);
    inner.ftime = ((19u << 9 | 12u << 5 | 31u) << 16) | (23u << 11 | 58u << 5);
    // The files come after their directories, as archivers store them.
    const std::string arc = write_archive(
        "d.ace", archive({outer, inner, stored("outer\\inner\\f.txt", "x"), stored("outer\\g.txt", "y"),
                          stored("plain\\h.txt", "z")}));
    const std::string dir = tmp + "/dirs";
    const run_out r = run("x " + arc + " " + dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp(dir + "/outer/inner/f.txt"), "x");
    auto local_time = [](int y, int mo, int d, int h, int mi, int s) {
        std::tm tm{};
        tm.tm_year = y - 1900;
        tm.tm_mon = mo - 1;
        tm.tm_mday = d;
        tm.tm_hour = h;
        tm.tm_min = mi;
        tm.tm_sec = s;
        // With -1 mktime works out itself whether daylight saving time applies on that date.
        tm.tm_isdst = -1;
        return std::mktime(&tm);
    };
    auto mtime = [](const std::string& p) {
        struct stat st {};
        EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
        return st.st_mtime;
    };
    EXPECT_EQ(mtime(dir + "/outer"), local_time(2001, 2, 3, 4, 5, 6));
    EXPECT_EQ(mtime(dir + "/outer/inner"), local_time(1999, 12, 31, 23, 58, 0));
    // A directory without an entry of its own keeps the time it was made.
    EXPECT_GT(mtime(dir + "/plain"), local_time(2020, 1, 1, 0, 0, 0));
}

// The command names just the first volume; the program has to find the second one beside it.
TEST_F(Vlace, FollowsVolumes) {
    const std::string dir = tmp + "/split";
    const run_out r = run("x " + fixtures + "Ace.store.split.ace " + dir);
    EXPECT_EQ(r.status, 0) << r.err;
    expect_originals(dir, "Tect.txt");

    // Without its second volume the archive ends where the first does.
    fs::copy_file(fixtures + "Ace.store.split.ace", tmp + "/alone.ace");
    const run_out m = run("x " + tmp + "/alone.ace " + tmp + "/alone");
    EXPECT_EQ(m.status, 1);
    EXPECT_NE(m.err.find("next volume"), std::string::npos) << m.err;
    EXPECT_EQ(slurp(tmp + "/alone/exe/test.exe"), slurp(fixtures + "originals/test.exe"));
    // The picture continues in the second volume, so no incomplete file may remain, while test.exe
    // lies wholly in the first and is extracted.
    EXPECT_FALSE(fs::exists(tmp + "/alone/jpg/test.jpg"));
}

// With "x" the reason goes to standard error, unlike "t", which prints it in the entry's result
// line. Not even empty files may appear.
TEST_F(Vlace, EncryptedEntriesAreNotExtracted) {
    const std::string dir = tmp + "/enc";
    const run_out r = run("x " + fixtures + "Ace.encrypted.ace " + dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Found passworded file. Decryption not supported."), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir + "/exe/test.exe"));
    EXPECT_FALSE(fs::exists(dir + "/jpg/test.jpg"));
    EXPECT_FALSE(fs::exists(dir + "/Tect.txt"));
}

TEST_F(Vlace, ExistingFilesAreKeptUnlessOverwriting) {
    const std::string arc = write_archive("a.ace", archive({stored("f.txt", "archived")}));
    const std::string dir = tmp + "/keep";
    ASSERT_EQ(run("x " + arc + " " + dir).status, 0);
    std::ofstream(dir + "/f.txt") << "mine";
    const run_out kept = run("x " + arc + " " + dir);
    EXPECT_EQ(slurp(dir + "/f.txt"), "mine");
    EXPECT_NE(kept.err.find("kept"), std::string::npos) << kept.err;
    ASSERT_EQ(run("x " + arc + " " + dir + " -o").status, 0);
    EXPECT_EQ(slurp(dir + "/f.txt"), "archived");
}

TEST_F(Vlace, UnsafeNamesAreRefused) {
    const std::string arc =
        write_archive("evil.ace", archive({stored("..\\escaped", "no"), stored("ok.txt", "yes"), stored("/abs", "no")}));
    // The destination lies two levels below tmp, so a name that climbs one level would end up at
    // in/escaped, still inside the directory TearDown removes. The ordinary entry stands between
    // the two refused ones to show that extraction goes on after a refusal.
    const std::string dir = tmp + "/in/dest";
    const run_out r = run("x " + arc + " " + dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Invalid file name in archive: \"..\\escaped\"."), std::string::npos) << r.err;
    EXPECT_EQ(slurp(dir + "/ok.txt"), "yes");
    EXPECT_FALSE(fs::exists(tmp + "/in/escaped"));
    EXPECT_FALSE(fs::exists("/abs"));
}

}  // namespace
