// Dynamic modules over the host's shared libraries.
#include <dlfcn.h>
#include <strings.h>

#include <cctype>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "bsedos.h"
#include "emu_internal.h"

namespace {

std::mutex g_mod_mutex;
// Maps the handles given to callers to the host's dlopen handles. Hold g_mod_mutex for every use.
std::map<HMODULE, void*>& modules() {
    static std::map<HMODULE, void*> m;
    return m;
}
// The next handle to try. DosLoadModule skips 0 and handles still in use, so the counter may wrap
// round.
HMODULE g_next_module = 1;

// Returns null when nothing could be loaded. For "PMWIN.DLL" the name is tried as it stands, then
// as "libpmwin.so".
void* host_open(const char* modname) {
    std::string name = modname;
    // A path names a file on the emulated drives; a bare name is looked up
    // the host's way, also as lib<name>.so.
    if (name.find_first_of("\\/:") != std::string::npos) {
        os2emu::detail::Resolved r;
        if (os2emu::detail::resolve(name, r) != NO_ERROR) return nullptr;
        return ::dlopen(r.host.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    if (void* h = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL)) return h;
    std::string base = name;
    size_t dot = base.rfind('.');
    // Only a .DLL ending is cut off, in either case. Another ending stays, so "foo.bar" becomes
    // "libfoo.bar.so".
    if (dot != std::string::npos && ::strcasecmp(base.c_str() + dot, ".DLL") == 0) base.resize(dot);
    for (char& c : base) c = char(std::tolower(static_cast<unsigned char>(c)));
    return ::dlopen(("lib" + base + ".so").c_str(), RTLD_NOW | RTLD_LOCAL);
}

}  // namespace

extern "C" {

APIRET DosLoadModule(PSZ pszName, ULONG cbName, PCSZ pszModname, PHMODULE phmod) {
    if (!pszModname || !phmod) return ERROR_INVALID_PARAMETER;
    if (pszName && cbName) pszName[0] = 0;
    void* h = host_open(pszModname);
    if (!h) {
        // The caller's buffer names the module that failed.
        if (pszName && cbName) {
            // strncpy adds no terminator when the name fills the buffer. With cbName = 5,
            // "PMWIN.DLL" is cut to "PMWI" and a NUL.
            std::strncpy(pszName, pszModname, cbName - 1);
            pszName[cbName - 1] = 0;
        }
        return ERROR_MOD_NOT_FOUND;
    }
    // Locked only now, because dlopen runs the library's initialisers, and those may call back
    // into these functions.
    std::lock_guard lock(g_mod_mutex);
    while (modules().count(g_next_module) || g_next_module == 0) ++g_next_module;
    *phmod = g_next_module++;
    // Loading a module twice gives two handles. The host counts its opens, so each handle needs
    // its own DosFreeModule.
    modules()[*phmod] = h;
    return NO_ERROR;
}

APIRET DosQueryProcAddr(HMODULE hmod, ULONG ordinal, PCSZ pszName, PFN* ppfn) {
    if (!ppfn) return ERROR_INVALID_PARAMETER;
    *ppfn = nullptr;
    void* h;
    {
        std::lock_guard lock(g_mod_mutex);
        auto it = modules().find(hmod);
        if (it == modules().end()) return ERROR_INVALID_HANDLE;
        // The host handle is copied out so that dlsym runs without the lock.
        h = it->second;
    }
    // Host libraries export by name only.
    if (!pszName) return ordinal ? ERROR_PROC_NOT_FOUND : ERROR_INVALID_PARAMETER;
    void* sym = ::dlsym(h, pszName);
    if (!sym) return ERROR_PROC_NOT_FOUND;
    *ppfn = reinterpret_cast<PFN>(sym);
    return NO_ERROR;
}

APIRET DosFreeModule(HMODULE hmod) {
    void* h;
    {
        std::lock_guard lock(g_mod_mutex);
        auto it = modules().find(hmod);
        if (it == modules().end()) return ERROR_INVALID_HANDLE;
        h = it->second;
        // Removed before dlclose, so a second free of the same handle finds nothing and gets
        // ERROR_INVALID_HANDLE.
        modules().erase(it);
    }
    ::dlclose(h);
    return NO_ERROR;
}

}  // extern "C"
