// Scripts that build windows: the constructors run on the GUI thread through
// the hidden window while the script runs on a thread of its own, handles
// travel as unsigned decimal, and closing a script's top-level window ends
// the installer.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>

#include "crlf.h"
#include "gk.h"
#include "gui_toolkit.h"
#include "host.h"
#include "os2emu.h"
#include "rexx.h"
#include "rexx_args.h"
#include "rexx_host.h"
#include "rexx_toolkit.h"

using namespace install;
namespace fs = std::filesystem;

namespace {

using Toolkit = rexxtest::GuiToolkit;

const auto* toolkit = ::testing::AddGlobalTestEnvironment(new Toolkit);

class RexxGuiTest : public ::testing::Test {
protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "fast");
        rexxtest::reset();
        marker = Toolkit::dir / ("done_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove(marker);
    }
    void TearDown() override {
        while (root) remove_rexxvar(root->varname);
    }

    static void script(const std::string& name, const std::string& text) {
        rexxtest::package[name] = rexxtest::to_crlf(text);
    }

    // Starts `name` on a script thread, as a button would, and serves the GUI
    // thread's windows until the script has ended.
    void run_on_script_thread(const std::string& name) {
        fs::remove(marker);
        script(name, rexxtest::package[name] + "call lineout '" + marker.string() + "', 'done'\r\ncall lineout '" +
                         marker.string() + "'\r\n");
        ASSERT_NE(rexx_start(rexx_keep(name.c_str())), -1);
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!fs::exists(marker) && std::chrono::steady_clock::now() < until) gk_main_sleep(5);
        ASSERT_TRUE(fs::exists(marker)) << name << " did not end";
        // The run has released the lock once this thread can take it.
        gk_mutex_lock(rexx_mtx);
        gk_mutex_unlock(rexx_mtx);
    }

    static std::string saved(const char* name) {
        _rexx_var* v = find_rexxvar(name);
        return v ? std::string(v->rxstring.strptr, v->rxstring.strlength) : "<none>";
    }

    static std::string text_of(HWND window) {
        char text[256] = "";
        WinQueryWindowText(window, sizeof text, text);
        return text;
    }

    fs::path marker;
};

TEST_F(RexxGuiTest, ScriptWindowsAreMadeByTheGuiThreadAndReachedByHandle) {
    script("page.cmd",
           "win = gk_window_new(HWND_DESKTOP, 'Page one', inst_bitor(GK_FCF_TITLEBAR, GK_FCF_SYSMENU))\n"
           "box = gk_box_new(BOXVERT, 4)\n"
           "call gk_box_pack_start win, box, 0, 0, 1, 1, 0\n"
           "call gk_box_pack_start box, 0, 20, 10, 0, 0, 0\n"
           "call gk_window_set_text win, 'Page one, renamed'\n"
           "call gk_window_set_pos_size win, 10, 20, 300, 200\n"
           "call inst_save_pos win\n"
           "call inst_savevar 'win', win\n"
           "call inst_savevar 'box', box\n"
           "call inst_savevar 'title', inst_querytext(win)\n"
           "call inst_setwindow win\n");
    run_on_script_thread("page.cmd");

    HWND win = rexx_handle(saved("win").c_str());
    HWND box = rexx_handle(saved("box").c_str());
    ASSERT_NE(win, 0u);
    ASSERT_NE(box, 0u);
    EXPECT_GT(win, 2147483647u) << "handles above 2^31 travel unchanged";
    EXPECT_EQ(std::to_string(win), saved("win"));
    EXPECT_TRUE(WinIsWindow(0, win));
    EXPECT_EQ(text_of(win), "Page one, renamed");
    EXPECT_EQ(saved("title"), "Page one, renamed");
    EXPECT_EQ(mainhwnd, win);

    // The next page takes the saved position over and destroys the old one.
    script("next.cmd",
           "old = arg(1)\n"
           "win = gk_window_new(HWND_DESKTOP, 'Page two', GK_FCF_TITLEBAR)\n"
           "call inst_restore_pos win\n"
           "call inst_savevar 'destroyed', gk_window_destroy(old)\n"
           "call inst_savevar 'win2', win\n"
           "call inst_setwindow win\n");
    run_on_script_thread("next.cmd");
    HWND win2 = rexx_handle(saved("win2").c_str());
    EXPECT_EQ(saved("destroyed"), "0");
    EXPECT_FALSE(WinIsWindow(0, win));
    LONG x = 0, y = 0;
    ULONG width = 0, height = 0;
    gk_window_get_pos_size(win2, &x, &y, &width, &height);
    EXPECT_EQ(std::make_tuple(x, y, width, height), std::make_tuple(LONG{10}, LONG{20}, ULONG{300}, ULONG{200}));
    EXPECT_EQ(mainhwnd, win2);
    gk_window_destroy(win2);
}

TEST_F(RexxGuiTest, ClosingAScriptWindowEndsTheInstaller) {
    script("close.cmd", "call inst_savevar 'win', gk_window_new(HWND_DESKTOP, 'Closable', GK_FCF_TITLEBAR)\n");
    EXPECT_EXIT(
        {
            rexx_run("close.cmd");  // on the GUI thread, as the first script runs
            WinPostMsg(rexx_handle(saved("win").c_str()), WM_CLOSE, 0, 0);
            for (int i = 0; i < 2000; ++i) gk_main_sleep(5);
            std::exit(3);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(RexxGuiTest, ExitDestroysTheMainWindowAndEndsTheInstaller) {
    EXPECT_EXIT(
        {
            mainhwnd = gk_window_new(HWND_DESKTOP, "Main", 0);
            rexx_run("Exit");
            std::exit(3);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
