// Reading archives back with the installer's own extractor.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace acetest {

using Bytes = std::vector<uint8_t>;

struct Extracted {
    std::string name;
    uint32_t attr = 0;
    Bytes data;
    bool crc_ok = false;
};

struct Result {
    bool opened = false;
    std::vector<Extracted> entries;
    std::string main_comment;
    bool has_main_comment = false;
    std::vector<std::string> errors;
};

// Extracts every entry into memory.
Result extract(const Bytes& archive);

// One compressed stream as the entry of an archive.
struct Stream {
    Bytes packed;
    Bytes original;
};
// An archive of compressed entries as they are, none stored.
Bytes wrap(const std::vector<Stream>& entries, bool solid, int dict_bits = 20);

// Opens `archive` and starts its first entry, so that a test can drive the
// decoder's own routines on that entry's data; end with close_entry().
bool open_first_entry(const Bytes& archive);
void close_entry();

}  // namespace acetest
