// The install run and its completion.
#include "installrun.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "configsys.h"
#include "globals.h"
#include "unace.h"
#include "instlog.h"
#include "instsup.h"
#include "os2crt.h"
#include "package.h"
#include "rexx.h"
#include "startup.h"
#include "wpsobjects.h"

namespace install {

int installstate = 0;
int success = 0;
const char* reason = default_reason;
int files = 0;
int current_file = 0;
int packagesselected[20] = {};
int packagechosen = 0;
int pixels = 0;
HWND hwndper = 0;
HWND hwndstatus = 0;
HWND mainhwnd = 0;
char finishedscript[100] = "";

namespace {

bool is_no(const char* field) { return field && strcasecmp(field, "no") == 0; }
bool filled(const char* field) { return field && field[0]; }

// Installable packages the selection can address: at most 19 (20 entries,
// the first being the support package).
int last_package() {
    int last = INSTALLER_PACKAGE_COUNT - 1;
    return last < max_packages - 1 ? last : max_packages - 1;
}

bool is_directory(const char* path) {
    struct ::stat st;
    return crt::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool make_install_dir() {
    // Parents outermost first; position 3 is the first looked at, so the
    // root of the drive is never made or recorded.
    char work[1024];
    snprintf(work, sizeof work, "%s", installdir);
    const size_t len = strlen(work);
    for (size_t i = 3; i < len; ++i) {
        if (work[i] != '\\') continue;
        work[i] = '\0';
        if (makedir(work) == 0) log_record("<NewDir>,%s\r\n", work);
        work[i] = '\\';
    }
    size_t n = strlen(installdir);
    if (n > 3 && installdir[n - 1] == '\\') installdir[n - 1] = '\0';
    // The target is recorded whether or not it was there before: the
    // uninstaller takes the first directory of the section as the place.
    log_record("<NewDir>,%s\r\n", installdir);
    makedir(installdir);
    if (installdir[0] >= 'a' && installdir[0] <= 'z') installdir[0] = char(installdir[0] - 'a' + 'A');
    setdrivedir(installdir);
    // Extracting anywhere else would scatter the files into whatever
    // directory happens to be current, under names the log does not hold.
    return is_directory(installdir);
}

int selected_packages() {
    int count = 0;
    for (int k = 1; k <= last_package(); ++k)
        if (packagesselected[k] == 1) ++count;
    return count;
}

void select_packages(const int* lines, int count) {
    const int last = last_package();
    for (int k = 1; k <= last; ++k) packagesselected[k] = 0;
    for (int i = 0; i < count; ++i)
        if (lines[i] >= 0 && lines[i] + 1 <= last) packagesselected[lines[i] + 1] = 1;
    packagechosen = 0;
    for (int k = 1; k <= last; ++k)
        if (packagesselected[k] == 1) packagechosen = 1;
}

void format_status(char* text, size_t size, int k, int n, int count) {
    snprintf(text, size, "Copying Files for %s (%d/%d).", str(INSTALLER_PACKAGES[k]), n, count);
}

void update_percent() {
    if (sfxace::no_update || files == 0) return;
    pixels = int(gk_percent_query_range(hwndper));
    if (pixels == 0) return;
    // Deleting after a failure counts down through the files of every
    // package, past those of the last one: the bar then stays empty.
    double share = double(current_file) / double(files);
    if (share < 0) share = 0;
    gk_percent_set_pos(hwndper, unsigned(share * double(pixels)));
}

void DoGUI() {
    // Each update is three messages the install thread waits on while the GUI
    // thread handles them, and a repaint; per file that took longer than the
    // files. The bar moves at most once a frame; after each package the run
    // sets it once more, so every package still ends full.
    using clock = std::chrono::steady_clock;
    static clock::time_point last;
    const clock::time_point now = clock::now();
    if (last != clock::time_point() && now - last < std::chrono::milliseconds(20)) return;
    last = now;
    update_percent();
}

void install_thread(void*) {
    installstate = 1;
    if (!openlog()) {
        error("Log file \"%s\" open failed! Installation aborted!", instlog);
        rexx_exit(1);
    }
    log_record("[%s]\r\n<Version>,%s\r\n<Start>\r\n", str(INSTALLER_APPLICATION), str(INSTALLER_VERSION));
    if (!make_install_dir()) error("Could not create the directory \"%s\"!", installdir);

    const int count = selected_packages();
    if (INSTALLER_PACKAGE_COUNT <= 1 || count == 0) {
        mesg("No packages selected for installation!");
    } else {
        int n = 0;
        for (int k = 1; k <= last_package(); ++k) {
            if (packagesselected[k] != 1) continue;
            ++n;
            aceseek_entry(k);
            sfxace::resetglobals();
            char status[512];
            format_status(status, sizeof status, k, n, count);
            gk_window_set_text(hwndstatus, status);
            installer_unpack(nullptr, 2);
            update_percent();
        }
        create_uninstall_object();
    }
    if (success == 1) gk_messagebox(str(INSTALLER_TITLE), "%s", reason);
    if (installstate != 2) installstate = 3;
    gk_window_function(mainhwnd, finish_install, nullptr);
}

void finish_install(void*) {
    if (installstate == 3) {
        if (filled(INSTALLER_PROGRAM) || filled(INSTALLER_FOLDER) || filled(INSTALLER_SHADOW)) {
            if (is_no(INSTALLER_CONFIRM_WPS) ||
                gk_yesno(str(INSTALLER_TITLE), "Do you wish to make icons on your desktop?"))
                create_wps_objects();
        }
        if (filled(INSTALLER_SETS) || filled(INSTALLER_SYSVAR) || filled(INSTALLER_SYSLINE)) {
            if (is_no(INSTALLER_CONFIRM_CONFIGSYS) ||
                gk_yesno(str(INSTALLER_TITLE), "Do you wish to add the required entries to your system?"))
                configsys_update();
        }
        // The log stays open: a completed section has no closing record.
        gk_thread_new(rexx_thread, finishedscript, 65536);
        return;
    }
    if (gk_yesno(str(INSTALLER_TITLE), "Do you wish to delete the files that were already copied?")) {
        log_record("<Removed>\r\n<End>\r\n");
        closelog();
        delete_files();
        current_file = 0;
        update_percent();
    }
    rexx_exit(1);
}

}  // namespace install
