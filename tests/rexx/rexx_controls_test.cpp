// Scripts that use the toolkit's controls: editors filled from the package
// and from disk, check boxes, list boxes, the progress bar, the directory
// chooser's drive list and buttons that start scripts.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "gk.h"
#include "host.h"
#include "os2emu.h"
#include "rexx.h"
#include "rexx_args.h"
#include "rexx_host.h"
#include "rexx_toolkit.h"

using namespace install;
namespace fs = std::filesystem;

namespace {

class Toolkit : public ::testing::Environment {
public:
    void SetUp() override {
        char base[] = "/tmp/veltra-rexx-controls-XXXXXX";
        ASSERT_NE(mkdtemp(base), nullptr);
        dir = base;
        fs::create_directories(dir / "drives" / "C");
        fs::create_directories(dir / "drives" / "E");
        setenv("OS2EMU_ROOT", (dir / "drives").c_str(), 1);
        setenv("OS2EMU_DISPLAY", "headless", 1);
        os2emu::reload_settings();
        gk_init(1, 0, nullptr);
        _gktid = gk_thread_id();  // as gk_main would set it
        hwndHidden = gk_window_new(HWND_DESKTOP, "InstallHidden", 0);
        ASSERT_NE(hwndHidden, 0u);
    }
    void TearDown() override {
        os2emu::reload_settings();
        fs::remove_all(dir);
    }
    static inline fs::path dir;
};

const auto* toolkit = ::testing::AddGlobalTestEnvironment(new Toolkit);

class RexxControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        rexxtest::reset();
        marker = Toolkit::dir / "done";
    }
    void TearDown() override {
        while (root) remove_rexxvar(root->varname);
    }

    static void script(const std::string& name, const std::string& text) {
        std::string crlf;
        for (char c : text) {
            if (c == '\n') crlf += '\r';
            crlf += c;
        }
        rexxtest::package[name] = crlf;
    }

    // Serves the GUI thread's windows until `marker` appears (the script's
    // last line writes it), then waits until the run has let go of the lock.
    void serve_until_done() {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!fs::exists(marker) && std::chrono::steady_clock::now() < until) gk_main_sleep(5);
        ASSERT_TRUE(fs::exists(marker)) << "the script did not end";
        gk_mutex_lock(rexx_mtx);
        gk_mutex_unlock(rexx_mtx);
    }
    std::string end_marker() const {
        return "call lineout '" + marker.string() + "', 'done'\ncall lineout '" + marker.string() + "'\n";
    }
    // Runs `text` as a script on a thread of its own, as a button would.
    void run(const std::string& text) {
        fs::remove(marker);
        script("page.cmd", text + end_marker());
        ASSERT_NE(rexx_start("page.cmd"), -1);
        serve_until_done();
    }

    static std::string saved(const char* name) {
        _rexx_var* v = find_rexxvar(name);
        return v ? std::string(v->rxstring.strptr, v->rxstring.strlength) : "<none>";
    }
    static HWND saved_handle(const char* name) { return rexx_handle(saved(name).c_str()); }

    fs::path marker;
};

TEST_F(RexxControlsTest, EditorsShowPackageFilesAndAtMostTheFirst32383BytesOfDiskFiles) {
    std::string exact(32383, 'e'), longer(32384, 'l');
    std::ofstream(Toolkit::dir / "drives" / "C" / "exact.log", std::ios::binary) << exact;
    std::ofstream(Toolkit::dir / "drives" / "C" / "longer.log", std::ios::binary) << longer;
    rexxtest::package["readme.txt"] = "Read me first.";
    run("w = gk_window_new(HWND_DESKTOP, 'Editors', GK_FCF_TITLEBAR)\n"
        "m1 = gk_mle_new(1)\nm2 = gk_mle_new(2)\nm3 = gk_mle_new(3)\nm4 = gk_mle_new(4)\n"
        "do i = 1 to 4; call gk_box_pack_start w, value('m'i), 50, 50, 0, 0, 0; end\n"
        "call inst_savevar 'w', w\n"
        "call inst_mlelog 'C:\\exact.log', m1\n"
        "call inst_mlelog 'C:\\longer.log', m2\n"
        "call inst_mleview 'README.TXT', m3\n"
        "call inst_mleview 'missing.txt', m4\n"
        "call inst_mlelog 'C:\\missing.log', m4\n"
        "call inst_savevar 'm1', m1\ncall inst_savevar 'm2', m2\ncall inst_savevar 'm3', m3\n"
        "call inst_savevar 'm4', m4\n");
    EXPECT_EQ(WinQueryWindowTextLength(saved_handle("m1")), 32383);
    EXPECT_EQ(WinQueryWindowTextLength(saved_handle("m2")), 32383);
    char text[64] = "";
    WinQueryWindowText(saved_handle("m3"), sizeof text, text);
    EXPECT_STREQ(text, "Read me first.");
    EXPECT_EQ(WinQueryWindowTextLength(saved_handle("m4")), 0);
    gk_window_destroy(saved_handle("w"));
}

