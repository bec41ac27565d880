// The sample package in this process: vlpack builds the installer from
// packages/sample, the install run installs every package into a fresh
// system over the real toolkit, the sample's finishing page follows, its
// program object starts the program, and the uninstall object takes it all
// away again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "automation.h"
#include "configsys.h"
#include "gk.h"
#include "gui_world.h"
#include "globals.h"
#include "installrun.h"
#include "instlog.h"
#include "instsup.h"
#include "os2crt.h"
#include "os2emu.h"
#include "package.h"
#include "rexx.h"
#include "rexx_toolkit.h"
#include "startup.h"
#include "support.h"
#include "wpstore.h"
#include "display.h"
#include "pmscreen.h"
#include "pmwin.h"

using namespace install;
namespace fs = std::filesystem;

namespace {

const std::string bin = std::string(VELTRA_BINARY_DIR) + "/bin/";

std::string read_host(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class SamplePackageTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/veltra-sample-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        tmp = tmpl;
        root = tmp + "/drives";
        fs::create_directories(root);
        ASSERT_TRUE(guiworld::start_fresh_system(root));
    }
    void TearDown() override {
        closelog();
        // The finishing page made its own main window out of the test's.
        if (mainhwnd) gk_window_destroy(mainhwnd);
        mainhwnd = hwndper = hwndstatus = 0;
        while (install::root) remove_rexxvar(install::root->varname);
        std::error_code ec;
        fs::remove_all(tmp, ec);
    }
    std::string host(const std::string& os2path) {
        std::string h;
        EXPECT_EQ(os2emu::host_path(os2path.c_str(), h), 0u) << os2path;
        return h;
    }
    bool exists(const std::string& os2path) { return crt::access(os2path.c_str(), 0) == 0; }
    std::vector<std::string> object_ids() {
        std::vector<std::string> ids;
        for (const auto& o : os2emu::wps::objects())
            if (!o.system) ids.push_back(o.id);
        return ids;
    }

    // The package as the build packs it: the folder, with the uninstaller
    // and the program in Base; loaded as start-up loads it.
    void build_sample();

    std::string tmp, root;
};

void SamplePackageTest::build_sample() {
    const std::string stage = tmp + "/stage";
    fs::copy(std::string(VELTRA_SOURCE_DIR) + "/packages/sample", stage, fs::copy_options::recursive);
    fs::remove(stage + "/CMakeLists.txt");
    fs::copy_file(bin + "vluninst", stage + "/base/vluninst.exe");
    fs::copy_file(VELTRA_SAMPLE_PROGRAM, stage + "/base/BIN/SAMPLE.EXE");
    std::ofstream(tmp + "/stub", std::ios::binary) << "a stand-in for the installer program\n";
    const std::string setup = tmp + "/setup.exe";
    const std::string pack = "env -u OS2EMU_DRIVE_Z -u OS2EMU_ROOT " + bin + "vlpack " + stage + "/sample.vlp --stub " +
                             tmp + "/stub -o " + setup + " >/dev/null";
    ASSERT_EQ(std::system(pack.c_str()), 0) << pack;
    fs::copy_file(setup, host("C:\\PKG\\SETUP.EXE"));

    selfname = "C:\\PKG\\SETUP.EXE";
    self = crt::fopen(selfname, "rb");
    ASSERT_NE(self, nullptr);
    ASSERT_EQ(loadheader(), 1);
    fclose(self);
    self = nullptr;
    EXPECT_STREQ(INSTALLER_APPLICATION, "Sample Tool");
    ASSERT_EQ(INSTALLER_PACKAGE_COUNT, 4);
    ASSERT_TRUE(setpath(installdir, INSTALLER_PATH));
}

