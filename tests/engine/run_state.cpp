// The install run defines these in the installer; the package reader, the
// extractor and the engine units read them.
#include "run_state.h"

#include "engine_deps.h"
#include "sfxace/host.h"

namespace standin {
int percent_updates = 0;
}  // namespace standin

namespace install {
int installstate = 0;
int success = 0;
int current_file = 0;
int files = 0;
const char* reason = "";
int packagesselected[20] = {};
void update_percent() { ++standin::percent_updates; }
void DoGUI() { update_percent(); }
int confirm(const char*, ...) { return CONFIRM_YES; }
}  // namespace install
