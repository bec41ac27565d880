// What the script functions use from the installer around them: start-up,
// the package reader, the support files, the system services, the install
// run and the dialogs, each through its own header.
#pragma once

#include "dialogs.h"     // hwndHidden, the chooser windows, package_dialog, readme
#include "dirchooser.h"  // dirappend
#include "engine_deps.h"
#include "installrun.h"  // mainhwnd, the progress windows, finishedscript, install_thread
#include "instsup.h"
#include "package.h"
#include "startup.h"
#include "support.h"
