/*
 * Gives engine tests a throwaway system: SetUp makes a temporary directory, points the emulator at
 * it and resets the installer's globals, and TearDown closes the log and deletes the tree. Helpers
 * translate OS/2 paths to host paths and read or write files there directly. Header fields and
 * message boxes are redirected into storage kept here, so tests can set the one and inspect the
 * other.
 */
#include "engine_env.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <list>
#include <sstream>

#include "configsys.h"
#include "engine_deps.h"
#include "instlog.h"
#include "instsup.h"
#include "os2emu.h"
#include "startup.h"

namespace engine_test {

namespace fs = std::filesystem;
using namespace install;

std::vector<std::pair<std::string, std::string>> messages;

namespace {
// A list, because the header fields point into these strings: growing a vector would move them and
// leave the pointers dangling.
std::list<std::string> field_store;
void record_message(const char* title, const char* text) { messages.emplace_back(title, text); }
}  // namespace

void set_field(char*& field, const std::string& value) {
    field_store.push_back(value);
    field = field_store.back().data();
}

std::string host(const std::string& os2path) {
    std::string h;
    EXPECT_EQ(os2emu::host_path(os2path.c_str(), h), 0u) << os2path;
    return h;
}

std::string read_host(const std::string& hostpath) {
    std::ifstream in(hostpath, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_host(const std::string& hostpath, const std::string& text) {
    std::ofstream out(hostpath, std::ios::binary | std::ios::trunc);
    out << text;
}

// symlink_status does not follow links, so a dangling link counts as existing.
bool exists_host(const std::string& hostpath) { return fs::exists(fs::symlink_status(hostpath)); }

std::string log_text() { return read_host(host(instlog)); }

void EngineTest::SetUp() {
    char tmpl[] = "/tmp/veltra-engine-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root = tmpl;
    setenv("OS2EMU_ROOT", root.c_str(), 1);
    // Nothing outside the temporary root is reachable.
    setenv("OS2EMU_DRIVE_Z", "", 1);
    unsetenv("OS2EMU_BOOTDRIVE");
    // The emulator has to take up the changed environment before a path is resolved.
    os2emu::reload_settings();

    messages.clear();
    percent_updates = 0;
    set_message_box(record_message);
    char** fields[] = {&INSTALLER_APPLICATION, &INSTALLER_VERSION, &INSTALLER_TITLE, &INSTALLER_PATH,
                       &INSTALLER_FOLDER,      &INSTALLER_PROGRAM, &INSTALLER_SHADOW, &INSTALLER_OBJECT,
                       &INSTALLER_SETS,        &INSTALLER_SYSVAR,  &INSTALLER_SYSLINE};
    // Gives the fields valid empty text, so that no field keeps a value from the test before.
    for (char** f : fields) set_field(*f, "");
    set_field(INSTALLER_TITLE, "Test Installer");
    installstate = success = current_file = files = 0;
    memset(packagesselected, 0, sizeof packagesselected);
    strcpy(installdir, "");
    strcpy(installdir2, "");
    strcpy(csfile, "C:\\CONFIG.SYS");
    strcpy(bufile, "C:\\CONFIG.NST");
    strcpy(instlog, "C:\\OS2\\INSTALL\\VLINST.LOG");
    strcpy(bootdrive, "C");
    strcpy(browsedir, "C:\\");
    strcpy(tempPath, "");
    instsuffix.clear();
    configsys.clear();
    configfilecount = -1;
    currentcf.clear();
}

void EngineTest::boot_from(char letter) {
    setenv("OS2EMU_BOOTDRIVE", std::string(1, letter).c_str(), 1);
    os2emu::reload_settings();
}

void EngineTest::TearDown() {
    closelog();
    set_message_box(nullptr);
    unsetenv("OS2EMU_BOOTDRIVE");
    // With an error code remove_all does not throw, so a failed clean-up does not fail the test.
    std::error_code ec;
    fs::remove_all(root, ec);
}

}  // namespace engine_test
