// Case-blind lookups in host directories. A name that is not found as
// written needs the directory's listing, and listing a directory for every
// new file of an extraction costs a scan of everything made before it. So
// the process keeps the listings it has read, each with the directory's
// identity and its modification and change times as they were when it was
// read. Any change to the entries moves those times on (a time that has
// been looked at is never handed out again), so a listing is used only while
// they stand still. The process's own creates, renames and removes go into
// its listing at once, together with the times they leave behind, so
// filling a directory does not make it be read again for each new entry.
// Names that exist as written never get here: the host is asked for them
// first.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>

#include "emu_internal.h"

namespace os2emu::detail {
namespace {

// Enough for every directory an installation touches; the least recently
// used listing goes first beyond it.
constexpr size_t kMaxListings = 256;

// The same folding as strcasecmp, byte by byte.
std::string fold(const std::string& name) {
    std::string f = name;
    for (char& c : f) c = char(std::tolower(static_cast<unsigned char>(c)));
    return f;
}

bool same_time(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

struct Listing {
    dev_t dev = 0;
    ino_t ino = 0;
    struct timespec mtime {}, ctime {};
    unsigned long long used = 0;
    // Folded name -> the names spelled so; std::set keeps strcmp order.
    std::unordered_map<std::string, std::set<std::string>> names;

    bool current(const struct ::stat& st) const {
        return st.st_dev == dev && st.st_ino == ino && same_time(st.st_mtim, mtime) && same_time(st.st_ctim, ctime);
    }
    void stamp(const struct ::stat& st) {
        dev = st.st_dev;
        ino = st.st_ino;
        mtime = st.st_mtim;
        ctime = st.st_ctim;
    }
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
unsigned long long g_tick = 0;
size_t g_reads = 0;
std::unordered_map<std::string, Listing> g_listings;

// Reads `dir` into `out`; false when it cannot be read. The times are taken
// before the entries, so a change made while they are read shows next time.
bool read_listing(const std::string& dir, Listing& out) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    ++g_reads;
    struct ::stat st;
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return false;
    }
    out.stamp(st);
    ::DIR* d = ::fdopendir(fd);
    if (!d) {
        ::close(fd);
        return false;
    }
    while (struct ::dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        out.add(e->d_name);
    }
    ::closedir(d);
    return true;
}

void make_room() {
    if (g_listings.size() < kMaxListings) return;
    auto oldest = g_listings.begin();
    for (auto it = g_listings.begin(); it != g_listings.end(); ++it)
        if (it->second.used < oldest->second.used) oldest = it;
    g_listings.erase(oldest);
}

// `host` as its directory and last name; false for the root.
bool split(const std::string& host, std::string& dir, std::string& name) {
    size_t slash = host.rfind('/');
    if (slash == std::string::npos || slash + 1 >= host.size()) return false;
    dir = slash == 0 ? "/" : host.substr(0, slash);
    name = host.substr(slash + 1);
    return true;
}

}  // namespace

std::string find_entry(const std::string& dir, const struct ::stat& dir_st, const std::string& name) {
    std::lock_guard lock(g_mutex);
    auto it = g_listings.find(dir);
    if (it == g_listings.end() || !it->second.current(dir_st)) {
        if (it != g_listings.end()) g_listings.erase(it);
        Listing fresh;
        if (!read_listing(dir, fresh)) return {};
        make_room();
        it = g_listings.emplace(dir, std::move(fresh)).first;
    }
    it->second.used = ++g_tick;
    return it->second.find(name);
}

DirChange::DirChange(const Resolved& r) {
    if (!split(r.host, dir_, name_)) return;
    {
        std::lock_guard lock(g_mutex);
        if (!g_listings.count(dir_)) return;  // nothing kept to keep right
    }
    if (r.has_parent_st) {
        before_ = r.parent_st;
        known_ = true;
    } else {
        known_ = ::stat(dir_.c_str(), &before_) == 0;
    }
}

void DirChange::done(bool added) {
    // Without the times from before, the change simply outdates the listing.
    if (!known_) return;
    std::lock_guard lock(g_mutex);
    auto it = g_listings.find(dir_);
    // Only a listing that was right just before the change may take it.
    if (it == g_listings.end() || !it->second.current(before_)) return;
    struct ::stat after;
    if (::stat(dir_.c_str(), &after) != 0 || after.st_dev != before_.st_dev || after.st_ino != before_.st_ino) {
        g_listings.erase(it);
        return;
    }
    if (added)
        it->second.add(name_);
    else
        it->second.drop(name_);
    it->second.stamp(after);
}

void forget_listings() {
    std::lock_guard lock(g_mutex);
    g_listings.clear();
}

os2emu::ListingCounts listing_counts() {
    std::lock_guard lock(g_mutex);
    return {g_listings.size(), g_reads};
}

}  // namespace os2emu::detail
