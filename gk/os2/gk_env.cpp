// The environment query: system version, kernel build level, toolkit build.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gk_internal.h"

// Finds the kernel's build level and fills in the environment record. _GetSystemBuildLevel reads
// the kernel file from the boot drive and passes the bytes to _ParseBuildLevel, which packs the
// major number into the high half and the minor into the low half. gk_environment_query splits
// them again and adds the system version from aulBuffer, which it only reads. Zero stands for a
// level that could not be found.
ULONG _ParseBuildLevel(char* buffer, int len) {
    if (!buffer || len < 2) return 0;
    int pos = len - 2;
    while (pos >= 0 && !(buffer[pos] == '#' && buffer[pos + 1] == '@')) pos--;
    if (pos < 0) return 0;
    // Cutting the text here ends the digit scan at the closing mark and keeps its # from also
    // serving the opening one. The caller's buffer is changed.
    buffer[pos] = 0;
    int start = pos - 1;
    while (start >= 0 && !(buffer[start] == '@' && buffer[start + 1] == '#')) start--;
    if (start < 0) return 0;
    int i = start + 2;
    while (buffer[i] && !std::isdigit((unsigned char)buffer[i])) i++;
    if (!buffer[i]) return 0;
    ULONG major = 0, minor = 0;
    while (std::isdigit((unsigned char)buffer[i])) major = major * 10 + (ULONG)(buffer[i++] - '0');
    if (buffer[i] == '.' && std::isdigit((unsigned char)buffer[i + 1])) {
        i++;
        while (std::isdigit((unsigned char)buffer[i])) minor = minor * 10 + (ULONG)(buffer[i++] - '0');
    }
    // "@#X:14.93#@" gives 14 * 65536 + 93 = 917597.
    return (major & 0xFFFF) * 65536 + (minor & 0xFFFF);
}

ULONG _GetSystemBuildLevel() {
    ULONG drive = 0;
    if (DosQuerySysInfo(QSV_BOOT_DRIVE, QSV_BOOT_DRIVE, &drive, sizeof drive) != NO_ERROR) return 0;
    char fname[] = "C:\\OS2KRNL";
    // Boot drive 3 gives '@' + 3, which is 'C'.
    fname[0] = (char)('@' + drive);
    HFILE hf;
    ULONG action = 0;
    if (DosOpen(fname, &hf, &action, 0, 0, OPEN_ACTION_OPEN_IF_EXISTS,
                OPEN_FLAGS_FAIL_ON_ERROR | OPEN_FLAGS_NO_CACHE | OPEN_FLAGS_SEQUENTIAL | OPEN_SHARE_DENYNONE |
                    OPEN_ACCESS_READONLY,
                nullptr) != NO_ERROR)
        return 0;
    ULONG result = 0, size = 0, actual = 0, pos = 0;
    if (DosSetFilePtr(hf, 0, FILE_END, &size) == NO_ERROR) {
        // The last 256 bytes are tried first; the whole file is read only if they hold no complete
        // signature.
        ULONG n = size < 256 ? size : 256;
        std::vector<char> tail(n + 1, 0);
        if (DosSetFilePtr(hf, -(LONG)n, FILE_END, &pos) == NO_ERROR &&
            DosRead(hf, tail.data(), n, &actual) == NO_ERROR)
            result = _ParseBuildLevel(tail.data(), (int)actual);
        if (!result && DosSetFilePtr(hf, 0, FILE_BEGIN, &pos) == NO_ERROR) {
            std::vector<char> whole((size_t)size + 1, 0);
            if (DosRead(hf, whole.data(), size, &actual) == NO_ERROR) result = _ParseBuildLevel(whole.data(), (int)actual);
        }
    }
    DosClose(hf);
    return result;
}

void gk_environment_query(_gkenv* env) {
    if (!env) return;
    // Clearing the record also terminates the date and time strings, since the copies below leave
    // the last byte alone.
    std::memset(env, 0, sizeof *env);
    std::strcpy(env->osName, "OS/2");
    env->MajorVersion = 2;
    env->MinorVersion = 0;
    ULONG build = _GetSystemBuildLevel();
    env->MajorBuild = (short)(build >> 16);
    env->MinorBuild = (short)(build & 0xFFFF);
    if (aulBuffer[0] == 20) {
        if (aulBuffer[1] == 10) env->MinorVersion = 1;
        // A minor value of 45 reads as Warp 4.5 and 30 as Warp 3.0, while 10 gives 2.1 and other
        // values up to 20 stay at 2.0.
        if (aulBuffer[1] > 20) {
            std::strcpy(env->osName, "Warp");
            env->MajorVersion = (short)(aulBuffer[1] / 10);
            env->MinorVersion = (short)(aulBuffer[1] % 10);
        }
    }
    std::strncpy(env->buildDate, __DATE__, sizeof env->buildDate - 1);
    std::strncpy(env->buildTime, __TIME__, sizeof env->buildTime - 1);
    env->GKMajorVersion = 1;
    env->GKMinorVersion = 0;
    env->GKSubVersion = 0;
}
