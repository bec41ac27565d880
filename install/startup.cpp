// Start-up defaults: the boot drive, the temporary directory and the default
// sub-directory name.
#include "startup.h"

#include <cctype>
#include <cstring>

#include "bsedos.h"
#include "configsys.h"
#include "os2crt.h"

namespace install {

const char* selfname = nullptr;
char installdir[260] = "";
char installdir2[261] = "";
char csfile[14] = "C:\\CONFIG.SYS";
char bufile[14] = "C:\\CONFIG.NST";
char instlog[26] = "C:\\OS2\\INSTALL\\VLINST.LOG";
char bootdrive[2] = "C";
char browsedir[261] = "C:\\";
char tempPath[260] = "";
std::string instsuffix;

bool setpath(char* dst, size_t size, const char* path) {
    size_t n = strlen(path);
    if (n >= size) return false;
    memcpy(dst, path, n + 1);
    return true;
}

void getbootdrive() {
    ULONG drive = 0;
    if (DosQuerySysInfo(QSV_BOOT_DRIVE, QSV_BOOT_DRIVE, &drive, sizeof drive) != NO_ERROR) return;
    if (drive < 1 || drive > 26) return;
    char letter = char('@' + drive);
    browsedir[0] = letter;
    bufile[0] = letter;
    csfile[0] = letter;
    instlog[0] = letter;
    bootdrive[0] = letter;
    // An empty install path stays empty rather than becoming a lone letter.
    if (installdir[0]) installdir[0] = letter;
}

void setdrivedir(const char* drivedir) {
    if (!drivedir || !drivedir[0]) return;
    ULONG drive = ULONG(toupper((unsigned char)drivedir[0]) - '@');
    DosSetDefaultDisk(drive);
    DosSetCurrentDir(drivedir);
}

void settempdir() {
    // An empty value or one longer than a path can be is no usable directory;
    // the next source is tried instead.
    auto usable = [](const char* v) { return v && v[0] && strlen(v) < sizeof tempPath; };
    const char* tmp = crt::getenv("TMP");
    if (!usable(tmp)) tmp = crt::getenv("TEMP");
    if (usable(tmp)) {
        setpath(tempPath, tmp);
    } else {
        std::string root = replaceem("%BOOTDRIVE%:\\");
        setpath(tempPath, root.c_str());
    }
    size_t n = strlen(tempPath);
    if (n > 3 && tempPath[n - 1] == '\\') tempPath[n - 1] = '\0';
    for (char* p = tempPath; *p; ++p) *p = char(toupper((unsigned char)*p));
    setdrivedir(tempPath);
}

const char* getsuffix(const char* path) {
    const char* sep = nullptr;
    for (const char* p = path; p && *p; ++p)
        if (*p == '/' || *p == '\\') sep = p;
    if (sep && sep[1]) instsuffix = sep + 1;
    if (instsuffix.empty()) instsuffix = "path";
    return instsuffix.c_str();
}

}  // namespace install
