// vlace a: creates an archive from files and folders.
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "acepack.h"
#include "acepack_files.h"
#include "os2crt.h"
#include "os2emu.h"
#include "vlace.h"

namespace vlace {

namespace {

const char* add_usage =
    "usage: vlace a [-m0..-m5] [-s] [-d N] [-c TEXT] [-C DIR] ARCHIVE PATH...\n"
    "Creates ARCHIVE (replacing one that exists) from the files and folders\n"
    "named, folders with everything below them. Stored names are relative to\n"
    "each named path's parent, or with -C to DIR (PATHs are then taken\n"
    "relative to DIR; '.' adds DIR's contents).\n"
    "  -m0 ... -m5  store ... best compression (default -m3)\n"
    "  -s           solid: each file may refer to the ones before it\n"
    "  -d N         dictionary of 2^N bytes, N = 10 ... 20 (default 20)\n"
    "  -c TEXT      archive comment\n";

// Returns the status for wrong usage, so that callers can return the result directly.
int usage_error(const std::string& what) {
    std::fprintf(stderr, "vlace a: %s\n%s", what.c_str(), add_usage);
    return 2;
}

// Draws a progress bar on stderr; update takes the bytes done so far, not an increment.
class Progress {
public:
    // Stays silent when stderr is not a terminal. The check of `total` also keeps update from
    // dividing by zero.
    explicit Progress(uint64_t total) : total_(total), on_(isatty(fileno(stderr)) && total > 0) {}
    void update(uint64_t done) {
        if (!on_) return;
        // With 300 of 1200 bytes done this is 25, and 10 of the 40 places get a '#'.
        int pct = int(done * 100 / total_);
        // Redraws only when the whole percentage changes. shown_ starts at -1 so that 0% is drawn
        // too.
        if (pct == shown_) return;
        shown_ = pct;
        char bar[41];
        int fill = pct * 40 / 100;
        for (int i = 0; i < 40; ++i) bar[i] = i < fill ? '#' : '.';
        bar[40] = 0;
        // The carriage return writes over the previous bar, so no newline is sent until finish.
        std::fprintf(stderr, "\r[%s] %3d%%", bar, pct);
        std::fflush(stderr);
    }
    // Ends the line only if a bar was drawn.
    void finish() {
        if (on_ && shown_ >= 0) std::fprintf(stderr, "\n");
    }

private:
    uint64_t total_;
    bool on_;
    int shown_ = -1;
};

// Empty when the path has no host equivalent.
std::string host_of(const std::string& os2) {
    std::string h;
    return os2emu::host_path(os2.c_str(), h) == 0 ? h : std::string();
}


}  // namespace

int cmd_add(int argc, char** argv) {
    acepack::ArchiveOptions opt;
    std::string base, archive;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Options end at the archive name: whatever follows is a path, even with a leading '-'. A
        // lone "-" counts as a name too.
        if (!archive.empty() || a.size() < 2 || a[0] != '-') {
            if (archive.empty())
                archive = acepack::os2_arg(a);
            else
                paths.push_back(acepack::os2_arg(a));
            continue;
        }
        if (a.size() == 3 && a[1] == 'm' && a[2] >= '0' && a[2] <= '5') {
            opt.level = a[2] - '0';
        } else if (a == "-s") {
            opt.solid = true;
        } else if (a == "-d" || a == "-c" || a == "-C") {
            if (i + 1 >= argc) return usage_error(a + " needs a value");
            std::string v = argv[++i];
            if (a == "-c") {
                opt.comment = v;
            } else if (a == "-C") {
                base = acepack::os2_arg(v);
            } else {
                char* end = nullptr;
                long n = std::strtol(v.c_str(), &end, 10);
                // `*end` must be the closing zero, so "15k" is refused rather than read as 15. A
                // number too large for long comes back as the type's limit and fails the range
                // check.
                if (v.empty() || *end || n < acepack::min_dict_bits || n > acepack::max_dict_bits)
                    return usage_error("-d takes 10 to 20, not '" + v + "'");
                opt.dict_bits = int(n);
            }
        } else {
            return usage_error("unknown option '" + a + "'");
        }
    }
    if (archive.empty()) return usage_error("no archive named");
    if (paths.empty()) return usage_error("nothing to add");

    std::vector<acepack::TreeItem> items;
    // All paths are listed before anything is written, so a missing one leaves an existing archive
    // as it was.
    for (const std::string& p : paths) {
        std::string err = acepack::list_tree(p, base, items);
        if (!err.empty()) {
            std::fprintf(stderr, "vlace a: %s\n", err.c_str());
            return 1;
        }
    }
    // An old archive of the same name is not packed into the new one.
    const std::string self = host_of(archive);
    std::vector<acepack::TreeItem> kept;
    std::set<std::string> names;
    uint64_t total = 0;
    for (acepack::TreeItem& it : items) {
        // Both sides are compared as host paths. When the archive has none, nothing is skipped.
        if (!self.empty() && host_of(it.path) == self) continue;
        std::string key = it.name;
        // OS/2 file names ignore case, so "readme" and "README" would land on the same file when
        // extracted.
        for (char& c : key) c = char(std::toupper(static_cast<unsigned char>(c)));
        if (!names.insert(key).second) {
            // Two named paths may share a folder, which is then stored once; a second file of the
            // same name stops the command.
            if (it.directory) continue;
            std::fprintf(stderr, "vlace a: %s: the name \"%s\" is already taken by another path\n", it.path.c_str(),
                         it.name.c_str());
            return 1;
        }
        // Summed for the kept items alone, so that the bar can reach 100%.
        total += it.size;
        kept.push_back(std::move(it));
    }

    Progress bar(total);
    // Holds a reference to `bar`, which must therefore live until the writer is done.
    opt.progress = [&](uint64_t done) { bar.update(done); };
    opt.time_cr = acepack::now_packed();
    acepack::ArchiveWriter w;
    std::string err = w.begin(opt);
    if (err.empty()) err = acepack::add_items(w, kept);
    // Called after a failure too, so that the error message starts on its own line.
    bar.finish();
    // The archive is built in memory and written only when complete, so a failure while adding
    // files leaves the old archive in place.
    if (err.empty()) err = acepack::write_whole_file(archive, w.bytes(), 0644);
    if (!err.empty()) {
        std::fprintf(stderr, "vlace a: %s\n", err.c_str());
        return 1;
    }
    std::printf("%s: %zu entries, %llu bytes packed into %zu\n", archive.c_str(), w.entries(),
                static_cast<unsigned long long>(total), w.bytes().size());
    return 0;
}

}  // namespace vlace
