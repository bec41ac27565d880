// The directory chooser's browsing over a real emulated drive.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "dirchooser.h"
#include "instlog.h"
#include "os2crt.h"
#include "os2emu.h"
#include "package.h"
#include "startup.h"

using namespace install;
namespace fs = std::filesystem;

namespace {

// Copies the names in the order of the list, so the tests can check the sorting as well as the
// contents.
std::vector<std::string> listed() {
    std::vector<std::string> names;
    for (const _directory* d = DirRoot.get(); d; d = d->next.get()) names.push_back(d->entry);
    return names;
}

TEST(CopyParent, CutsTheLastComponent) {
    struct Case {
        const char* src;
        const char* dest;    // what dest holds afterwards ("KEEP" unchanged)
        // copyparent first takes a trailing separator off the source itself, then looks for the
        // last one left. "C:\A\B\" becomes "C:\A\B" with the parent "C:\A". "C:\" becomes "C:", in
        // which no separator remains, so dest is not written. A parent that is a root keeps its
        // backslash, and forward slashes work too.
        const char* source;  // the source afterwards
    } cases[] = {
        {"C:\\A\\B\\", "C:\\A", "C:\\A\\B"}, {"C:\\A", "C:\\", "C:\\A"},  {"\\A", "\\", "\\A"},
        {"NAME", "KEEP", "NAME"},            {"", "KEEP", ""},           {"D:/APPS/SAMPLE", "D:/APPS", "D:/APPS/SAMPLE"},
        {"C:\\", "KEEP", "C:"},
    };
    for (const Case& c : cases) {
        char dest[261] = "KEEP";
        char src[261];
        strcpy(src, c.src);
        copyparent(dest, src);
        EXPECT_STREQ(dest, c.dest) << c.src;
        EXPECT_STREQ(src, c.source) << c.src;
    }
}

class ChooserTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/veltra-chooser-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
        setenv("OS2EMU_ROOT", root.c_str(), 1);
        setenv("OS2EMU_DRIVE_Z", "", 1);
        unsetenv("OS2EMU_BOOTDRIVE");
        // The variables have to be in place before the reload, and the reload before the first C:
        // path, so that the drive lies under this test's own directory.
        os2emu::reload_settings();
        ASSERT_EQ(crt::mkdir("C:\\TOOLS"), 0);
        closelog();
        strcpy(instlog, "C:\\OS2\\INSTALL\\VLINST.LOG");
        // The chooser keeps its state in globals that outlast a test, so each one is set anew
        // here.
        strcpy(browsedir, "C:\\");
        strcpy(installdir2, "");
        instsuffix = "SAMPLE";
        // With zero the first fill does not search for a previous install. The test of that search
        // sets it to 1 itself.
        firsttime = 0;
        freedir(DirRoot);
        // The array is static because the global still points at it after SetUp has returned.
        static char app[] = "Sample Tool";
        INSTALLER_APPLICATION = app;
    }
    void TearDown() override {
        freedir(DirRoot);
        INSTALLER_APPLICATION = nullptr;
        std::error_code ec;
        // The error code form keeps a failed removal from throwing out of the teardown.
        fs::remove_all(root, ec);
    }
    void make(const std::string& hostpath) { fs::create_directories(root + "/" + hostpath); }
    std::string root;
};

