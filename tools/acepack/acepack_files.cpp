/*
 * Turns paths of the emulated OS/2 file system into a list of items, feeds those items to an
 * archive writer and puts finished bytes on disk. list_tree settles the stored name of its
 * starting path and hands over to the recursive walk, which appends a folder before its contents.
 * add_items later opens the listed paths again and reads one file at a time whole into memory.
 * Errors travel as text: an empty string means success, and the first failure ends the work and
 * goes back to the caller.
 */
#include "acepack_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "os2.h"
#include "os2crt.h"
#include "os2emu.h"

namespace acepack {

namespace {

bool is_sep(char c) { return c == '\\' || c == '/'; }

// An empty or "." side drops out. No backslash is put after a bare drive: "C:" and "a" give "C:a",
// because "C:\a" would mean the root instead of the drive's current folder.
std::string join(const std::string& a, const std::string& b) {
    if (b.empty() || b == ".") return a;
    if (a.empty() || a == ".") return b;
    if (is_sep(a.back()) || (a.size() == 2 && a[1] == ':')) return a + b;
    return a + "\\" + b;
}

// A drive prefix counts as absolute even with no separator after it, so "C:x" is not joined to a
// base.
bool is_absolute(const std::string& p) { return (!p.empty() && is_sep(p[0])) || (p.size() >= 2 && p[1] == ':'); }

// The path's components, '.' dropped; false when ".." would leave the start.
bool components(const std::string& p, std::vector<std::string>& out) {
    // The drive is skipped and never becomes a component: "C:\a" yields just "a".
    size_t i = (p.size() >= 2 && p[1] == ':') ? 2 : 0;
    while (i <= p.size()) {
        size_t j = i;
        while (j < p.size() && !is_sep(p[j])) ++j;
        std::string c = p.substr(i, j - i);
        if (c == "..") {
            // "a\..\b" leaves "b", while "..\a" fails at its first component.
            if (out.empty()) return false;
            out.pop_back();
        } else if (!c.empty() && c != ".") {
            out.push_back(c);
        }
        i = j + 1;
    }
    return true;
}

std::string describe_errno() { return std::strerror(errno); }

std::string info(const std::string& path, FILESTATUS3& fs) {
    APIRET rc = DosQueryPathInfo(path.c_str(), FIL_STANDARD, &fs, sizeof fs);
    if (rc == 0) return {};
    if (rc == ERROR_FILE_NOT_FOUND || rc == ERROR_PATH_NOT_FOUND) return path + ": no such file or folder";
    return path + ": cannot be read (error " + std::to_string(rc) + ")";
}

// The date fills the high half and the time the low half, so later times compare greater: date
// 0x2A21 and time 0x6000 give 0x2A216000.
uint32_t packed_time(const FILESTATUS3& fs) {
    uint16_t d, t;
    std::memcpy(&d, &fs.fdateLastWrite, 2);
    std::memcpy(&t, &fs.ftimeLastWrite, 2);
    return uint32_t(d) << 16 | t;
}

// `path` is where to read and `name` what to store. An empty name for a folder adds no item for
// it, and its children start at the top level. On an error `out` keeps what was appended so far.
std::string walk(const std::string& path, std::string name, std::vector<TreeItem>& out, int depth) {
    FILESTATUS3 fs{};
    std::string err = info(path, fs);
    if (!err.empty()) return err;
    const bool dir = fs.attrFile & FILE_DIRECTORY;
    // A file given as the folder to take the contents of stands for itself.
    if (!dir && name.empty()) {
        std::vector<std::string> comps;
        components(path, comps);
        if (!comps.empty()) name = comps.back();
    }
    if (!name.empty()) {
        std::string bad = check_name(name);
        if (!bad.empty()) return path + ": cannot be stored: " + bad;
        TreeItem it{path, name, dir, dir ? 0 : uint64_t(fs.cbFile), packed_time(fs),
                    dir ? uint32_t(FILE_DIRECTORY) : uint32_t(fs.attrFile & (FILE_READONLY | FILE_ARCHIVED))};
        if (!dir) {
            // The size from FILESTATUS3 stays as the fallback when stat fails.
            struct ::stat st {};
            if (crt::stat(path.c_str(), &st) == 0) it.size = uint64_t(st.st_size);
        }
        out.push_back(it);
    }
    if (!dir) return {};
    // Bounds the recursion: the starting path has depth 0, so a folder at depth 65 is refused.
    if (depth > 64) return path + ": folders nested too deep";
    crt::DIR* d = crt::opendir(path.c_str());
    if (!d) return path + ": cannot list the folder: " + describe_errno();
    // The names are collected and the folder closed before descending, so nested folders don't
    // each hold a handle open.
    std::vector<std::string> names;
    while (crt::dirent* e = crt::readdir(d)) {
        if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) names.emplace_back(e->d_name);
    }
    crt::closedir(d);
    // Makes the archive's order independent of the order readdir gives. The comparison is by
    // bytes, so "B" comes before "a".
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) {
        err = walk(join(path, n), name.empty() ? n : name + "\\" + n, out, depth + 1);
        if (!err.empty()) return err;
    }
    return {};
}

}  // namespace

