/*
 * Prints an installer's header fields and packages through the installer's own reading code. That
 * code works on globals in the install namespace, so the order is fixed: set selfname and self,
 * call loadheader, then for each package aceseek_entry, print, aceclose.
 */
#include "vlpack_list.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host.h"
#include "os2crt.h"
#include "pack.h"
#include "package.h"

namespace vlpack {

namespace {
const char* text(const char* v) { return v ? v : "(missing)"; }
}  // namespace

// Reads the installer as the installer itself does: the header with
// loadheader, then each package's marker with aceseek_entry (which ends the
// process with its own message when a package cannot be found).
int list_installer(const std::string& path) {
    // Static because selfname keeps pointing at its characters after this function returns.
    static std::string name;
    name = path;
    install::selfname = name.c_str();
    install::self = crt::fopen(name.c_str(), "rb");
    if (!install::self) {
        std::fprintf(stderr, "vlpack: %s: cannot be opened: %s\n", path.c_str(), std::strerror(errno));
        return 1;
    }
    int loaded = install::loadheader();
    std::fclose(install::self);
    install::self = nullptr;
    if (!loaded) {
        std::fprintf(stderr, "vlpack: %s: the package header has no end within %zu bytes\n", path.c_str(), max_header);
        return 1;
    }
    // Must stay in the order of field_keys, since the loop below pairs both by index.
    char* const* fields[header_fields] = {
        &install::INSTALLER_APPLICATION, &install::INSTALLER_VERSION,   &install::INSTALLER_TITLE,
        &install::INSTALLER_PATH,        &install::INSTALLER_FOLDER,    &install::INSTALLER_PROGRAM,
        &install::INSTALLER_SHADOW,      &install::INSTALLER_OBJECT,    &install::INSTALLER_SETS,
        &install::INSTALLER_SYSVAR,      &install::INSTALLER_SYSLINE,   &install::INSTALLER_CONFIRM_WPS,
        &install::INSTALLER_CONFIRM_CONFIGSYS, &install::INSTALLER_CONFIRM_OVERWRITE};
    for (int i = 0; i < header_fields; ++i) std::printf("%s = %s\n", field_keys[i], text(*fields[i]));
    const int count = install::INSTALLER_PACKAGE_COUNT;
    std::printf("packages = %d\n", count);
    // The count comes from the file, so max_packages bounds the loop as well.
    for (int k = 0; k < count && k < max_packages; ++k) {
        install::aceseek_entry(k);
        std::printf("package %d: %s, %d entries, %d bytes\n", k, text(install::INSTALLER_PACKAGES[k]), install::files,
                    install::packagesize);
        install::aceclose(0);
    }
    return 0;
}

}  // namespace vlpack
