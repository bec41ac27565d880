// The runtime library's file, directory and environment calls with OS/2 paths.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "../dos/emu_fixture.h"
#include "bsedos.h"
#include "os2crt.h"

namespace {

// Runs the runtime's file calls on drive C of an emulated machine and checks the outcome from the
// host side or through errno. Paths go in with OS/2 drive letters, either kind of slash and any
// case, while the streams and descriptors that come back are used with the host's own functions.
// The tests build on their own earlier steps, so files and directories must be made, renamed and
// removed in the order written. The environment test at the end needs no drives and stands outside
// the fixture.
class CrtFiles : public EmuTest {
protected:
    void SetUp() override {
        EmuTest::SetUp();
        ASSERT_EQ(os2emu::boot_drive(), 'C');
        // Drives count from A = 1, so 3 is C. The relative name opened after DosSetCurrentDir
        // depends on this.
        ASSERT_EQ(DosSetDefaultDisk(3), NO_ERROR);
    }
    // Names are sorted because the order of reading is not fixed. A directory that cannot be
    // opened fails the test and gives an empty list.
    std::vector<std::string> list(const char* path) {
        std::vector<std::string> names;
        crt::DIR* d = crt::opendir(path);
        // A fatal assertion needs a void function, so the null case is checked here and left by
        // the return below.
        EXPECT_NE(d, nullptr) << path;
        if (!d) return names;
        while (crt::dirent* e = crt::readdir(d)) names.push_back(e->d_name);
        EXPECT_EQ(crt::closedir(d), 0);
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(CrtFiles, StreamsAndDescriptorsOnOs2Paths) {
    ASSERT_EQ(crt::mkdir("C:\\Tools"), 0);
    FILE* f = crt::fopen("c:/tools/Notes.txt", "wt");
    ASSERT_NE(f, nullptr);
    // The text is expected back byte for byte: the "t" in the mode must not add a second carriage
    // return.
    std::fputs("line\r\n", f);
    std::fclose(f);
    EXPECT_EQ(read_file(drive('C') + "/Tools/Notes.txt"), "line\r\n");

    // An existing file is found under any case, also when written again.
    f = crt::fopen("C:\\TOOLS\\NOTES.TXT", "ab");
    ASSERT_NE(f, nullptr);
    std::fputs("more", f);
    std::fclose(f);
    EXPECT_EQ(read_file(drive('C') + "/Tools/Notes.txt"), "line\r\nmore");

    int fd = crt::open("C:\\Tools\\Data.bin", O_WRONLY | O_CREAT | O_TRUNC, 0766);
    ASSERT_GE(fd, 0);
    // The number returned by crt::open is a host descriptor, so the host's write and close work on
    // it directly.
    EXPECT_EQ(::write(fd, "abc", 3), 3);
    ::close(fd);
    struct stat st;
    ASSERT_EQ(crt::stat("C:\\Tools\\DATA.BIN", &st), 0);
    EXPECT_EQ(st.st_size, 3);
    EXPECT_EQ(crt::access("c:\\tools\\data.bin", F_OK), 0);
    EXPECT_EQ(crt::access("C:\\Tools\\none.bin", F_OK), -1);
    EXPECT_EQ(errno, ENOENT);

    ASSERT_EQ(DosSetCurrentDir("C:\\Tools"), NO_ERROR);
    // Found through the current directory and under another case than Data.bin.
    f = crt::fopen("data.bin", "rb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
}

TEST_F(CrtFiles, DirectoriesRemoveAndRename) {
    EXPECT_EQ(crt::mkdir("C:\\New", 0700), 0);
    EXPECT_EQ(crt::mkdir("C:\\NEW"), -1);  // exists under another case
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(crt::mkdir("C:\\Missing\\Deeper"), -1);
    EXPECT_EQ(errno, ENOENT);
    // Made directly on the host, so the runtime must find files it did not create itself.
    make_file(drive('C') + "/New/a.txt", "a");
    make_file(drive('C') + "/New/b.txt", "b");

    EXPECT_EQ(crt::rmdir("C:\\new"), -1);
    EXPECT_EQ(errno, ENOTEMPTY);
    EXPECT_EQ(crt::remove("C:\\New"), -1);  // remove takes files only
    EXPECT_EQ(errno, EACCES);

    // A rename never replaces another file; a change of case is allowed.
    EXPECT_EQ(crt::rename("C:\\New\\a.txt", "C:\\New\\B.TXT"), -1);
    EXPECT_EQ(errno, EACCES);
    // The new name matches the source file itself, so it does not count as an existing target,
    // unlike B.TXT above.
    EXPECT_EQ(crt::rename("C:\\New\\a.txt", "C:\\New\\A.txt"), 0);
    EXPECT_TRUE(std::filesystem::exists(drive('C') + "/New/A.txt"));
    EXPECT_EQ(crt::rename("C:\\New\\A.txt", "C:\\New\\c.txt"), 0);
    EXPECT_EQ(read_file(drive('C') + "/New/c.txt"), "a");
    EXPECT_EQ(crt::rename("C:\\New\\gone.txt", "C:\\New\\d.txt"), -1);
    EXPECT_EQ(errno, ENOENT);

    // The dots sort before letters, which puts "." and ".." first.
    EXPECT_EQ(list("C:\\new"), (std::vector<std::string>{".", "..", "b.txt", "c.txt"}));
    EXPECT_EQ(crt::remove("C:\\New\\B.TXT"), 0);
    EXPECT_EQ(crt::remove("C:\\New\\c.txt"), 0);
    EXPECT_EQ(crt::remove("C:\\New\\c.txt"), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(crt::rmdir("C:\\New"), 0);

    // The root of a drive has no "." and "..".
    std::vector<std::string> root = list("C:\\");
    EXPECT_EQ(std::count(root.begin(), root.end(), ".."), 0);
    EXPECT_EQ(std::count(root.begin(), root.end(), "."), 0);
    EXPECT_EQ(std::count(root.begin(), root.end(), "OS2"), 1);
    EXPECT_EQ(crt::opendir("C:\\nothing"), nullptr);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(CrtFiles, BadPathsSetErrno) {
    // This string must outlive the table and stay unchanged, because the table keeps its c_str()
    // pointer.
    std::string overlong = "C:\\" + std::string(300, 'x');
    // A name with a forbidden character simply does not exist when looked up, but is an invalid
    // argument when something is to be created. So stat, reading and remove share one expected
    // error, and writing and mkdir the other.
    const struct {
        const char* path;
        int err_lookup, err_create;
    } cases[] = {
        {"Q:\\file", ENOENT, ENOENT},
        {overlong.c_str(), ENAMETOOLONG, ENAMETOOLONG},
        {"C:\\a|b", ENOENT, EINVAL},
        {"C:\\what?", ENOENT, EINVAL},
        {"C:\\x:y", ENOENT, EINVAL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        struct stat st;
        // Cleared before each call, so that an error left by the previous one cannot satisfy the
        // check.
        errno = 0;
        EXPECT_EQ(crt::stat(c.path, &st), -1);
        EXPECT_EQ(errno, c.err_lookup);
        errno = 0;
        EXPECT_EQ(crt::fopen(c.path, "rb"), nullptr);
        EXPECT_EQ(errno, c.err_lookup);
        errno = 0;
        EXPECT_EQ(crt::fopen(c.path, "wb"), nullptr);
        EXPECT_EQ(errno, c.err_create);
        errno = 0;
        EXPECT_EQ(crt::mkdir(c.path), -1);
        EXPECT_EQ(errno, c.err_create);
        errno = 0;
        EXPECT_EQ(crt::remove(c.path), -1);
        EXPECT_EQ(errno, c.err_lookup);
    }
    // A null path is reported as a failure instead of being read.
    EXPECT_EQ(crt::fopen(nullptr, "rb"), nullptr);
    EXPECT_EQ(crt::open(nullptr, O_RDONLY), -1);
}

TEST(CrtEnv, PutenvCopiesAndRemoves) {
    char text[] = "VELTRA_TEST_VAR=first";
    ASSERT_EQ(crt::putenv(text), 0);
    // Index 16 is the first letter of the value, so the caller's text now reads "Xirst".
    text[16] = 'X';  // the caller's buffer may change or go away
    EXPECT_STREQ(crt::getenv("VELTRA_TEST_VAR"), "first");
    // The name ends at the first equals sign; later ones belong to the value.
    EXPECT_EQ(crt::putenv("VELTRA_TEST_VAR=second=2"), 0);
    EXPECT_STREQ(crt::getenv("VELTRA_TEST_VAR"), "second=2");
    // An empty value removes the variable, so the lookup gives null and not an empty string.
    EXPECT_EQ(crt::putenv("VELTRA_TEST_VAR="), 0);
    EXPECT_EQ(crt::getenv("VELTRA_TEST_VAR"), nullptr);
    EXPECT_EQ(crt::putenv("NOVALUE"), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(crt::putenv("=x"), -1);
    EXPECT_EQ(crt::getenv(nullptr), nullptr);
}

}  // namespace
