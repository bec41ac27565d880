// The install package behind the installer's own image: the text header and
// one ACE archive per package, each found by its marker.
#pragma once

#include <cstdint>
#include <cstdio>

namespace install {

// Header fields, read once by loadheader; nullptr when the header did not
// hold the field. Private copies that live for the whole process.
extern char* INSTALLER_APPLICATION;
extern char* INSTALLER_VERSION;
extern char* INSTALLER_TITLE;
extern char* INSTALLER_PATH;
extern char* INSTALLER_FOLDER;
extern char* INSTALLER_PROGRAM;
extern char* INSTALLER_SHADOW;
extern char* INSTALLER_OBJECT;
extern char* INSTALLER_SETS;
extern char* INSTALLER_SYSVAR;
extern char* INSTALLER_SYSLINE;
extern char* INSTALLER_CONFIRM_WPS;
extern char* INSTALLER_CONFIRM_CONFIGSYS;
extern char* INSTALLER_CONFIRM_OVERWRITE;
extern int32_t INSTALLER_PACKAGE_COUNT;
inline constexpr int max_packages = 20;
extern char* INSTALLER_PACKAGES[max_packages];

// The executable opened "rb" (start-up opens it for loadheader; aceseek_entry
// reopens it by selfname for each package access).
extern FILE* self;
extern int32_t aceoffset;
extern int32_t packagesize;

// The marker texts, decoded from the form the program keeps them in.
char* decode(const char* input);
int checktext(const char* text, const char* buffer, int buflen);
long findtext(const char* text);

// 1 when the header was read up to its terminator, 0 otherwise; ends the
// process (status 2) when the header marker is missing.
int loadheader();
// Positions the reader on archive num; ends the process on every failure.
int aceseek_entry(int num);

// The archive view of the positioned package.
int aceopen(const char* path, int flags);
long aceread(void* buffer, long count);
int acelseek(int64_t offset, int whence);
long acetell(int handle);
int aceclose(int handle);
long acesize();

// Extracts the positioned package (filename nullptr) or the entries named
// filename (ignoring case); operation 2 extracts, any other only checks.
int installer_unpack(const char* filename, int operation);

}  // namespace install
