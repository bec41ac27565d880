// Scripts out of a real support package: an installer image built by the
// package builder, read back through the package reader and the extractor.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bsedos.h"
#include "host.h"
#include "os2emu.h"
#include "package.h"
#include "pack.h"
#include "prologue_values.h"
#include "rexx.h"
#include "rexx_host.h"
#include "support_package.h"

namespace fs = std::filesystem;
using rexxtest::prologue_values;

namespace {

// Each test gets its own temporary directory, which doubles as the root of the emulated drives, so
// C:\TEMP and C:\PKG are plain folders below it. A test first writes its scripts and texts into
// the support folder, then calls build_installer, and only then runs a script by name with
// rexx_run. Results come back through files, saved variables or the exit status of a child
// process. Saved variables and emulator settings belong to the whole process, so set-up and
// tear-down both deal with them.
class RexxPackageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // In the fast style the child process is a plain fork, so it starts with the directories
        // and the installer that the test has already prepared.
        GTEST_FLAG_SET(death_test_style, "fast");
        rexxtest::reset();
        char tmpl[] = "/tmp/veltra-rexx-package-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        base = tmpl;
        setenv("OS2EMU_ROOT", base.c_str(), 1);
        setenv("OS2EMU_DRIVE_Z", "", 1);
        setenv("TMP", "C:\\TEMP", 1);
        // The OS2EMU_ variables must be in the environment before this call, since it is what
        // makes the emulator read them again.
        os2emu::reload_settings();
        fs::create_directories(base / "C" / "TEMP");
        fs::create_directories(base / "C" / "PKG" / "support");
        fs::create_directories(base / "C" / "PKG" / "base");
        // Gives the Base package a file to hold; its section in the header names this folder.
        std::ofstream(base / "C" / "PKG" / "base" / "app.txt") << "payload";
    }
    // Removes the head of the list by its own name until none is left, so a variable saved by one
    // test is not found by the next.
    void TearDown() override {
        while (install::root) install::remove_rexxvar(install::root->varname);
        os2emu::reload_settings();
        fs::remove_all(base);
    }

    // Call this before build_installer: the image is packed from what the folder holds at that
    // moment.
    void support_file(const std::string& name, const std::string& text) {
        rexxtest::write_support_file(base, name, text);
    }

    // Packs the support folder behind a small stand-in image as C:\SETUP.EXE
    // and loads its header, as start-up does.
    void build_installer() {
        // An empty string means the image was built and loaded; any other text is shown by the
        // failed assertion.
        ASSERT_EQ(rexxtest::build_installer(base,
                                            "[header]\n"
                                            "application = Veltra Demo\n"
                                            "version = 1.2\n"
                                            "title = Veltra Demo Installer\n"
                                            "path = C:\\VELTRA\\DEMO\n"
                                            "[package 0]\n"
                                            "name = Support\n"
                                            "files = support\n"
                                            "[package 1]\n"
                                            "name = Base\n"
                                            "files = base\n"),
                  "");
    }

    fs::path base;
};

TEST_F(RexxPackageTest, ScriptsRunOutOfTheSupportPackageWithThePrologue) {
    // The names become one blank-separated string, which the script takes apart with word() and
    // looks up with value(), so it needs no list of its own.
    std::string names;
    for (const auto& [name, value] : prologue_values) names += name + " ";
    support_file("welcome.cmd",
                 "file = inst_findvar('out')\n"
                 "names = '" + names + "'\n"
                 "do i = 1 to words(names)\n"
                 "  n = word(names, i)\n"
                 "  call lineout file, n'='value(n)\n"
                 "end\n"
                 "call lineout file\n"
                 "call inst_savevar 'ran', 'welcome'\n"
                 "exit 5\n");
    build_installer();
    // The interpreter's own streams take host paths.
    fs::path out = base / "values.txt";
    // An RXSTRING is only a pointer and a length, so this string has to stay alive while value
    // points into it.
    std::string out_text = out.string();
    install::RXSTRING value;
    value.strptr = out_text.data();
    value.strlength = out_text.size();
    install::new_rexxvar("out", &value);

    EXPECT_EQ(install::rexx_run("WELCOME.CMD"), 5) << "names are found without regard to case";
    // Both loops walk prologue_values in the same order, so the file must match line by line, with
    // plain line feeds.
    std::string expected;
    for (const auto& [name, value] : prologue_values) expected += name + "=" + value + "\n";
    std::ifstream in(out, std::ios::binary);
    std::stringstream seen;
    seen << in.rdbuf();
    EXPECT_EQ(seen.str(), expected);
    install::_rexx_var* ran = install::find_rexxvar("ran");
    ASSERT_NE(ran, nullptr);
    EXPECT_STREQ(ran->rxstring.strptr, "welcome");

    // Fetching the script left the temporary directory current.
    BYTE current[CCHMAXPATH];
    ULONG size = sizeof current;
    ULONG disk = 0, logical = 0;
    DosQueryCurrentDisk(&disk, &logical);
    DosQueryCurrentDir(0, current, &size);
    // Drives count from 1 for A, so 3 is C; the directory comes back without drive or leading
    // backslash, hence TEMP for C:\TEMP.
    EXPECT_EQ(disk, 3u);
    EXPECT_STREQ(reinterpret_cast<char*>(current), "TEMP");

    EXPECT_EQ(install::rexx_run("missing.cmd"), 0) << "a name the package lacks runs the prologue alone";
    EXPECT_TRUE(rexxtest::messages.empty());
}

TEST_F(RexxPackageTest, GrabfileCopiesASupportFileIntoTheTemporaryDirectory) {
    support_file("license.txt", "Use it well.\n");
    support_file("grab.cmd", "call inst_grabfile 'LICENSE.TXT'\n");
    build_installer();
    // The copy already there has other contents, so the test passes only if the extraction
    // replaces it.
    std::ofstream(base / "C" / "TEMP" / "license.txt") << "an older copy";
    EXPECT_EQ(install::rexx_run("grab.cmd"), 0);
    std::ifstream in(base / "C" / "TEMP" / "license.txt", std::ios::binary);
    std::stringstream seen;
    seen << in.rdbuf();
    EXPECT_EQ(seen.str(), "Use it well.\r\n");
}

TEST_F(RexxPackageTest, AScriptErrorShowsItsNumberAndEndsTheInstaller) {
    support_file("bad.cmd", "say 'before'\nx = * 2\n");
    build_installer();
    // Error 35 is printed in both bases, 0x23 being 2 * 16 + 3. The exit happens in a child
    // process, so the test itself goes on.
    EXPECT_EXIT(install::rexx_run("bad.cmd"), ::testing::ExitedWithCode(255),
                "Script error 0x23 \\(35\\) executing REXX script \"bad.cmd\"");
}

}  // namespace
