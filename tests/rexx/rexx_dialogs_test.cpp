// inst_viewfile and inst_packages over the installer's real dialogs: REXX
// scripts out of a real support package, run by the script host on script
// threads, with the stand-in's scripted user reading and answering.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "automation.h"
#include "dialogs.h"
#include "gui_world.h"
#include "installrun.h"
#include "os2emu.h"
#include "package.h"
#include "pmwin.h"
#include "rexx.h"
#include "support_package.h"

namespace fs = std::filesystem;
using guiworld::quoted;

namespace {

const char readme_text[] = "Sample Tool\r\n\r\nRead me first: it does what a sample does.\r\n";

class RexxDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/veltra-rexx-dialogs-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        base = tmpl;
        setenv("OS2EMU_ROOT", base.c_str(), 1);
        setenv("OS2EMU_DRIVE_Z", "", 1);
        setenv("TMP", "C:\\TEMP", 1);
        os2emu::reload_settings();
        fs::create_directories(base / "C" / "TEMP");
        for (const char* dir : {"support", "base", "docs", "extras"}) {
            fs::create_directories(base / "C" / "PKG" / dir);
            std::ofstream(base / "C" / "PKG" / dir / "file.txt") << dir;
        }
        std::ofstream(base / "C" / "PKG" / "support" / "readme.txt", std::ios::binary) << readme_text;
        std::memset(install::packagesselected, 0, sizeof install::packagesselected);
        install::packagechosen = 0;
    }
    void TearDown() override {
        while (install::root) install::remove_rexxvar(install::root->varname);
        os2emu::reload_settings();
        fs::remove_all(base);
    }

    void script(const std::string& name, const std::string& text) { rexxtest::write_support_file(base, name, text); }

    // Packs the support folder and `installable` of Base, Docs and Extras
    // behind a small stand-in image as C:\SETUP.EXE and loads its header.
    void build_installer(int installable) {
        std::string description =
            "[header]\napplication = Veltra Demo\nversion = 1.2\ntitle = Veltra Demo Installer\n"
            "path = C:\\VELTRA\\DEMO\n[package 0]\nname = Support\nfiles = support\n";
        const char* names[] = {"Base", "Docs", "Extras"};
        const char* dirs[] = {"base", "docs", "extras"};
        for (int k = 0; k < installable; ++k)
            description += "[package " + std::to_string(k + 1) + "]\nname = " + names[k] + "\nfiles = " + dirs[k] + "\n";
        ASSERT_EQ(rexxtest::build_installer(base, description), "");
    }

    // Starts `name` on a script thread, as a button would, and serves the
    // GUI thread until the script has ended.
    static bool run_script(const char* name) {
        if (install::rexx_start(name) == -1) return false;
        return guiworld::script_done();
    }
    static std::string saved(const char* name) {
        install::_rexx_var* v = install::find_rexxvar(name);
        return v ? std::string(v->rxstring.strptr, v->rxstring.strlength) : "<none>";
    }
    static HWND window_titled(const char* title) { return automation::find_window(title, true); }
    // The lines of the list box in a dialog.
    static std::vector<std::string> list_lines(HWND frame) {
        std::vector<std::string> lines;
        HWND box = WinQueryWindow(WinWindowFromID(frame, FID_CLIENT), QW_TOP);
        for (HENUM e = WinBeginEnumWindows(box); HWND h = WinGetNextWindow(e);) {
            char cls[8] = "";
            WinQueryClassName(h, sizeof cls, cls);
            if (std::string(cls) != "#7") continue;
            LONG n = LONGFROMMR(WinSendMsg(h, LM_QUERYITEMCOUNT, 0, 0));
            for (LONG i = 0; i < n; ++i) {
                char text[64] = "";
                WinSendMsg(h, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof text), MPFROMP(text));
                lines.emplace_back(text);
            }
        }
        return lines;
    }

    fs::path base;
};

