// vlace a from the command line: names relative to each folder's parent or to
// -C, the options reaching the archive, and what it refuses.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "extract.h"

namespace fs = std::filesystem;

namespace {

// Gives each test a temporary folder with a small source tree, runs the built vlace there through
// the shell and reads the archives back with the extractor linked into the test.
class VlaceAdd : public ::testing::Test {
protected:
    fs::path tmp;
    const std::string vlace = std::string(VELTRA_BINARY_DIR) + "/bin/vlace";
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this has to be a writable array.
        char tmpl[] = "/tmp/vlace_add_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        tmp = tmpl;
        fs::create_directories(tmp / "root");
        ::setenv("OS2EMU_ROOT", (tmp / "root").c_str(), 1);
        write("src/app/readme.txt", std::string(3000, 'r'));
        write("src/app/bin/tool.exe", "MZ tool");
        write("src/other.txt", "other");
    }
    void TearDown() override { fs::remove_all(tmp); }
    void write(const std::string& rel, const std::string& content) {
        fs::path p = tmp / rel;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
    }
    // Runs vlace in the temporary folder; returns its exit status.
    int run(const std::string& args, std::string* out = nullptr) {
        // args goes to the shell unquoted, so a test quotes its own values, as in -c 'made by a
        // test'. Error output is merged in because the tests look for messages in one text.
        std::string cmd = "cd " + tmp.string() + " && " + vlace + " " + args + " 2>&1";
        FILE* p = ::popen(cmd.c_str(), "r");
        std::string text;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
        int st = ::pclose(p);
        if (out) *out = text;
        // A process ended by a signal has no exit status; -1 cannot be mistaken for a real one.
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    acetest::Result read(const std::string& rel) {
        std::ifstream in(tmp / rel, std::ios::binary);
        return acetest::extract(acetest::Bytes(std::istreambuf_iterator<char>(in), {}));
    }
    static std::vector<std::string> names(const acetest::Result& r) {
        std::vector<std::string> n;
        for (const auto& e : r.entries) n.push_back(e.name);
        return n;
    }
};

TEST_F(VlaceAdd, NamesFollowTheNamedPaths) {
    std::string log;
    ASSERT_EQ(run("a -m5 -s -c 'made by a test' a.ace src/app src/other.txt", &log), 0) << log;
    acetest::Result r = read("a.ace");
    ASSERT_TRUE(r.opened);
    EXPECT_TRUE(r.errors.empty());
    // A folder comes before its contents, and the part above the named path is dropped: src/app
    // becomes app. Entry 3, used below, is therefore readme.txt.
    EXPECT_EQ(names(r), (std::vector<std::string>{"app", "app\\bin", "app\\bin\\tool.exe", "app\\readme.txt",
                                                  "other.txt"}));
    EXPECT_EQ(r.main_comment, "made by a test");
    EXPECT_EQ(std::string(r.entries[3].data.begin(), r.entries[3].data.end()), std::string(3000, 'r'));
    for (const auto& e : r.entries) EXPECT_TRUE(e.crc_ok) << e.name;
    // The extractor's own tool agrees.
    EXPECT_EQ(run("t a.ace", &log), 0) << log;

    // With "." the folder itself gets no entry and the names start with its contents.
    ASSERT_EQ(run("a -C src/app b.ace .", &log), 0) << log;
    EXPECT_EQ(names(read("b.ace")), (std::vector<std::string>{"bin", "bin\\tool.exe", "readme.txt"}));
    // Relative to -C the given path is kept whole, so app stays in the names although it gets no
    // entry. Without -C, as in the last run, the same folder is just bin.
    ASSERT_EQ(run("a -m0 -C src c.ace app/bin", &log), 0) << log;
    EXPECT_EQ(names(read("c.ace")), (std::vector<std::string>{"app\\bin", "app\\bin\\tool.exe"}));
    // An absolute host path names the same place.
    ASSERT_EQ(run("a d.ace " + (tmp / "src/app/bin").string(), &log), 0) << log;
    EXPECT_EQ(names(read("d.ace")), (std::vector<std::string>{"bin", "bin\\tool.exe"}));
}

TEST_F(VlaceAdd, Refusals) {
    // The same file name in a second folder, so that naming both files gives two entries called
    // other.txt.
    write("src/dup/other.txt", "second");
    // Status 2 stands for a command line that is wrong in itself, status 1 for one that reads well
    // but cannot be carried out.
    struct {
        std::string args;
        int status;
        const char* says;
    } cases[] = {
        {"a x.ace missing", 1, "missing: no such file or folder"},
        {"a x.ace src/other.txt src/dup/other.txt", 1, "already taken"},
        {"a -m6 x.ace src", 2, "unknown option '-m6'"},
        {"a -d 9 x.ace src", 2, "-d takes 10 to 20"},
        {"a x.ace", 2, "nothing to add"},
        {"a -C", 2, "-C needs a value"},
        {"a -c " + std::string(2000, 'c') + " x.ace src", 1, "archive comment longer than"},
    };
    for (const auto& c : cases) {
        std::string log;
        EXPECT_EQ(run(c.args, &log), c.status) << c.args << "\n" << log;
        EXPECT_NE(log.find(c.says), std::string::npos) << c.args << "\n" << log;
        // A refusal must leave no archive behind. The cases share one folder, so a file left by
        // one would fail the later ones too.
        EXPECT_FALSE(fs::exists(tmp / "x.ace")) << c.args;
    }
}

}  // namespace
