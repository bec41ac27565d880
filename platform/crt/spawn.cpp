// Starting a program without waiting.
#include <spawn.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "emu_internal.h"
#include "os2crt.h"

// Starts a program on the host and returns its process id without waiting for it. spawnv resolves
// the OS/2 program path, rebuilds the environment with drive-letter values of TMP, TEMP and HOME
// turned into host paths, and hands both to posix_spawn.
extern char** environ;

namespace crt {
namespace {

bool is_os2_path(const char* v) {
    return std::isalpha(static_cast<unsigned char>(v[0])) && v[1] == ':';
}

}  // namespace

int spawnv(int mode, const char* program, const char* const* argv) {
    if (mode != P_NOWAIT || !program || !argv || !argv[0]) {
        errno = EINVAL;
        return -1;
    }
    os2emu::detail::Resolved r;
    APIRET rc = os2emu::detail::resolve(program, r);
    if (rc != NO_ERROR) {
        errno = os2emu::detail::errno_for(rc, false);
        return -1;
    }
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        std::string kv = *e;
        for (const char* name : {"TMP=", "TEMP=", "HOME="}) {
            size_t n = std::strlen(name);
            if (kv.compare(0, n, name) == 0 && is_os2_path(kv.c_str() + n)) {
                os2emu::detail::Resolved v;
                // A value that does not resolve is passed on as it was.
                if (os2emu::detail::resolve(kv.c_str() + n, v) == NO_ERROR) kv = name + v.host;
            }
        }
        env.push_back(std::move(kv));
    }
    std::vector<char*> envp;
    // Pointers are taken only once env is complete, since growing it could move the strings.
    for (auto& kv : env) envp.push_back(kv.data());
    envp.push_back(nullptr);
    pid_t pid;
    int err = ::posix_spawn(&pid, r.host.c_str(), nullptr, nullptr, const_cast<char* const*>(argv), envp.data());
    if (err != 0) {
        // posix_spawn returns its error code instead of setting errno.
        errno = err;
        return -1;
    }
    return int(pid);
}

}  // namespace crt
