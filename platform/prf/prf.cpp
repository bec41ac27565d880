// The profile calls over text files on the emulated drives. Every call reads
// the file afresh, so another process's change (vlsys profile) is seen at
// once; a write replaces the file whole through a temporary, so a reader
// never sees half of one.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>

#include <unistd.h>

#include "os2emu.h"
#include "pmshl.h"
#include "prf_store.h"

namespace {

// The Prf calls take this before they touch g_opened or a profile file. The helpers in this
// namespace do not lock and count on the caller holding it, as a std::mutex must not be locked
// twice by one thread.
std::mutex g_lock;  // one read-modify-write at a time within the process
std::map<HINI, std::string> g_opened;  // handle -> OS/2 path
HINI g_next = 0x70000001;

// An empty result means the handle is not known. HINI_PROFILE also ends up there, since it stands
// for two files; known() and lookup() treat it separately, and write_target() replaces it.
std::string profile_path(HINI hini) {
    std::string drive(1, os2emu::boot_drive());
    if (hini == HINI_USERPROFILE) return drive + ":\\OS2\\OS2.INI";
    if (hini == HINI_SYSTEMPROFILE) return drive + ":\\OS2\\OS2SYS.INI";
    auto it = g_opened.find(hini);
    return it == g_opened.end() ? std::string() : it->second;
}

bool host_of(HINI hini, std::string& host) {
    std::string path = profile_path(hini);
    if (path.empty()) return false;
    os2emu::ensure_system();
    return os2emu::host_path(path.c_str(), host) == 0;
}

prf::Store load(HINI hini) {
    std::string host;
    if (!host_of(hini, host)) return {};
    std::ifstream in(host, std::ios::binary);
    // A file that does not exist reads as an empty store, so the first write to a new profile
    // creates it.
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    return prf::parse(text.str());
}

bool save(HINI hini, const prf::Store& store) {
    std::string host;
    if (!host_of(hini, host)) return false;
    // The temporary lies beside the target, so the rename stays within one directory. The process
    // id keeps two processes apart: for x.ini, process 42 writes x.ini.new42.
    std::string tmp = host + ".new" + std::to_string(getpid());
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << prf::serialize(store);
        // Flushing before the test brings out write errors such as a full disk while the old file
        // is still untouched. The block closes the stream before the rename.
        out.flush();
        if (!out) {
            out.close();
            std::remove(tmp.c_str());
            return false;
        }
    }
    if (std::rename(tmp.c_str(), host.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

bool known(HINI hini) { return hini == HINI_PROFILE || !profile_path(hini).empty(); }

// Where a write goes: HINI_PROFILE writes the user profile.
HINI write_target(HINI hini) { return hini == HINI_PROFILE ? HINI_USERPROFILE : hini; }

// The value (or name list) a query asks for; false when there is none.
bool lookup(HINI hini, PCSZ app, PCSZ key, std::string& out) {
    auto one = [&](HINI h) {
        prf::Store s = load(h);
        // Without an app the result is the list of app names, and without a key that app's key
        // names. Each name ends in a zero and one more closes the list: "A" and "BC" give
        // A\0BC\0\0, 6 bytes.
        if (!app) {
            if (s.apps.empty()) return false;
            out.clear();
            for (const auto& a : s.apps) out += a.name + '\0';
            out += '\0';
            return true;
        }
        if (!key) {
            const prf::App* a = s.find_app(app);
            if (!a) return false;
            out.clear();
            for (const auto& kv : a->keys) out += kv.first + '\0';
            out += '\0';
            return true;
        }
        const std::string* v = s.find(app, key);
        if (!v) return false;
        out = *v;
        return true;
    };
    // The system profile is asked only if the user profile has no answer. The first hit is taken
    // whole, so name lists from the two are not merged.
    if (hini == HINI_PROFILE) return one(HINI_USERPROFILE) || one(HINI_SYSTEMPROFILE);
    return one(hini);
}

}  // namespace

extern "C" {

HINI PrfOpenProfile(HAB, PCSZ pszFileName) {
    if (!pszFileName || !*pszFileName) return NULLHANDLE;
    std::string host;
    // Only the name is checked and remembered; the file is not opened and need not exist yet.
    if (os2emu::host_path(pszFileName, host) != 0) return NULLHANDLE;
    std::lock_guard<std::mutex> g(g_lock);
    HINI h = g_next++;
    g_opened[h] = pszFileName;
    return h;
}

BOOL PrfCloseProfile(HINI hini) {
    std::lock_guard<std::mutex> g(g_lock);
    // There is nothing to flush, since writes are saved at once. The user and system profiles are
    // not in the map, so closing them returns FALSE.
    return g_opened.erase(hini) ? TRUE : FALSE;
}

BOOL PrfWriteProfileData(HINI hini, PCSZ pszApp, PCSZ pszKey, PVOID pData, ULONG cchDataLen) {
    if (!pszApp || !*pszApp) return FALSE;
    std::lock_guard<std::mutex> g(g_lock);
    // Must come before load(), which gives an empty store for an unknown handle just as for a
    // missing file.
    if (!known(hini)) return FALSE;
    HINI target = write_target(hini);
    prf::Store s = load(target);
    // A null key removes the whole app and null data removes one key. Data that is present but of
    // length 0 stores an empty value.
    if (!pszKey) {
        s.remove_app(pszApp);
    } else if (!*pszKey) {
        return FALSE;
    } else if (!pData) {
        s.remove(pszApp, pszKey);
    } else {
        s.set(pszApp, pszKey, std::string((const char*)pData, cchDataLen));
    }
    return save(target, s) ? TRUE : FALSE;
}

BOOL PrfWriteProfileString(HINI hini, PCSZ pszApp, PCSZ pszKey, PCSZ pszData) {
    // The terminating zero is stored as part of the value, so "abc" takes 4 bytes and
    // PrfQueryProfileSize reports 4. A null string removes the key.
    return PrfWriteProfileData(hini, pszApp, pszKey, (PVOID)pszData, pszData ? ULONG(std::strlen(pszData) + 1) : 0);
}

ULONG PrfQueryProfileString(HINI hini, PCSZ pszApp, PCSZ pszKey, PCSZ pszDefault, PVOID pBuffer, ULONG cchBufferMax) {
    if (!pBuffer || cchBufferMax == 0) return 0;
    std::string value;
    {
        std::lock_guard<std::mutex> g(g_lock);
        if (!known(hini)) return 0;
        if (!lookup(hini, pszApp, pszKey, value)) {
            if (!pszDefault) {
                *(char*)pBuffer = 0;
                return 0;
            }
            value.assign(pszDefault, std::strlen(pszDefault) + 1);
        }
    }
    // Values written as raw data may lack a final zero, so one is added. "Hello" then has 6 bytes;
    // a buffer of 4 receives "Hel" and its terminator, and 4 is returned.
    if (value.empty() || value.back() != '\0') value += '\0';
    ULONG n = ULONG(std::min<size_t>(value.size(), cchBufferMax));
    std::memcpy(pBuffer, value.data(), n);
    ((char*)pBuffer)[n - 1] = 0;
    return n;
}

LONG PrfQueryProfileInt(HINI hini, PCSZ pszApp, PCSZ pszKey, LONG sDefault) {
    if (!pszApp || !pszKey) return sDefault;
    std::string value;
    {
        std::lock_guard<std::mutex> g(g_lock);
        if (!known(hini) || !lookup(hini, pszApp, pszKey, value)) return sDefault;
    }
    // The default covers a missing entry only. Text that does not start with a number gives 0, and
    // "12abc" gives 12.
    return LONG(std::strtol(value.c_str(), nullptr, 10));
}

BOOL PrfQueryProfileData(HINI hini, PCSZ pszApp, PCSZ pszKey, PVOID pBuffer, PULONG pulBufferLength) {
    if (!pulBufferLength) return FALSE;
    std::string value;
    {
        std::lock_guard<std::mutex> g(g_lock);
        if (!known(hini) || !lookup(hini, pszApp, pszKey, value)) {
            *pulBufferLength = 0;
            return FALSE;
        }
    }
    // The length is the buffer size on entry and the number of bytes copied on return. A 10-byte
    // value with room for 4 copies 4 and returns FALSE; PrfQueryProfileSize tells the size needed.
    ULONG room = pBuffer ? *pulBufferLength : 0;
    ULONG n = ULONG(std::min<size_t>(value.size(), room));
    if (n) std::memcpy(pBuffer, value.data(), n);
    *pulBufferLength = n;
    return n == value.size() ? TRUE : FALSE;
}

BOOL PrfQueryProfileSize(HINI hini, PCSZ pszApp, PCSZ pszKey, PULONG pulReqLen) {
    if (!pulReqLen) return FALSE;
    std::string value;
    std::lock_guard<std::mutex> g(g_lock);
    if (!known(hini) || !lookup(hini, pszApp, pszKey, value)) {
        *pulReqLen = 0;
        return FALSE;
    }
    *pulReqLen = ULONG(value.size());
    return TRUE;
}

}  // extern "C"