TEST_F(RexxDialogsTest, ViewfileShowsTheSupportFileUntilItsOkButton) {
    script("view.cmd",
           "call inst_viewfile 'readme.txt'\n"
           "call inst_viewfile 'nothere.txt'\n" +
               guiworld::mark_done());
    build_installer(1);
    // The viewers are built before the script goes on, and the script does
    // not wait for them to close: several may be open at once.
    ASSERT_TRUE(run_script("view.cmd"));
    HWND viewer = window_titled("readme.txt");
    HWND empty = window_titled("nothere.txt");
    ASSERT_NE(viewer, 0u) << automation::dump_tree();
    ASSERT_NE(empty, 0u) << automation::dump_tree();

    // The file's text in the viewer's editor, line ends and all; a file the
    // package does not hold gives an empty one.
    auto editor_text = [](HWND frame) {
        HWND client = WinWindowFromID(frame, FID_CLIENT);
        HWND box = WinQueryWindow(client, QW_TOP);
        char text[512] = "<no editor>";
        if (HWND editor = WinWindowFromID(box, 100)) WinQueryWindowText(editor, sizeof text, text);
        return std::string(text);
    };
    EXPECT_EQ(editor_text(viewer), readme_text);
    EXPECT_EQ(editor_text(empty), "");

    // A user closes the empty one with its Ok, which leaves the other open,
    // then reads that and presses its Ok.
    {
        guiworld::scripted_user user({"timeout 10", "wait \"nothere.txt\"", "sleep 250", "click \"Ok\""});
        ASSERT_TRUE(guiworld::serve_until([&] { return !WinIsWindow(0, empty); }, 15)) << automation::dump_tree();
        EXPECT_TRUE(user.finish()) << user.failure;
    }
    EXPECT_TRUE(WinIsWindow(0, viewer));
    {
        guiworld::scripted_user user({"timeout 10", "wait \"readme.txt\"", "expect \"Read me first\"", "sleep 250", "click \"Ok\""});
        ASSERT_TRUE(guiworld::serve_until([&] { return !WinIsWindow(0, viewer); }, 15)) << automation::dump_tree();
        EXPECT_TRUE(user.finish()) << user.failure;
    }
}

TEST_F(RexxDialogsTest, PackagesAsksWithTheDialogAndKeepsTheChoice) {
    script("packages.cmd",
           "call inst_savevar 'RESULT', inst_packages()\n" +
               guiworld::mark_done());
    build_installer(3);
    struct Case {
        const char* what;
        std::vector<std::string> user;  // after the dialog is up
        std::vector<int> before;        // entries 1 to 3 before
        std::vector<int> after;
        const char* result;
        bool message;  // "No packages selected for installation!"
    } cases[] = {
        {"Select All, Ok", {"click \"Select All\"", "click \"Ok\""}, {0, 0, 0}, {1, 1, 1}, "1", false},
        {"one line, Ok", {"select \"Docs\"", "click \"Ok\""}, {1, 0, 1}, {0, 1, 0}, "1", false},
        {"Select All, Select None, Ok",
         {"click \"Select All\"", "click \"Select None\"", "click \"Ok\"", "expect \"No packages selected\"",
          "sleep 250", "click \"OK\""},
         {1, 1, 0},
         {0, 0, 0},
         "0",
         true},
        {"Select All, Cancel", {"click \"Select All\"", "click \"Cancel\"", "expect \"No packages selected\"",
                                "sleep 250", "click \"OK\""},
         {0, 1, 1}, {0, 1, 1}, "0", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int k = 0; k < 3; ++k) install::packagesselected[k + 1] = c.before[size_t(k)];
        install::packagechosen = 0;
        guiworld::box_record boxes("Veltra Demo Installer");
        ASSERT_NE(install::rexx_start("packages.cmd"), -1);
        // The dialog lists the installable packages, line j for package j + 1.
        HWND dialog = 0;
        ASSERT_TRUE(guiworld::serve_until([&] { return (dialog = window_titled("Package Selection")) != 0; }));
        EXPECT_EQ(list_lines(dialog), (std::vector<std::string>{"Base", "Docs", "Extras"}));
        std::vector<std::string> lines{"timeout 10", "wait \"Package Selection\"", "sleep 250"};
        lines.insert(lines.end(), c.user.begin(), c.user.end());
        guiworld::scripted_user user(lines);
        ASSERT_TRUE(guiworld::script_done()) << automation::dump_tree();
        EXPECT_TRUE(user.finish()) << user.failure;
        EXPECT_EQ(std::vector<int>(install::packagesselected + 1, install::packagesselected + 4), c.after);
        EXPECT_EQ(install::packagechosen, std::string(c.result) == "1" ? 1 : 0);
        EXPECT_EQ(saved("RESULT"), c.result);
        EXPECT_EQ(boxes.take(), c.message ? std::vector<std::string>{"No packages selected for installation!"}
                                          : std::vector<std::string>{});
        EXPECT_EQ(window_titled("Package Selection"), 0u) << "the dialog closes with Ok and Cancel";
    }
}

TEST_F(RexxDialogsTest, PackagesWithOneInstallablePackageAsksNothing) {
    script("packages.cmd",
           "call inst_savevar 'RESULT', inst_packages()\n" +
               guiworld::mark_done());
    build_installer(1);
    guiworld::box_record boxes("Veltra Demo Installer");
    ASSERT_TRUE(run_script("packages.cmd"));
    EXPECT_EQ(saved("RESULT"), "1");
    EXPECT_EQ(install::packagesselected[1], 1);
    EXPECT_EQ(boxes.take(), std::vector<std::string>{});
}

}  // namespace
