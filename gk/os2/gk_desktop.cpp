// Starting other programs: the user's web browser as the desktop names it,
// any program, and the user's home directory.
#include <cctype>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "gk.h"
#include "os2crt.h"

namespace {

// Both browser settings are read under this one application name in the user profile.
const char kUrlApp[] = "WPURLDEFAULTSETTINGS";

std::string current_path() {
    ULONG disk = 0, map = 0;
    if (DosQueryCurrentDisk(&disk, &map) != NO_ERROR || disk < 1 || disk > 26) return {};
    std::vector<char> dir(CCHMAXPATH, 0);
    ULONG len = ULONG(dir.size());
    if (DosQueryCurrentDir(disk, (PBYTE)dir.data(), &len) != NO_ERROR) return {};
    // Drives count from 1 for A, and DosQueryCurrentDir leaves out the drive and the leading
    // backslash, so drive 3 with OS2\APPS becomes C:\OS2\APPS.
    std::string path(1, char('A' + disk - 1));
    path += ":\\";
    path += dir.data();
    return path;
}

std::string profile_text(const char* key) {
    char buf[1024];
    PrfQueryProfileString(HINI_USERPROFILE, kUrlApp, key, "", buf, sizeof buf);
    return buf;
}

bool ends_with_nocase(const std::string& s, const char* tail) {
    size_t n = std::strlen(tail);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower((unsigned char)s[s.size() - n + i]) != std::tolower((unsigned char)tail[i])) return false;
    return true;
}

}  // namespace

// DosSetCurrentDir changes the directory of the drive named in the path but not the default drive,
// so the drive is switched first.
void _SetPath(const char* path) {
    if (!path) return;
    if (std::strlen(path) >= 3 && path[1] == ':') {
        int letter = std::toupper((unsigned char)path[0]);
        if (letter >= 'A' && letter <= 'Z') DosSetDefaultDisk(ULONG(letter - 'A' + 1));
    }
    DosSetCurrentDir(path);
}

std::string _browser_url(const char* browser, const char* url) {
    std::string prog = browser ? browser : "";
    std::string u = url ? url : "";
    // Explorer takes a local file as "file:///C:\dir\file"; the rewrite
    // needs the seven characters of "file://" to replace, so a shorter URL
    // goes as it is.
    if (prog.size() < 12 || !ends_with_nocase(prog, "explore.exe") || u.size() < 7) return u;
    std::string out = "file:///" + u.substr(7);
    size_t end = out.size() >= 8 ? out.size() - 8 : 0;
    for (size_t i = 8; i < end; ++i) {
        if (out[i] == '|') out[i] = ':';
        else if (out[i] == '/') out[i] = '\\';
    }
    return out;
}

int gk_browse(const char* url) {
    // A child process inherits the current directory, so it is changed before the spawn and put
    // back after it; P_NOWAIT lets that happen while the browser is still running.
    std::string saved = current_path();
    std::string dir = profile_text("DefaultWorkingDir");
    if (!dir.empty()) _SetPath(dir.c_str());
    std::string browser = profile_text("DefaultBrowserExe");
    std::string target = _browser_url(browser.c_str(), url);
    // Stays -1 when the profile names no browser.
    int rc = -1;
    if (!browser.empty()) {
        const char* argv[] = {browser.c_str(), target.c_str(), nullptr};
        rc = crt::spawnv(crt::P_NOWAIT, browser.c_str(), argv);
    }
    if (!saved.empty()) _SetPath(saved.c_str());
    return rc;
}

char* gk_file_browse(const char* title, const char* defpath, const char* ext, int flags) {
    FILEDLG filedlg{};
    filedlg.cbSize = sizeof(FILEDLG);
    filedlg.fl = FDS_CENTER | FDS_OPEN_DIALOG;
    filedlg.pszTitle = (PSZ)title;
    filedlg.pszOKButton = (PSZ)((flags & 1) ? "Save" : "Open");
    filedlg.pfnDlgProc = WinDefFileDlgProc;
    // The field starts as "defpath\*.ext"; one that does not fit the field
    // would show another directory than the caller's, so nothing is shown.
    std::string start = defpath ? defpath : "";
    if (!start.empty() && start.back() != '\\') start += '\\';
    // C:\docs with txt gives C:\docs\*.txt, and with neither argument the field is a bare
    // asterisk.
    start += '*';
    if (ext) start += std::string(".") + ext;
    // Equality is refused too, because the terminating zero needs a byte.
    if (start.size() >= sizeof filedlg.szFullFile) return nullptr;
    std::memcpy(filedlg.szFullFile, start.c_str(), start.size() + 1);
    if (!WinFileDlg(HWND_DESKTOP, HWND_DESKTOP, &filedlg) || filedlg.lReturn != DID_OK) return nullptr;
    // The copy comes from strdup and is the caller's to free; a cancelled or failed dialog gives
    // null instead.
    return strdup(filedlg.szFullFile);
}

int gk_exec(const char* program, int /*type*/, char** params) {
    if (!program) return -1;
    const char* fallback[] = {program, nullptr};
    // Without a parameter list the program still gets its own name as argument zero; a list passed
    // in must end with a null pointer.
    const char* const* argv = params ? (const char* const*)params : fallback;
    return crt::spawnv(crt::P_NOWAIT, program, argv);
}

// The first call fixes the answer: a later change to HOME is not seen, and callers share one
// static buffer that must not be freed.
char* gk_user_dir() {
    static char home[1024];
    static std::once_flag once;
    std::call_once(once, [] {
        const char* env = crt::getenv("HOME");
        if (!env) env = "C:\\";
        std::strncpy(home, env, sizeof home - 1);
        home[sizeof home - 1] = 0;
    });
    return home;
}