std::string os2_arg(const std::string& arg) {
    if (!arg.empty() && arg[0] == '/') return os2emu::os2_path(arg);
    return arg;
}

std::string list_tree(const std::string& path, const std::string& base, std::vector<TreeItem>& out) {
    std::string full = (!base.empty() && !is_absolute(path)) ? join(base, path) : path;
    std::vector<std::string> comps;
    // Checked on the path as given, before the base is joined, so the base cannot make up for a
    // leading "..".
    if (!components(path, comps)) return path + ": climbs above its start";
    std::string name;
    if (!base.empty() && !is_absolute(path)) {
        // With base "C:\src", the path "lib\x" is read from "C:\src\lib\x" and stored as "lib\x";
        // without a base it is stored as "x". No item is made for "lib" itself.
        for (const std::string& c : comps) name = name.empty() ? c : name + "\\" + c;
    } else {
        if (comps.empty()) {
            // A folder given as "." or a drive root: its contents at the top.
        } else {
            name = comps.back();
        }
    }
    return walk(full, name, out, 0);
}

std::string add_items(ArchiveWriter& w, const std::vector<TreeItem>& items) {
    std::vector<uint8_t> data;
    for (const TreeItem& it : items) {
        std::string err;
        if (it.directory) {
            err = w.add_directory(it.name, it.ftime, it.attr);
        } else {
            FILE* f = crt::fopen(it.path.c_str(), "rb");
            if (!f) return it.path + ": cannot be opened: " + describe_errno();
            data.clear();
            uint8_t buf[65536];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
                data.insert(data.end(), buf, buf + n);
                // Stops at most one buffer past the limit, so a huge file does not fill memory;
                // add_file then gets a size above max_entry_size.
                if (data.size() > max_entry_size) break;
            }
            // Must be asked before fclose, which ends the stream.
            bool bad = std::ferror(f);
            std::fclose(f);
            if (bad) return it.path + ": read error";
            err = w.add_file(it.name, it.ftime, it.attr, data.data(), data.size());
        }
        if (!err.empty()) return it.path + ": " + err;
    }
    return {};
}

std::string write_whole_file(const std::string& path, const std::vector<uint8_t>& bytes, int mode) {
    std::string tmp = path + ".part";
    int fd = crt::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
    if (fd < 0) return tmp + ": cannot be created: " + std::strerror(errno);
    size_t done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than offered, so the loop goes on from `done`.
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            // The text is built first because close and remove may change errno.
            std::string err = tmp + ": write error: " + std::strerror(errno);
            ::close(fd);
            crt::remove(tmp.c_str());
            return err;
        }
        done += size_t(n);
    }
    // A delayed write failure can surface only here, so close is checked like a write.
    if (::close(fd) != 0) {
        crt::remove(tmp.c_str());
        return tmp + ": write error";
    }
    // The old file goes only once the new bytes are written and closed, so the errors above leave
    // it untouched.
    crt::remove(path.c_str());
    if (crt::rename(tmp.c_str(), path.c_str()) != 0) {
        std::string err = path + ": cannot be written: " + std::strerror(errno);
        crt::remove(tmp.c_str());
        return err;
    }
    return {};
}

}  // namespace acepack