TEST_F(ChooserTest, ListsSubdirectoriesSortedAndBrowsesDownAndUp) {
    for (const char* d : {"C/TOOLS/zeta", "C/TOOLS/Alpha", "C/TOOLS/beta", "C/TOOLS/Beta2"}) make(d);
    std::ofstream(root + "/C/TOOLS/afile.txt") << "not a directory";

    readdir_list();
    std::vector<std::string> at_root = listed();
    // The drive root has no "..".
    EXPECT_EQ(std::count(at_root.begin(), at_root.end(), ".."), 0);
    EXPECT_NE(std::find(at_root.begin(), at_root.end(), "TOOLS"), at_root.end());
    // The order ignores case, and the strict comparison leaves equal neighbours alone.
    EXPECT_TRUE(std::is_sorted(at_root.begin(), at_root.end(), [](const std::string& a, const std::string& b) {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    }));

    ASSERT_TRUE(browse_row("TOOLS"));
    readdir_list();
    EXPECT_STREQ(browsedir, "C:\\TOOLS");
    EXPECT_EQ(listed(), (std::vector<std::string>{"..", "Alpha", "beta", "Beta2", "zeta"}));
    EXPECT_EQ(proposed_entry(), "C:\\TOOLS\\SAMPLE");

    ASSERT_TRUE(browse_row("Alpha"));
    EXPECT_STREQ(browsedir, "C:\\TOOLS\\Alpha");
    readdir_list();
    EXPECT_EQ(listed(), (std::vector<std::string>{".."}));
    // Going up needs no fresh listing in between: each ".." cuts browsedir itself, from
    // C:\TOOLS\Alpha to C:\TOOLS and then to the root.
    ASSERT_TRUE(browse_row(".."));
    ASSERT_TRUE(browse_row(".."));
    EXPECT_STREQ(browsedir, "C:\\");
    EXPECT_EQ(proposed_entry(), "C:\\SAMPLE");
    EXPECT_FALSE(browse_row(nullptr));
}

TEST_F(ChooserTest, EmptyAndUnreadableDirectoriesGiveEmptyLists) {
    make("D");
    // Drives are numbered from A: as 1, so 4 is D:.
    browse_drive(4);
    EXPECT_STREQ(browsedir, "D:\\");
    readdir_list();
    EXPECT_EQ(DirRoot, nullptr);
    EXPECT_EQ(proposed_entry(), "D:\\SAMPLE");

    // A directory that cannot be read gives an empty list too, not an error.
    strcpy(browsedir, "C:\\NOT\\THERE");
    readdir_list();
    EXPECT_EQ(DirRoot, nullptr);
}

TEST_F(ChooserTest, APathTooDeepForTheChooserIsNotEntered) {
    // The path has 3 + 250 = 253 characters. A separator and the 16 of the first name would make
    // 270, which is refused with browsedir unchanged; "short" makes 259 and still fits.
    std::string deep = "C:\\" + std::string(250, 'x');
    strcpy(browsedir, deep.c_str());
    EXPECT_FALSE(browse_row("longer-than-fits"));
    EXPECT_EQ(browsedir, deep);
    EXPECT_TRUE(browse_row("short"));
}

TEST_F(ChooserTest, FirstFillStartsBesideThePreviousInstall) {
    make("D/APPS/SAMPLE");
    make("D/APPS/OTHER");
    // The section title equals INSTALLER_APPLICATION, which is how the entry is found. The stream
    // is a temporary, so the file is closed before readdir_list reads it.
    std::ofstream(root + "/C/OS2/INSTALL/VLINST.LOG", std::ios::binary)
        << "[Sample Tool]\r\n<Version>,1.0\r\n<Start>\r\n<NewDir>,D:\\APPS\\SAMPLE\r\n";
    firsttime = 1;
    // This suffix has to give way to the last component of the logged directory, or the proposed
    // entry would end in "path".
    instsuffix = "path";
    readdir_list();
    EXPECT_STREQ(installdir2, "D:\\APPS\\SAMPLE");
    EXPECT_STREQ(browsedir, "D:\\APPS");
    EXPECT_EQ(listed(), (std::vector<std::string>{"..", "OTHER", "SAMPLE"}));
    EXPECT_EQ(proposed_entry(), "D:\\APPS\\SAMPLE");
    EXPECT_EQ(firsttime, 0);

    // Later fills do not look again.
    strcpy(browsedir, "C:\\");
    readdir_list();
    EXPECT_STREQ(browsedir, "C:\\");
}

// instsuffix is appended in place, and a root that already ends in a backslash gets no second one.
TEST_F(ChooserTest, DirappendAddsOneSeparator) {
    char a[261] = "C:\\APPS";
    char b[261] = "C:\\";
    dirappend(a);
    dirappend(b);
    EXPECT_STREQ(a, "C:\\APPS\\SAMPLE");
    EXPECT_STREQ(b, "C:\\SAMPLE");
}

}  // namespace
