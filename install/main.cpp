// The installer's start-up: its own package, the boot drive, the hidden
// window that other threads reach the GUI thread through, then the first page.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dialogs.h"
#include "gk.h"
#include "installrun.h"
#include "instsup.h"
#include "os2crt.h"
#include "package.h"
#include "rexx.h"
#include "startup.h"

namespace install {

namespace {

void toolkit_message_box(const char* title, const char* text) { gk_messagebox(title, "%s", text); }

}  // namespace

}  // namespace install

int main(int argc, char* argv[]) {
    using namespace install;
    if (argc >= 2 && strcmp(argv[1], "-d") == 0) crt::putenv("NOSIGNING=YES");
    gk_init(1, argc, argv);
    set_message_box(toolkit_message_box);
    dialogx = gk_screen_width() / 3;
    dialogy = gk_screen_height() / 3;

    selfname = argv[0];
    self = crt::fopen(selfname, "rb");
    if (!self) {
        mesg("Could not open SFX archive for reading!");
        rexx_exit(1);
    }
    if (!loadheader()) {
        mesg("Could not load all required variables!");
        rexx_exit(3);
    }
    // A default path that does not fit would be cut somewhere arbitrary.
    if (!setpath(installdir, str(INSTALLER_PATH))) {
        mesg("The default install directory \"%s\" is too long!", INSTALLER_PATH);
        rexx_exit(3);
    }
    getsuffix(str(INSTALLER_PATH));
    foldericon = gk_icon_load(0, 3810);
    getbootdrive();
    hwndHidden = gk_window_new(HWND_DESKTOP, "InstallHidden", 0);
    fclose(self);
    self = nullptr;

    rexx_run("welcome.cmd");
    gk_main();
    return 0;
}
