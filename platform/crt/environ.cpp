// Environment variables.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "os2crt.h"

namespace crt {

const char* getenv(const char* name) { return name ? std::getenv(name) : nullptr; }

int putenv(const char* assignment) {
    const char* eq = assignment ? std::strchr(assignment, '=') : nullptr;
    if (!eq || eq == assignment) {
        errno = EINVAL;
        return -1;
    }
    std::string name(assignment, eq);
    // setenv copies, so the caller's text may go away.
    int rc = eq[1] ? ::setenv(name.c_str(), eq + 1, 1) : ::unsetenv(name.c_str());
    return rc == 0 ? 0 : -1;
}

}  // namespace crt
