// Case-blind lookups in host directories. A name that is not found as
// written needs the directory's listing; listing a directory for every new
// file of an extraction costs a scan of everything made before it. So the
// process keeps the listings it has read, each under an inotify watch, and
// applies every change the kernel reports before it answers from one: its
// own creates, renames and removes as well as those of anybody else. A
// listing is never trusted past the point where the watch could have missed
// something (queue overflow, the directory moved or removed, another inode at
// the same path, a forked child); it is then read again.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "emu_internal.h"

namespace os2emu::detail {
namespace {

// Enough for every directory an installation touches; the least recently
// used listing goes first beyond it.
constexpr size_t kMaxListings = 256;
constexpr uint32_t kWatchMask =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// The same folding as strcasecmp, byte by byte.
std::string fold(const std::string& name) {
    std::string f = name;
    for (char& c : f) c = char(std::tolower(static_cast<unsigned char>(c)));
    return f;
}

struct Listing {
    dev_t dev = 0;
    ino_t ino = 0;
    int wd = -1;
    unsigned long long used = 0;
    // Folded name -> the names spelled so; std::set keeps strcmp order.
    std::unordered_map<std::string, std::set<std::string>> names;

    void add(const std::string& n) { names[fold(n)].insert(n); }
    void drop(const std::string& n) {
        auto it = names.find(fold(n));
        if (it == names.end()) return;
        it->second.erase(n);
        if (it->second.empty()) names.erase(it);
    }
    std::string find(const std::string& n) const {
        auto it = names.find(fold(n));
        if (it == names.end()) return {};
        return it->second.count(n) ? n : *it->second.begin();
    }
};

std::mutex g_mutex;
int g_fd = -1;
bool g_unavailable = false;  // no inotify here: every lookup lists afresh
bool g_forked = false;
unsigned long long g_tick = 0;
std::unordered_map<std::string, Listing> g_listings;
std::unordered_map<int, std::vector<std::string>> g_by_wd;  // one inode may sit under several paths

void on_fork_child() { g_forked = true; }

void unlink_key(int wd, const std::string& dir) {
    auto it = g_by_wd.find(wd);
    if (it == g_by_wd.end()) return;
    auto& keys = it->second;
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == dir) {
            keys.erase(keys.begin() + long(i));
            break;
        }
    if (keys.empty()) {
        g_by_wd.erase(it);
        if (g_fd >= 0) ::inotify_rm_watch(g_fd, wd);
    }
}

void forget(const std::string& dir) {
    auto it = g_listings.find(dir);
    if (it == g_listings.end()) return;
    int wd = it->second.wd;
    g_listings.erase(it);
    unlink_key(wd, dir);
}

void forget_all_locked() {
    // A forked child shares the parent's inotify instance: closing its copy
    // of the descriptor leaves the parent's watches and events alone.
    if (g_fd >= 0) ::close(g_fd);
    g_fd = -1;
    g_listings.clear();
    g_by_wd.clear();
}

void forget_wd(int wd) {
    auto it = g_by_wd.find(wd);
    if (it == g_by_wd.end()) return;
    for (auto& dir : it->second) g_listings.erase(dir);
    g_by_wd.erase(it);
}

// Applies every event queued so far; false when the listings cannot be
// trusted any more and have all been dropped.
bool drain() {
    alignas(struct inotify_event) char buf[16384];
    while (true) {
        ssize_t n = ::read(g_fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return true;
        if (n <= 0) {
            forget_all_locked();
            return false;
        }
        // Room left for another event means the queue was empty when read.
        const bool all = size_t(n) + sizeof(struct inotify_event) + NAME_MAX + 1 <= sizeof buf;
        for (char* p = buf; p < buf + n;) {
            auto* e = reinterpret_cast<struct inotify_event*>(p);
            p += sizeof(struct inotify_event) + e->len;
            if (e->mask & IN_Q_OVERFLOW) {
                forget_all_locked();
                return false;
            }
            if (e->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) {
                bool watched = g_by_wd.count(e->wd) != 0;
                forget_wd(e->wd);
                if (watched && !(e->mask & IN_IGNORED)) ::inotify_rm_watch(g_fd, e->wd);
                continue;
            }
            auto it = g_by_wd.find(e->wd);
            if (it == g_by_wd.end() || e->len == 0) continue;
            std::string name = e->name;
            for (auto& dir : it->second) {
                auto l = g_listings.find(dir);
                if (l == g_listings.end()) continue;
                if (e->mask & (IN_CREATE | IN_MOVED_TO))
                    l->second.add(name);
                else if (e->mask & (IN_DELETE | IN_MOVED_FROM))
                    l->second.drop(name);
            }
        }
        if (all) return true;
    }
}

bool open_instance() {
    if (g_fd >= 0) return true;
    if (g_unavailable) return false;
    g_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (g_fd < 0) {
        // Out of instances is a passing state of a busy machine; a system
        // without inotify is not.
        if (errno == ENOSYS || errno == EINVAL) g_unavailable = true;
        return false;
    }
    static std::once_flag registered;
    std::call_once(registered, [] { ::pthread_atfork(nullptr, nullptr, on_fork_child); });
    return true;
}

// Reads the directory open on `fd` into `out`.
void read_names(int fd, Listing& out) {
    ::DIR* d = ::fdopendir(fd);
    if (!d) {
        ::close(fd);
        return;
    }
    while (struct ::dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        out.add(e->d_name);
    }
    ::closedir(d);
}

// The listing of `dir` (whose inode is `st`), read now and kept under a
// watch when one can be had (else in `scratch`); nullptr when the directory
// cannot be read.
Listing* load(const std::string& dir, const struct ::stat& st, Listing& scratch) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct ::stat fst;
    // When the path has changed since it was looked at, what it holds now
    // is listed this once and not kept.
    const bool same = ::fstat(fd, &fst) == 0 && fst.st_dev == st.st_dev && fst.st_ino == st.st_ino;
    int wd = -1;
    if (same && open_instance()) {
        // Watching through the descriptor pins the watch to the inode just
        // opened, whatever the path means by now.
        char self[64];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
        wd = ::inotify_add_watch(g_fd, self, kWatchMask);
    }
    Listing* l = &scratch;
    if (wd >= 0) {
        if (g_listings.size() >= kMaxListings) {
            auto oldest = g_listings.begin();
            for (auto it = g_listings.begin(); it != g_listings.end(); ++it)
                if (it->second.used < oldest->second.used) oldest = it;
            forget(oldest->first);
        }
        l = &g_listings[dir];
        l->wd = wd;
        g_by_wd[wd].push_back(dir);
    }
    l->dev = st.st_dev;
    l->ino = st.st_ino;
    // Read after the watch is in place: whatever changes meanwhile is both
    // in the events and perhaps in the listing, and applying it twice is
    // harmless.
    read_names(fd, *l);
    return l;
}

}  // namespace

std::string find_entry(const std::string& dir, const struct ::stat& dir_st, const std::string& name) {
    std::lock_guard lock(g_mutex);
    if (g_forked) {
        g_forked = false;
        forget_all_locked();
    }
    if (g_fd >= 0) drain();
    auto it = g_listings.find(dir);
    if (it != g_listings.end() && (it->second.dev != dir_st.st_dev || it->second.ino != dir_st.st_ino)) {
        forget(dir);
        it = g_listings.end();
    }
    Listing scratch;
    Listing* l = it != g_listings.end() ? &it->second : load(dir, dir_st, scratch);
    if (!l) return {};
    l->used = ++g_tick;
    return l->find(name);
}

void forget_listings() {
    std::lock_guard lock(g_mutex);
    forget_all_locked();
    g_forked = false;
}

size_t kept_listings() {
    std::lock_guard lock(g_mutex);
    return g_listings.size();
}

}  // namespace os2emu::detail
