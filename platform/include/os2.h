// The OS/2 API subset that Veltra calls, as one header (as <os2.h> is on OS/2).
#pragma once

#include "os2def.h"
#include "bsedos.h"
#if __has_include("pmwin.h")
#include "pmwin.h"
#endif
#if __has_include("pmgpi.h")
#include "pmgpi.h"
#endif
#if __has_include("pmwp.h")
#include "pmwp.h"
#endif
#if __has_include("pmshl.h")
#include "pmshl.h"
#endif
