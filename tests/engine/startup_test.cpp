// Start-up defaults: boot drive, temporary directory, default sub-directory.
#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>

#include "bsedos.h"
#include "engine_deps.h"
#include "engine_env.h"
#include "startup.h"

using namespace install;
using namespace engine_test;

namespace {

// Checks how the start-up code derives its default paths and picks the temporary directory. The
// tests choose a boot drive with boot_from, fill installdir through setpath, and then let
// getbootdrive rewrite the paths. The temporary directory tests set TMP and TEMP instead and read
// the outcome from tempPath and from the process's current drive and directory.
class StartupTest : public EngineTest {};

TEST_F(StartupTest, BootDriveMovesEveryDefaultPath) {
    boot_from('E');
    ASSERT_TRUE(setpath(installdir, "D:\\APPS\\EDITOR"));
    EXPECT_STREQ(getsuffix("D:\\APPS\\EDITOR"), "EDITOR");
    getbootdrive();
    EXPECT_STREQ(installdir, "E:\\APPS\\EDITOR");
    EXPECT_STREQ(csfile, "E:\\CONFIG.SYS");
    EXPECT_STREQ(bufile, "E:\\CONFIG.NST");
    EXPECT_STREQ(instlog, "E:\\OS2\\INSTALL\\VLINST.LOG");
    EXPECT_STREQ(bootdrive, "E");
    EXPECT_STREQ(browsedir, "E:\\");
    EXPECT_EQ(instsuffix, "EDITOR");
}

TEST_F(StartupTest, PathWithoutSeparatorStillGetsTheBootLetter) {
    boot_from('E');
    ASSERT_TRUE(setpath(installdir, "TOOLS"));
    EXPECT_STREQ(getsuffix("TOOLS"), "path");
    getbootdrive();
    // The first character is replaced whether or not a colon follows it, so TOOLS becomes EOOLS.
    EXPECT_STREQ(installdir, "EOOLS");
}

TEST_F(StartupTest, GetsuffixKeepsTheLastUsableName) {
    struct Step {
        const char* path;
        const char* suffix;
    } steps[] = {
        {"E:\\APPS\\", "path"}, {"", "path"},          {"C:\\A\\TOOL", "TOOL"}, {"C:\\", "TOOL"},
        {"NOSEP", "TOOL"},      {"D:/unix/style", "style"}, {"x\\y/z", "z"},
    };
    // The order of the rows matters, because getsuffix remembers its last name. "C:\\" has nothing
    // after its separator and so returns TOOL from the row before, while the first two rows still
    // see the initial "path".
    for (const Step& s : steps) EXPECT_STREQ(getsuffix(s.path), s.suffix) << s.path;
}

TEST_F(StartupTest, SetpathNeverOverruns) {
    std::string fits(259, 'a'), too_long(260, 'b');
    EXPECT_TRUE(setpath(installdir, fits.c_str()));
    EXPECT_EQ(installdir, fits);
    // 259 characters are the longest path taken. A refused path must leave the earlier one in
    // place.
    EXPECT_FALSE(setpath(installdir, too_long.c_str()));
    EXPECT_EQ(installdir, fits);
}

struct TempCase {
    const char* tmp;   // null: unset
    const char* temp;  // null: unset
    const char* path;  // expected tempPath
    ULONG drive;       // expected current drive
    const char* dir;   // expected current directory of that drive
};

class SettempdirTest : public EngineTest, public ::testing::WithParamInterface<TempCase> {};

TEST_P(SettempdirTest, FindsAndEntersTheTemporaryDirectory) {
    const TempCase& c = GetParam();
    boot_from('E');
    for (const char* d : {"/D", "/D/work", "/D/tmp", "/E"}) mkdir((root + d).c_str(), 0755);
    strcpy(bootdrive, "E");
    // A null value removes the variable, which differs from setting it to an empty string; the
    // table has rows for both.
    auto set = [](const char* name, const char* v) { v ? setenv(name, v, 1) : unsetenv(name); };
    set("TMP", c.tmp);
    set("TEMP", c.temp);
    settempdir();
    // The variables belong to the whole process, so they are removed before any assertion can end
    // the test early.
    unsetenv("TMP");
    unsetenv("TEMP");
    EXPECT_STREQ(tempPath, c.path);
    ULONG disk = 0, logical = 0;
    ASSERT_EQ(DosQueryCurrentDisk(&disk, &logical), NO_ERROR);
    // Drives are numbered from 1, so 4 stands for D: and 5 for E:.
    EXPECT_EQ(disk, c.drive);
    char dir[300] = "";
    ULONG len = sizeof dir;
    // The system returns the directory without drive letter or leading backslash, so a root reads
    // back as "".
    ASSERT_EQ(DosQueryCurrentDir(c.drive, reinterpret_cast<PBYTE>(dir), &len), NO_ERROR);
    EXPECT_STRCASEEQ(dir, c.dir);
}

// TempCase keeps only the pointer from c_str(), so this string must outlive the test parameters.
const std::string too_long = "D:\\" + std::string(300, 'x');

INSTANTIATE_TEST_SUITE_P(
    Sources, SettempdirTest,
    ::testing::Values(TempCase{nullptr, "d:\\work\\", "D:\\WORK", 4, "WORK"},
                      TempCase{"d:\\tmp", "d:\\work", "D:\\TMP", 4, "TMP"},
                      TempCase{nullptr, nullptr, "E:\\", 5, ""},  // the boot drive's root
                      TempCase{"D:\\", nullptr, "D:\\", 4, ""},   // a root keeps its backslash
                      TempCase{"", "d:\\work", "D:\\WORK", 4, "WORK"},
                      TempCase{too_long.c_str(), nullptr, "E:\\", 5, ""}));

}  // namespace
