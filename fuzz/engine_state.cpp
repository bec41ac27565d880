// The installer state the engine units read, for the fuzz targets.
#include "engine_deps.h"

namespace install {
char* INSTALLER_APPLICATION;
char* INSTALLER_VERSION;
char* INSTALLER_TITLE;
char* INSTALLER_PATH;
char* INSTALLER_FOLDER;
char* INSTALLER_PROGRAM;
char* INSTALLER_SHADOW;
char* INSTALLER_OBJECT;
char* INSTALLER_SETS;
char* INSTALLER_SYSVAR;
char* INSTALLER_SYSLINE;
int installstate;
int success;
int current_file;
int files;
const char* reason = "";
int packagesselected[20];
void update_percent() {}
void DoGUI() {}
int confirm(const char*, ...) { return CONFIRM_CANCEL; }
}  // namespace install
