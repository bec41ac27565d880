// Presentation Manager shell services Veltra calls: the user and system
// profiles (Prf*), which hold small application settings by application
// name and key.
#pragma once

#include "pmdef.h"

extern "C" {

typedef LHANDLE HINI;
typedef HINI* PHINI;

// The profiles every process can use without opening them. HINI_PROFILE
// reads the user profile, then the system one, and writes the user profile.
inline constexpr HINI HINI_PROFILE = HINI(0);
inline constexpr HINI HINI_USERPROFILE = HINI(-1);
inline constexpr HINI HINI_SYSTEMPROFILE = HINI(-2);
inline constexpr HINI HINI_USER = HINI_USERPROFILE;
inline constexpr HINI HINI_SYSTEM = HINI_SYSTEMPROFILE;

// Opens a profile file by its OS/2 path (made when it is first written);
// NULLHANDLE when the path cannot be used.
HINI PrfOpenProfile(HAB hab, PCSZ pszFileName);
BOOL PrfCloseProfile(HINI hini);

// A null key removes the whole application, a null value (or length 0
// data for PrfWriteProfileData with a null pointer) removes the key.
BOOL PrfWriteProfileString(HINI hini, PCSZ pszApp, PCSZ pszKey, PCSZ pszData);
BOOL PrfWriteProfileData(HINI hini, PCSZ pszApp, PCSZ pszKey, PVOID pData, ULONG cchDataLen);

// Copies the value (or the default when the key is absent) into the buffer,
// cut to fit and always terminated; returns the bytes stored, terminator
// included. A null key lists the application's keys, a null application
// the applications: names separated by NULs, ending in two.
ULONG PrfQueryProfileString(HINI hini, PCSZ pszApp, PCSZ pszKey, PCSZ pszDefault, PVOID pBuffer, ULONG cchBufferMax);
// The value read as a signed decimal number, or the default.
LONG PrfQueryProfileInt(HINI hini, PCSZ pszApp, PCSZ pszKey, LONG sDefault);
// Raw value bytes; *pulBufferLength is the buffer size in and the bytes
// stored out. False when the key is absent or the buffer is too small (the
// part that fits is stored).
BOOL PrfQueryProfileData(HINI hini, PCSZ pszApp, PCSZ pszKey, PVOID pBuffer, PULONG pulBufferLength);
// Size of the value (or of the name list a null key or application asks for).
BOOL PrfQueryProfileSize(HINI hini, PCSZ pszApp, PCSZ pszKey, PULONG pulReqLen);

}  // extern "C"
