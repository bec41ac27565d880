// Environment variables.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "os2crt.h"

namespace crt {
namespace {

// The host's setenv may move the table that getenv walks; the texts
// themselves stay where they are, so the pointers handed out stay valid.
std::mutex g_env_mutex;

}  // namespace

const char* getenv(const char* name) {
    if (!name) return nullptr;
    std::lock_guard lock(g_env_mutex);
    return std::getenv(name);
}

int putenv(const char* assignment) {
    const char* eq = assignment ? std::strchr(assignment, '=') : nullptr;
    if (!eq || eq == assignment) {
        errno = EINVAL;
        return -1;
    }
    std::string name(assignment, eq);
    // setenv copies, so the caller's text may go away.
    std::lock_guard lock(g_env_mutex);
    int rc = eq[1] ? ::setenv(name.c_str(), eq + 1, 1) : ::unsetenv(name.c_str());
    return rc == 0 ? 0 : -1;
}

}  // namespace crt
