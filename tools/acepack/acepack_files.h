// Adding files and folders from the (emulated) file system to an archive.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "acepack.h"

namespace acepack {

// A path as a tool's user typed it: absolute host paths ("/tmp/x") become the
// OS/2 path of the same place; anything else is already an OS/2 path.
std::string os2_arg(const std::string& arg);

struct TreeItem {
    std::string path;  // OS/2 path to read
    std::string name;  // stored name, '\' between components
    bool directory;
    uint64_t size;
    uint32_t ftime;
    uint32_t attr;
};

// Lists `path` (a file, or a folder with everything below it, folders before
// their contents, names sorted) into `out`. The stored names are `path`
// relative to `base`; with an empty base, relative to the parent of `path`.
// `path` is taken relative to `base` when it is relative and base is given.
// A name "." (path equal to base) stands for the folder's contents alone.
// Returns an error text naming the place, empty on success.
std::string list_tree(const std::string& path, const std::string& base, std::vector<TreeItem>& out);

// Adds the listed items, reading each file. Error text names the file.
std::string add_items(ArchiveWriter& w, const std::vector<TreeItem>& items);

// Writes `bytes` to a ".part" file beside `path` and renames it over `path`, so
// that a failure never leaves a half-written file. Returns an error text naming
// the file, empty on success.
std::string write_whole_file(const std::string& path, const std::vector<uint8_t>& bytes, int mode);

}  // namespace acepack
