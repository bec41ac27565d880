// Workplace Shell objects (the WinCreateObject family).
#pragma once

#include "os2def.h"

typedef LHANDLE HOBJECT;

// What WinCreateObject does when an object with the setup's OBJECTID exists.
enum : ULONG {
    CO_FAILIFEXISTS = 0,
    CO_REPLACEIFEXISTS = 1,
    CO_UPDATEIFEXISTS = 2,
};

extern "C" {

// Creates an object of `pszClassName` in the folder whose object id is
// `pszLocation`; NULLHANDLE when the class or the location is unknown.
HOBJECT WinCreateObject(PCSZ pszClassName, PCSZ pszTitle, PCSZ pszSetupString, PCSZ pszLocation, ULONG ulFlags);
// Destroys an object (a folder with everything in it); FALSE when there is no
// such object or it is one of the system's folders.
BOOL WinDestroyObject(HOBJECT hObject);
// The handle of the object with id `pszObjectID`, NULLHANDLE when none.
HOBJECT WinQueryObject(PCSZ pszObjectID);

}  // extern "C"