TEST_F(SamplePackageTest, InstallsEverythingAndTheUninstallObjectRemovesIt) {
    ASSERT_NO_FATAL_FAILURE(build_sample());

    // Every page the pages name is in the support package.
    for (const char* page : {"welcome.cmd", "license.cmd", "agree.cmd", "directory.cmd", "dirnext.cmd",
                             "progress.cmd", "finish.cmd", "readme.cmd", "license.txt", "readme.txt"}) {
        char* text = grabimage(page, nullptr, 0);
        EXPECT_NE(text, nullptr) << page;
        free(text);
    }

    const std::string config_before = read_host(host("C:\\CONFIG.SYS"));
    const auto objects_before = object_ids();
    packagesselected[1] = packagesselected[2] = packagesselected[3] = 1;
    guiworld::make_main_window(100);
    {
        guiworld::scripted_user user({"timeout 20", "expect \"Do you wish to make icons on your desktop?\"",
                                      "sleep 250", "click \"Yes\"",
                                      "expect \"Do you wish to add the required entries to your system?\"",
                                      "sleep 250", "click \"Yes\""});
        ASSERT_TRUE(guiworld::run_install()) << "the run did not end";
        EXPECT_TRUE(user.finish()) << user.failure;
    }
    // The sample's finishing page follows the run.
    EXPECT_TRUE(guiworld::serve_until([] { return automation::find_window("Sample Tool Setup - Done", true) != 0; }))
        << automation::dump_tree();
    gk_mutex_lock(rexx_mtx);
    gk_mutex_unlock(rexx_mtx);
    closelog();

    ASSERT_EQ(installstate, 3);
    EXPECT_EQ(guiworld::statuses,
              (std::vector<std::string>{"Copying Files for Base (1/3).", "Copying Files for Docs (2/3).",
                                        "Copying Files for Extras (3/3)."}));
    for (const char* f : {"C:\\APPS\\SAMPLE\\vluninst.exe", "C:\\APPS\\SAMPLE\\BIN\\SAMPLE.CMD",
                          "C:\\APPS\\SAMPLE\\SAMPLE.INI", "C:\\APPS\\SAMPLE\\README.TXT",
                          "C:\\APPS\\SAMPLE\\EXAMPLES\\NIGHT.INI"})
        EXPECT_TRUE(exists(f)) << f;
    const std::string config = read_host(host("C:\\CONFIG.SYS"));
    for (const char* line : {"SET SAMPLE_HOME=C:\\APPS\\SAMPLE\r\n", "DEVICE=C:\\APPS\\SAMPLE\\BIN\\SAMPLE.SYS\r\n",
                             "C:\\APPS\\SAMPLE\\BIN;"})
        EXPECT_NE(config.find(line), std::string::npos) << line << "\nin\n" << config;
    auto ids = object_ids();
    for (const char* id : {"<SAMPLE_FOLDER>", "<SAMPLE_PROGRAM>", "<SAMPLE_README>", "<VLUNINST_Sample_Tool>"})
        EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;

    // The program object, as a user opens it: the program greets with the
    // text of its SAMPLE.INI and names the directory it was installed in.
    const std::string out = tmp + "/program.out";
    const std::string open_program = "env OS2EMU_ROOT=" + root + " OS2EMU_DRIVE_Z= " + bin +
                                     "vlsys open \"<SAMPLE_PROGRAM>\" --wait >" + out + " 2>&1";
    EXPECT_EQ(std::system(open_program.c_str()), 0) << open_program << "\n" << read_host(out);
    EXPECT_EQ(read_host(out), "Hello from Sample Tool!\nInstalled in C:\\APPS\\SAMPLE.\n");

    // The uninstall object, as a user opens it, answering its question.
    const std::string uninstall = "echo y | env OS2EMU_ROOT=" + root + " OS2EMU_DRIVE_Z= " + bin +
                                  "vlsys open \"<VLUNINST_Sample_Tool>\" --wait >/dev/null";
    EXPECT_EQ(std::system(uninstall.c_str()), 0) << uninstall;
    EXPECT_FALSE(exists("C:\\APPS\\SAMPLE\\SAMPLE.INI"));
    EXPECT_FALSE(exists("C:\\APPS\\SAMPLE\\BIN\\SAMPLE.CMD"));
    EXPECT_EQ(read_host(host("C:\\CONFIG.SYS")), config_before);
    for (const std::string& id : object_ids())
        EXPECT_TRUE(id == "<VELTRA_UNINSTALL>" || std::find(objects_before.begin(), objects_before.end(), id) !=
                                                       objects_before.end())
            << id << " is left";
}

}  // namespace

namespace {

// Pels of the screen inside a window (its border left out) that are darker
// than any face or background colour: drawn text.
int text_pels(HWND window) {
    SWP swp{};
    WinQueryWindowPos(window, &swp);
    POINTL corner{0, 0};
    WinMapWindowPoints(window, HWND_DESKTOP, &corner, 1);
    display::Image screen = display::compose_screen();
    int dark = 0;
    for (LONG y = corner.y + 3; y < corner.y + swp.cy - 3; ++y)
        for (LONG x = corner.x + 3; x < corner.x + swp.cx - 3; ++x) {
            int row = screen.height - 1 - int(y);
            if (!screen.contains(int(x), row)) continue;
            uint32_t p = screen.at(int(x), row);
            if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 0x60) ++dark;
        }
    return dark;
}

}  // namespace

TEST_F(SamplePackageTest, LicencePageShowsTheLicenceInItsViewer) {
    ASSERT_NO_FATAL_FAILURE(build_sample());
    char* licence = grabimage("license.txt", nullptr, 0);
    ASSERT_NE(licence, nullptr);
    const std::string text = licence;
    free(licence);

    // The page before, whose place the licence page takes.
    mainhwnd = gk_window_new(HWND_DESKTOP, "Sample Tool Setup", GK_FCF_TITLEBAR);
    gk_window_set_pos_size(mainhwnd, 24, 168, 500, 340);
    gk_window_show(mainhwnd);
    rexx_run("license.cmd");  // on the GUI thread, as start-up runs the first page
    HWND viewer = 0;
    ASSERT_TRUE(guiworld::serve_until([&] {
        HWND page = automation::find_window("Sample Tool Setup - Licence", true);
        if (page) viewer = WinWindowFromID(WinWindowFromID(WinWindowFromID(page, FID_CLIENT), 0), 102);
        return viewer != 0 && WinIsWindowVisible(viewer);
    })) << automation::dump_tree();
    guiworld::serve_until([] { return pm_screen_settled(); }, 5);

    // The text arrives in the editor whole, with its line ends...
    char got[4096] = "";
    WinQueryWindowText(viewer, sizeof got, got);
    EXPECT_EQ(got, text);
    // ...the editor shows it from the first line...
    EXPECT_EQ(LONGFROMMR(WinSendMsg(viewer, MLM_QUERYFIRSTCHAR, 0, 0)), 0);
    // ...and paints it.
    EXPECT_GT(text_pels(viewer), 200) << "the licence viewer shows no text";
}
