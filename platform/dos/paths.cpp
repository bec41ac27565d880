// Drive letters over host folders, the current drive and the current
// directory of each drive, and the mapping of OS/2 paths to host paths.
#include <limits.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "bsedos.h"
#include "emu_internal.h"
#include "os2emu.h"

namespace os2emu::detail {
// While this is null, default_root() takes the home directory from HOME.
const char* os2emu_host_home = nullptr;  // C linkage, declared in emu_internal.h
}

namespace os2emu {
namespace {

using detail::Resolved;

// Everything g_mutex guards. Both arrays are indexed by letter - 'A'. A current directory is kept
// as its components, and an empty list means the root of the drive.
struct State {
    bool loaded = false;
    std::string root;
    char boot = 'C';
    std::array<std::string, 26> folder;  // "" = the drive is switched off
    char cur_drive = 'C';
    std::array<std::vector<std::string>, 26> cur_dir;
};

// Not recursive: code that holds it must not call detail::resolve() or either drive_folder(),
// which take it themselves.
std::mutex g_mutex;
State g_state;

// An empty path gives false, so a drive that is switched off counts as missing without asking the
// host.
bool is_dir(const std::string& p) {
    struct ::stat st;
    return !p.empty() && ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The fallback is for an absent variable only. One that is set but empty comes back empty.
std::string env_or(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string(fallback ? fallback : "");
}

// Removes ".", "..", repeated and trailing slashes from an absolute host path.
std::string normalize_host(const std::string& p) {
    // Works on the text alone and follows no links: "/a/./b//../c" gives "/a/c". A ".." at the
    // root is dropped, and an empty result becomes "/".
    std::vector<std::string> parts;
    size_t i = 0;
    while (i < p.size()) {
        size_t j = p.find('/', i);
        if (j == std::string::npos) j = p.size();
        std::string c = p.substr(i, j - i);
        if (c == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!c.empty() && c != ".") {
            parts.push_back(c);
        }
        i = j + 1;
    }
    std::string out;
    for (auto& c : parts) out += "/" + c;
    return out.empty() ? "/" : out;
}

// A relative path is taken from the process's current directory, or from "/" if that cannot be
// read.
std::string absolute_host(const std::string& p) {
    if (!p.empty() && p[0] == '/') return normalize_host(p);
    char buf[PATH_MAX];
    std::string cwd = ::getcwd(buf, sizeof buf) ? buf : "/";
    return normalize_host(cwd + "/" + p);
}

// Tries XDG_DATA_HOME, then the home directory, then /tmp. Relative values are passed over, so the
// result is always an absolute path.
std::string default_root() {
    std::string xdg = env_or("XDG_DATA_HOME", "");
    if (!xdg.empty() && xdg[0] == '/') return xdg + "/veltra/drives";
    std::string home = detail::os2emu_host_home ? detail::os2emu_host_home : env_or("HOME", "");
    // The home directory may be given as a Z: path, which has to become a host path before the
    // check for a leading slash.
    home = detail::host_form(home.c_str());
    if (home.empty() || home[0] != '/') home = "/tmp";
    return home + "/.local/share/veltra/drives";
}

// The letter is checked first, so that it is a valid index into `folder`.
bool drive_ok(const State& s, char d) { return d >= 'A' && d <= 'Z' && is_dir(s.folder[d - 'A']); }

// Finds the drive whose folder holds `host` (longest folder wins).
bool locate(const State& s, const std::string& host, char& drive, std::string& rest) {
    // Both the path as written and its form with links resolved are compared, each with the same
    // form of the drive's folder. A drive reached through a symbolic link is thus found under
    // either spelling. Where realpath fails, as for a file not yet made, the written form stands
    // in.
    std::string h = absolute_host(host);
    char canon[PATH_MAX];
    std::string hc = ::realpath(h.c_str(), canon) ? std::string(canon) : h;
    size_t best = 0;
    bool found = false;
    for (int i = 0; i < 26; ++i) {
        if (!drive_ok(s, char('A' + i))) continue;
        std::string f = s.folder[i];
        std::string fc = ::realpath(f.c_str(), canon) ? std::string(canon) : f;
        const std::pair<const std::string*, const std::string*> pairs[] = {{&h, &f}, {&hc, &fc}};
        for (auto [cand, fold] : pairs) {
            // The slash after the folder keeps "/srv/C" from claiming "/srv/CX".
            bool inside = *fold == "/" || *cand == *fold || cand->compare(0, fold->size() + 1, *fold + "/") == 0;
            if (!inside) continue;
            // The length includes the slash after the folder, so `rest` starts at a name. For
            // "/srv/C" it is 7, and "/srv/C/A/b" leaves "A/b". The folder itself is shorter than
            // that and leaves an empty rest.
            size_t len = *fold == "/" ? 1 : fold->size() + 1;
            // Only a longer match replaces the one found, so on a tie the earlier letter wins. A
            // drive at "/" has length 1 and gives way to any deeper folder that matches.
            if (!found || len > best) {
                best = len;
                found = true;
                drive = char('A' + i);
                rest = cand->size() > len ? cand->substr(len) : std::string();
            }
        }
    }
    return found;
}

// The settings as the environment gives them, without touching the disk.
State read_settings() {
    State s;
    s.root = env_or("OS2EMU_ROOT", "");
    // An empty OS2EMU_ROOT is treated like an absent one, unlike an empty drive variable below.
    if (s.root.empty()) s.root = default_root();
    s.root = absolute_host(s.root);
    std::string boot = env_or("OS2EMU_BOOTDRIVE", "C");
    // Only the first character counts, in either case. Anything but a letter there leaves the boot
    // drive at C.
    if (!boot.empty() && std::isalpha(static_cast<unsigned char>(boot[0])))
        s.boot = char(std::toupper(static_cast<unsigned char>(boot[0])));
    for (int i = 0; i < 26; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "OS2EMU_DRIVE_%c", 'A' + i);
        // Asked with getenv rather than env_or because absent and empty differ here: empty
        // switches the drive off, absent gives Z the host's root and every other letter a folder
        // under the root.
        const char* v = std::getenv(name);
        if (v) {
            s.folder[i] = *v ? absolute_host(v) : std::string();
        } else if (i == 'Z' - 'A') {
            s.folder[i] = "/";
        } else {
            s.folder[i] = s.root + "/" + char('A' + i);
        }
    }
    return s;
}

// Loads the settings on first use; call it with g_mutex held. This first use may also create the
// boot drive's system on disk.
void load_locked() {
    if (g_state.loaded) return;
    State s = read_settings();
    std::string bootdir = s.folder[s.boot - 'A'];
    // A switched-off boot drive has an empty folder, and nothing is made for it. This comes before
    // locate(), which considers only drives whose folders exist.
    if (!bootdir.empty() && !is_dir(bootdir)) detail::make_fresh_system(bootdir, s.boot, false);

    // A process starts in its parent's current directory, as an OS/2
    // program started from a command line does.
    s.cur_drive = s.boot;
    char buf[PATH_MAX];
    char drive;
    std::string rest;
    if (::getcwd(buf, sizeof buf) && locate(s, buf, drive, rest)) {
        std::vector<std::string> comps;
        // Counts the path with its terminator: 3 for "C:\", then each name plus one. Names "AB"
        // and "C" give 3 + 3 + 2 = 8, which is "C:\AB\C" and its NUL.
        size_t i = 0, total = 3;
        bool ok = true;
        while (i < rest.size()) {
            size_t j = rest.find('/', i);
            if (j == std::string::npos) j = rest.size();
            std::string c = rest.substr(i, j - i);
            total += c.size() + 1;
            // A host directory that could not be written as an OS/2 path cannot be the current
            // one. The process then starts in the root of the boot drive.
            if (c.size() > 255 || c.find_first_of("<>|\"*?:\\") != std::string::npos) ok = false;
            comps.push_back(c);
            i = j + 1;
        }
        if (ok && total <= CCHMAXPATH) {
            s.cur_drive = drive;
            s.cur_dir[drive - 'A'] = comps;
        }
    }
    // The state is put in place only when complete, with `loaded` already set, so later calls
    // return at once.
    s.loaded = true;
    g_state = std::move(s);
}

// The way to the state for code that holds g_mutex; it makes sure the settings are loaded. The
// reference is good only while the lock is held.
State& state_locked() {
    load_locked();
    return g_state;
}

// stat() of `host` into `r`, with the creation time where the host keeps one.
void probe(const std::string& host, Resolved& r) {
    struct ::statx sx;
    if (::statx(AT_FDCWD, host.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) {
        // On failure only stat_errno is set; r.st and the creation time are not touched. Check
        // stat_errno before using them.
        r.stat_errno = errno;
        return;
    }
    r.stat_errno = 0;
    struct ::stat& st = r.st;
    // Cleared first, so that members not filled in below are zero.
    st = {};
    st.st_dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    st.st_ino = sx.stx_ino;
    st.st_mode = sx.stx_mode;
    st.st_nlink = sx.stx_nlink;
    st.st_uid = sx.stx_uid;
    st.st_gid = sx.stx_gid;
    st.st_rdev = makedev(sx.stx_rdev_major, sx.stx_rdev_minor);
    st.st_size = off_t(sx.stx_size);
    st.st_blksize = blksize_t(sx.stx_blksize);
    st.st_blocks = blkcnt_t(sx.stx_blocks);
    st.st_atim = {time_t(sx.stx_atime.tv_sec), long(sx.stx_atime.tv_nsec)};
    st.st_mtim = {time_t(sx.stx_mtime.tv_sec), long(sx.stx_mtime.tv_nsec)};
    st.st_ctim = {time_t(sx.stx_ctime.tv_sec), long(sx.stx_ctime.tv_nsec)};
    // The host may leave the creation time out even when asked. The mask tells whether stx_btime
    // holds one.
    r.has_btime = (sx.stx_mask & STATX_BTIME) != 0;
    r.btime = r.has_btime ? time_t(sx.stx_btime.tv_sec) : 0;
}

// Joins the first `count` components to the folder, so a count one short of the full number gives
// the parent. A folder of "/" adds no second slash.
std::string join_host(const std::string& folder, const std::vector<std::string>& comps, size_t count) {
    std::string host = folder;
    for (size_t k = 0; k < count; ++k) host += (host == "/" ? "" : "/") + comps[k];
    return host;
}

}  // namespace

namespace detail {

std::string host_form(const char* value) {
    if (!value) return {};
    std::string v = value;
    if (v.size() >= 2 && (v[0] == 'Z' || v[0] == 'z') && v[1] == ':') {
        const char* z = std::getenv("OS2EMU_DRIVE_Z");
        std::string zdir = z ? z : "/";
        // With Z switched off there is no folder to map to, so the value stays as written.
        if (zdir.empty()) return v;
        std::string rest = v.substr(2);
        for (char& c : rest)
            if (c == '\\') c = '/';
        return normalize_host(zdir + "/" + rest);
    }
    return v;
}

// Loads the state, and so may create the boot system. The function of the same name in os2emu
// avoids that.
std::string drive_folder(char letter) {
    letter = char(std::toupper(static_cast<unsigned char>(letter)));
    if (letter < 'A' || letter > 'Z') return {};
    std::lock_guard lock(g_mutex);
    return state_locked().folder[letter - 'A'];
}

bool drive_exists(char letter) { return is_dir(drive_folder(letter)); }

// Success means that the path is well formed and its drive exists, not that the file does. Callers
// learn that from out.stat_errno, and may use out.host to create the file.
APIRET resolve(std::string_view path, Resolved& out) {
    if (path.empty()) return ERROR_FILE_NOT_FOUND;
    if (path.size() > CCHMAXPATH - 1) return ERROR_FILENAME_EXCED_RANGE;
    for (size_t i = 0; i < path.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(path[i]);
        if (c < 0x20 || std::strchr("<>|\"*?", c)) return ERROR_INVALID_NAME;
        // A colon is allowed only right after a drive letter, so "C:x" passes and "AB:x" does not.
        if (c == ':' && (i != 1 || !std::isalpha(static_cast<unsigned char>(path[0])))) return ERROR_INVALID_NAME;
    }
    std::string folder;
    std::vector<std::string> comps;
    char drive;
    std::string_view rest = path;
    {
        // Folder and current directory are copied under the lock, and the host calls further down
        // run without it.
        std::lock_guard lock(g_mutex);
        State& s = state_locked();
        if (path.size() >= 2 && path[1] == ':') {
            drive = char(std::toupper(static_cast<unsigned char>(path[0])));
            rest = path.substr(2);
        } else {
            drive = s.cur_drive;
        }
        if (drive < 'A' || drive > 'Z') return ERROR_INVALID_DRIVE;
        folder = s.folder[drive - 'A'];
        // Without a leading slash the path continues from that drive's own current directory. If
        // that is \A on D, "D:x" means D:\A\x, while "D:\x" starts at the root.
        if (rest.empty() || (rest[0] != '\\' && rest[0] != '/')) comps = s.cur_dir[drive - 'A'];
    }
    if (folder.empty()) return ERROR_INVALID_DRIVE;
    APIRET bad = NO_ERROR;
    size_t i = 0;
    while (i <= rest.size()) {
        size_t j = rest.find_first_of("\\/", i);
        if (j == std::string_view::npos) j = rest.size();
        std::string_view c = rest.substr(i, j - i);
        if (c == "..") {
            // A ".." at the root stays there, so a path cannot climb out of the drive's folder by
            // its text.
            if (!comps.empty()) comps.pop_back();
        } else if (!c.empty() && c != ".") {
            // CCHMAXPATHCOMP counts the terminating NUL, hence the -1, as with CCHMAXPATH below.
            if (c.size() > CCHMAXPATHCOMP - 1) {
                bad = ERROR_FILENAME_EXCED_RANGE;
                break;
            }
            comps.emplace_back(c);
        }
        i = j + 1;
    }
    if (!bad) {
        // The length of the finished path without its NUL: 3 for "C:\", the names, and a backslash
        // between each two. It is checked again because the current directory may have made a
        // short input long.
        size_t len = 3;
        for (size_t k = 0; k < comps.size(); ++k) len += comps[k].size() + (k ? 1 : 0);
        if (len > CCHMAXPATH - 1) bad = ERROR_FILENAME_EXCED_RANGE;
    }
    // A missing drive is reported before anything wrong with the names.
    if (bad) return is_dir(folder) ? bad : ERROR_INVALID_DRIVE;

    // Names as written are what callers nearly always give, so the host is
    // first asked for the whole path as it stands. When that exists, every
    // component exists as written, and exact spellings win.
    std::string host = join_host(folder, comps, comps.size());
    out.has_parent_st = false;
    probe(host, out);
    // With no components the path is the drive's root, which must be a directory. A plain file in
    // its place does not count.
    bool found = out.stat_errno == 0 && (!comps.empty() || S_ISDIR(out.st.st_mode));
    if (!found) {
        // Each component is matched in the directory the ones before it led
        // to, until one matches nothing; that one and the rest stay as
        // written. A parent that exists as written is taken whole (and
        // shows that the drive exists).
        struct ::stat dir_st;
        size_t k = 0;
        host = folder;
        if (comps.size() >= 2) {
            std::string parent = join_host(folder, comps, comps.size() - 1);
            if (::stat(parent.c_str(), &dir_st) == 0 && S_ISDIR(dir_st.st_mode)) {
                // Only the last component is left to match, so a new file in an existing directory
                // needs no listing but that of its parent.
                host = parent;
                k = comps.size() - 1;
            }
        }
        // Also fills dir_st for the first lookup when the parent was not taken whole.
        if (k == 0 && (::stat(folder.c_str(), &dir_st) != 0 || !S_ISDIR(dir_st.st_mode))) return ERROR_INVALID_DRIVE;
        bool changed = false, scanning = true;
        for (; k < comps.size(); ++k) {
            std::string& c = comps[k];
            if (scanning) {
                if (k + 1 == comps.size()) {
                    // Passed on so that DirChange can compare the parent's times with its listing
                    // without another stat. It is set only if the search got as far as the last
                    // component.
                    out.has_parent_st = true;
                    out.parent_st = dir_st;
                }
                // dir_st must describe `host` at this point, since find_entry() judges by it
                // whether a kept listing is still good.
                std::string m = find_entry(host, dir_st, c);
                if (m.empty()) {
                    scanning = false;
                } else if (m != c) {
                    c = m;
                    changed = true;
                }
            }
            host += (host == "/" ? "" : "/") + c;
            // The next component can be looked up only in an existing directory. Otherwise the
            // remaining names are appended as written.
            if (scanning && k + 1 < comps.size() && (::stat(host.c_str(), &dir_st) != 0 || !S_ISDIR(dir_st.st_mode)))
                scanning = false;
        }
        // With no spelling changed, `host` is the path already probed, and that result stands.
        if (changed) probe(host, out);
    }
    out.drive = drive;
    out.comps = std::move(comps);
    out.host = std::move(host);
    // Built from the matched components, so it carries the spelling found on disk. The root comes
    // out as "C:\".
    out.os2 = drive + std::string(":\\");
    for (size_t k = 0; k < out.comps.size(); ++k) out.os2 += (k ? "\\" : "") + out.comps[k];
    return NO_ERROR;
}

// Only an invalid name depends on `creating`: it cannot be created (EINVAL), but when merely
// looked for it is just not there (ENOENT). Codes not listed count as not found.
int errno_for(APIRET rc, bool creating) {
    switch (rc) {
        case NO_ERROR: return 0;
        case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
        case ERROR_INVALID_NAME: return creating ? EINVAL : ENOENT;
        case ERROR_INVALID_PARAMETER: return EINVAL;
        default: return ENOENT;
    }
}

}  // namespace detail

std::string root_dir() {
    std::lock_guard lock(g_mutex);
    return state_locked().root;
}

char boot_drive() {
    std::lock_guard lock(g_mutex);
    return state_locked().boot;
}

// Unlike drive_folder(), this gives an empty string when the folder does not exist.
std::string drive_dir(char letter) {
    std::string f = detail::drive_folder(letter);
    return is_dir(f) ? f : std::string();
}

std::string drive_folder(char letter) {
    letter = char(std::toupper(static_cast<unsigned char>(letter)));
    if (letter < 'A' || letter > 'Z') return {};
    std::lock_guard lock(g_mutex);
    // Asking where a drive lives must not make the system on it.
    return g_state.loaded ? g_state.folder[letter - 'A'] : read_settings().folder[letter - 'A'];
}

unsigned long host_path(const char* os2path, std::string& host) {
    if (!os2path) return ERROR_INVALID_PARAMETER;
    // The cast selects the string_view overload; a plain pointer would call this function again.
    return host_path(std::string_view(os2path), host);
}

unsigned long host_path(std::string_view os2path, std::string& host) {
    Resolved r;
    APIRET rc = detail::resolve(os2path, r);
    // `host` is written only on success and otherwise keeps its old value.
    if (rc == NO_ERROR) host = r.host;
    return rc;
}

std::string os2_path(const std::string& host) {
    char drive = 'Z';
    std::string rest;
    {
        std::lock_guard lock(g_mutex);
        // A path that no drive holds is still shown under Z:, from the host's root. substr(1)
        // drops the leading slash, as the backslash is added below.
        if (!locate(state_locked(), host, drive, rest)) rest = absolute_host(host).substr(1);
    }
    for (char& c : rest)
        if (c == '/') c = '\\';
    return std::string(1, drive) + ":\\" + rest;
}

bool ensure_system(bool force) {
    std::lock_guard lock(g_mutex);
    // The first load may already have made the system, in which case the check below finds it and
    // there is nothing left to do without `force`.
    State& s = state_locked();
    std::string bootdir = s.folder[s.boot - 'A'];
    if (bootdir.empty()) return false;
    if (force || !is_dir(bootdir)) return detail::make_fresh_system(bootdir, s.boot, force);
    return true;
}

// Also drops the current drive and all current directories. The environment is read again on the
// next use, not here.
void reload_settings() {
    {
        std::lock_guard lock(g_mutex);
        g_state = State();
    }
    detail::forget_listings();
}

ListingCounts listing_counts() { return detail::listing_counts(); }

}  // namespace os2emu

using os2emu::detail::Resolved;

extern "C" {

APIRET DosSetDefaultDisk(ULONG disknum) {
    if (disknum < 1 || disknum > 26) return ERROR_INVALID_DRIVE;
    // '@' comes right before 'A' in ASCII, so disk 3 gives 'C'.
    char d = char('@' + disknum);
    std::lock_guard lock(os2emu::g_mutex);
    auto& s = os2emu::state_locked();
    if (!os2emu::drive_ok(s, d)) return ERROR_INVALID_DRIVE;
    s.cur_drive = d;
    return NO_ERROR;
}

APIRET DosQueryCurrentDisk(PULONG pdisknum, PULONG plogical) {
    if (!pdisknum || !plogical) return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(os2emu::g_mutex);
    auto& s = os2emu::state_locked();
    *pdisknum = ULONG(s.cur_drive - '@');
    // Bit 0 stands for A. With only C and Z present the map is 0x02000004, from bits 2 and 25.
    ULONG map = 0;
    for (int i = 0; i < 26; ++i)
        if (os2emu::drive_ok(s, char('A' + i))) map |= 1u << i;
    *plogical = map;
    return NO_ERROR;
}

APIRET DosSetCurrentDir(PCSZ pszDir) {
    if (!pszDir) return ERROR_INVALID_PARAMETER;
    Resolved r;
    // Resolved before the lock is taken, because resolve() locks g_mutex itself.
    APIRET rc = os2emu::detail::resolve(pszDir, r);
    // resolve() gives ERROR_FILE_NOT_FOUND for an empty path only, and for a directory call that
    // becomes "path not found".
    if (rc != NO_ERROR) return rc == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : rc;
    if (!r.is_dir()) return ERROR_PATH_NOT_FOUND;
    std::lock_guard lock(os2emu::g_mutex);
    // Sets the directory of the drive named in the path and leaves the current drive alone, so
    // "D:\X" given while on C changes only D.
    os2emu::state_locked().cur_dir[r.drive - 'A'] = r.comps;
    return NO_ERROR;
}

APIRET DosQueryCurrentDir(ULONG disknum, PBYTE pBuf, PULONG pcbBuf) {
    if (!pcbBuf) return ERROR_INVALID_PARAMETER;
    std::string text;
    {
        std::lock_guard lock(os2emu::g_mutex);
        auto& s = os2emu::state_locked();
        char d = disknum == 0 ? s.cur_drive : char('@' + disknum);
        // The number is checked as well as the letter, since a large disknum could wrap round to a
        // valid letter when cast to char.
        if (disknum > 26 || !os2emu::drive_ok(s, d)) return ERROR_INVALID_DRIVE;
        const auto& comps = s.cur_dir[d - 'A'];
        // The text has neither drive nor leading backslash, as in "OS2\DLL". The root gives an
        // empty string.
        for (size_t k = 0; k < comps.size(); ++k) text += (k ? "\\" : "") + comps[k];
    }
    // The needed size includes the NUL, 8 for "OS2\DLL". It is stored only on this path, so a
    // caller can ask with a null buffer and then call again.
    if (!pBuf || *pcbBuf < text.size() + 1) {
        *pcbBuf = ULONG(text.size() + 1);
        return ERROR_BUFFER_OVERFLOW;
    }
    std::memcpy(pBuf, text.c_str(), text.size() + 1);
    return NO_ERROR;
}

}  // extern "C"
