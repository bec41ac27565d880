// The resources an executable carries behind everything else in its file:
// pictures by type and number, found from the file's end so that the package
// reader, which searches from the start, never sees them. Layout:
//   entry*   : u32 type, u32 id, u32 length, length bytes (PNG or BMP)
//   trailer  : "VLRSRC01", u32 entry count, u32 bytes of all entries
// All numbers little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace resfile {

enum Type : uint32_t { Bitmap = 1, Icon = 2 };

struct Entry {
    uint32_t type = Bitmap;
    uint32_t id = 0;
    std::vector<uint8_t> data;
};

inline constexpr char kMagic[8] = {'V', 'L', 'R', 'S', 'R', 'C', '0', '1'};
inline constexpr size_t kTrailer = 16;
// More than any installer's pictures need; keeps a damaged trailer from
// making the program read its whole file.
inline constexpr size_t kMaxSection = size_t(64) << 20;

// The bytes to append to a file.
std::vector<uint8_t> build(const std::vector<Entry>& entries);
// Size of the section (entries and trailer) that ends `tail`, from its
// trailer alone; 0 when `tail` does not end in one.
size_t section_size(const uint8_t* tail, size_t size);
// Reads the section at the end of `data` (the file or its last part). No
// trailer gives true and no entries; a damaged section gives false and why.
bool parse(const uint8_t* data, size_t size, std::vector<Entry>& out, std::string* error = nullptr);

}  // namespace resfile
