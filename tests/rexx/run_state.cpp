// The install run's state, which the package reader and the extractor read;
// the install run (not part of these tests) defines it in the installer.
#include "engine_deps.h"
#include "sfxace/host.h"

namespace install {
int installstate = 0;
int success = 0;
int current_file = 0;
int files = 0;
const char* reason = "";
int packagesselected[20] = {};
void update_percent() {}
void DoGUI() {}
int confirm(const char*, ...) { return CONFIRM_YES; }
}  // namespace install