TEST_F(RexxControlsTest, CheckBoxesListBoxesAndTheProgressBar) {
    run("c = gk_checkbox_new('Install samples', 10)\n"
        "call inst_savevar 'unchecked', gk_checkbox_query(c) inst_querycheck(c)\n"
        "call gk_checkbox_set c, 1\n"
        "call inst_savevar 'checked', gk_checkbox_query(c) inst_querycheck(c)\n"
        "l = gk_listbox_new(11, 0)\n"
        "call gk_listbox_append l, 'first'\n"
        "call gk_listbox_append l, 'second'\n"
        "call inst_savevar 'none', gk_listbox_selected(l)\n"
        "call gk_listbox_select l, 1, 1\n"
        "call inst_savevar 'one', gk_listbox_selected(l)\n"
        "p = gk_percent_new(12)\n"
        "w = gk_window_new(HWND_DESKTOP, 'Controls', GK_FCF_TITLEBAR)\n"
        "call gk_box_pack_start w, c, 50, 20, 0, 0, 0\n"
        "call gk_box_pack_start w, l, 50, 50, 0, 0, 0\n"
        "call gk_box_pack_start w, p, 50, 20, 0, 0, 0\n"
        "call inst_savevar 'w', w\ncall inst_savevar 'p', p\n");
    EXPECT_EQ(saved("unchecked"), "0 0");
    EXPECT_EQ(saved("checked"), "1 1");
    EXPECT_EQ(saved("none"), "-1");
    EXPECT_EQ(saved("one"), "1");
    HWND bar = saved_handle("p");
    ASSERT_NE(bar, 0u);
    EXPECT_EQ(WinQueryWindowULong(bar, QWL_STYLE) & 0x180u, 0x180u) << "read-only ribbon strip";
    EXPECT_FALSE(WinIsWindowEnabled(bar)) << "the user cannot drag it";
    gk_window_destroy(saved_handle("w"));
}

TEST_F(RexxControlsTest, DirectoryChooserListsDrivesAndProposesTheSuffix) {
    std::strcpy(browsedir, "E:\\");
    instsuffix = "DEMO";
    run("dirs = gk_container_new(20)\nentry = gk_entryfield_new('', 21)\ndrives = gk_combobox_new('', 22)\n"
        "call inst_setdircontainer dirs, entry, drives\n"
        "call inst_savevar 'entry', inst_querytext(entry)\n"
        "call inst_savevar 'line', gk_listbox_selected(drives)\n"
        "call inst_savevar 'drives', drives\n"
        "w = gk_window_new(HWND_DESKTOP, 'Directory', GK_FCF_TITLEBAR)\n"
        "call gk_box_pack_start w, dirs, 50, 50, 0, 0, 0\n"
        "call gk_box_pack_start w, entry, 50, 20, 0, 0, 0\n"
        "call gk_box_pack_start w, drives, 50, 20, 0, 0, 0\n"
        "call inst_savevar 'w', w\n");
    EXPECT_EQ(saved("entry"), "E:\\DEMO");
    // C: and E: exist; every drive of the root folder has the same free space.
    EXPECT_EQ(drivelist[0], 3);
    EXPECT_EQ(drivelist[1], 5);
    EXPECT_EQ(saved("line"), "1");
    EXPECT_EQ(hwndcombo, saved_handle("drives"));
    gk_window_destroy(saved_handle("w"));
    std::strcpy(browsedir, "C:\\");
}

TEST_F(RexxControlsTest, ButtonsStartTheirScriptOnEveryClick) {
    fs::path log = Toolkit::dir / "clicks.txt";
    fs::remove(log);
    script("clicked.cmd", "call lineout '" + log.string() + "', 'clicked'\ncall lineout '" + log.string() + "'\n" +
                              end_marker());
    run("b = gk_button_new('Next', 30)\nw = gk_window_new(HWND_DESKTOP, 'Page', GK_FCF_TITLEBAR)\n"
        "call gk_box_pack_start w, b, 80, 30, 0, 0, 0\n"
        "call gk_window_show w\ncall inst_setbutton b, 'clicked.cmd'\ncall inst_savevar 'b', b\ncall inst_savevar 'w', w\n");
    for (int click = 1; click <= 2; ++click) {
        fs::remove(marker);
        // The space bar clicks a focused push button.
        WinPostMsg(saved_handle("b"), WM_CHAR, MPFROM2SHORT(KC_CHAR, 1), MPFROM2SHORT(' ', 0));
        serve_until_done();
    }
    std::ifstream in(log);
    std::string all((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(all, "clicked\nclicked\n");
    gk_window_destroy(saved_handle("w"));
}

}  // namespace
