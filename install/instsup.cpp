// Messages and small system services.
#include "instsup.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "bsedos.h"
#include "engine_deps.h"
#include "os2crt.h"

namespace install {

namespace {

// Shows messages through a replaceable function and wraps a few system calls. error and mesg
// format their text with vformat and pass it to message_box under the installer's title; error
// also marks the run as failed, which install_thread and finish_install act on later. The pointer
// is atomic, so one thread can replace it while another reports.
std::atomic<message_box_fn> message_box{stderr_message_box};

std::string vformat(const char* format, va_list ap) {
    va_list copy;
    va_copy(copy, ap);
    int n = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0) return {};
    std::string text(size_t(n), '\0');
    vsnprintf(text.data(), text.size() + 1, format, ap);
    return text;
}

}  // namespace

// Returns the previous function so that a caller can put it back; null selects stderr_message_box.
message_box_fn set_message_box(message_box_fn fn) { return message_box.exchange(fn ? fn : stderr_message_box); }

void stderr_message_box(const char* title, const char* text) {
    // One write so that messages of two threads do not mix.
    std::string line = std::string(title) + ": " + text + "\n";
    fwrite(line.data(), 1, line.size(), stderr);
    fflush(stderr);
}

void error(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    std::string text = vformat(format, ap);
    va_end(ap);
    // Once installstate is 2, further errors are still shown but leave success as it is.
    if (installstate != 2) {
        success = 1;
        installstate = 2;
    }
    message_box.load()(str(INSTALLER_TITLE), text.c_str());
}

int mesg(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    std::string text = vformat(format, ap);
    va_end(ap);
    message_box.load()(str(INSTALLER_TITLE), text.c_str());
    return int(text.size());
}

long double drivefree(int drive) {
    unsigned char buf[160];
    memset(buf, 0, sizeof buf);
    DosError(FERR_DISABLEHARDERR);
    APIRET rc = DosQueryFSInfo(ULONG(drive), FSIL_ALLOC, buf, sizeof buf);
    // Hard error popups come back on before rc is tested, so the failure path restores them too.
    DosError(FERR_ENABLEHARDERR);
    if (rc != NO_ERROR) return 0;
    FSALLOCATE fs;
    memcpy(&fs, buf, sizeof fs);
    // Each factor is widened first, since 2,000,000 units of 8 sectors of 512 bytes make
    // 8,192,000,000, more than 32 bits hold.
    return (long double)fs.cUnitAvail * (long double)fs.cSectorUnit * (long double)fs.cbSector;
}

int makedir(const char* path) { return crt::mkdir(path); }

void reboot() {
    HFILE h = 0;
    ULONG action = 0;
    if (DosOpen("\\DEV\\DOS$", &h, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                OPEN_SHARE_DENYNONE | OPEN_ACCESS_READWRITE, nullptr) != NO_ERROR)
        return;
    DosDevIOCtl(h, IOCTL_DOS, DSK_REBOOT, nullptr, 0, nullptr, nullptr, 0, nullptr);
    DosClose(h);
}

}  // namespace install
