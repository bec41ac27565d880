// Building an installer: stub + package header + one archive per package.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vlpack {

inline constexpr int max_packages = 20;
inline constexpr int header_fields = 14;
// The installer reads this much of the header looking for its end.
inline constexpr size_t max_header = 32384;
inline constexpr const char* header_marker = "VELTRA-HEADER";
inline constexpr const char* archive_marker = "VELTRA-ACE";

// Description keys of the header fields, in field order.
extern const char* const field_keys[header_fields];

struct Package {
    std::string name;
    std::string files;  // OS/2 path, already relative to the description's folder
    int method = 3;
    bool solid = false;
    int dict_bits = 20;
    int line = 0;  // of the section header
};

// A picture the installer program carries as its own resource: a bitmap
// (GpiLoadBitmap, the toolkit's bitmaps) or an icon (WinLoadPointer).
struct Resource {
    bool icon = false;
    unsigned long id = 0;  // 1 to 65535
    std::string file;      // PNG or BMP; OS/2 path relative as package files
    int line = 0;
};

struct Description {
    std::string file;  // as named
    std::string fields[header_fields];
    std::vector<Package> packages;
    std::vector<Resource> resources;
};

// Reads a description; the error names the file and line.
std::string parse_description(const std::string& path, Description& out);
// Same from text; `dir` is the folder relative paths start from.
std::string parse_description_text(const std::string& text, const std::string& file, const std::string& dir,
                                   Description& out);

struct Built {
    std::vector<uint8_t> bytes;
    struct Info {
        size_t entries;
        size_t size;
    };
    std::vector<Info> packages;
};

// Builds the installer image. `note` (may be empty) hears about each package.
std::string build(const Description& d, const std::vector<uint8_t>& stub, Built& out,
                  const std::function<void(const std::string&)>& note = {});

// Offset of the first occurrence of `text` in `data` from `from` on, or -1.
long long find_text(const std::vector<uint8_t>& data, const std::string& text, size_t from = 0);

}  // namespace vlpack
