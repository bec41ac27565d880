// The install run's state, as the programs that do not link the install run
// (the engine and script tests, the engine's fuzz targets) get it: idle, and
// every question answered Yes.
#pragma once

namespace standin {

// How often the run's progress was updated (update_percent and DoGUI).
extern int percent_updates;

}  // namespace standin
