// ACE 1.x archive writer: the LZ77 + Huffman method of TECH.TYPE 1, stored
// entries, solid archives, main comments and the archive headers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace acepack {

inline constexpr int max_level = 5;
inline constexpr int default_level = 3;
inline constexpr int min_dict_bits = 10;
inline constexpr int max_dict_bits = 20;
// Longest stored name: a path the extractor still holds with room to spare.
inline constexpr size_t max_name = 259;
// Longest archive comment: the decoded text must fit the header record.
inline constexpr size_t max_comment = 1900;
// Entries and archives stay below 2 GiB: the extractor keeps sizes as signed 32-bit.
inline constexpr uint64_t max_entry_size = 0x7FFFFFFFu;

// CRC-32 register as the archive keeps it: starts at 0xFFFFFFFF, never inverted.
uint32_t crc_update(uint32_t crc, const uint8_t* data, size_t size);

// Compresses the entries of one stream. A solid encoder keeps its dictionary
// (and the match finder's tables) from one entry to the next; tables and the
// distance history start afresh with every entry, as the decoder expects.
class Encoder {
public:
    Encoder(int level, int dict_bits, bool solid);
    ~Encoder();
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    // Compressed form of `data`; the bytes also join the dictionary.
    // `progress` (may be empty) is told how many bytes of `data` are done.
    std::vector<uint8_t> compress(const uint8_t* data, size_t size,
                                  const std::function<void(size_t)>& progress = {});
    // Forgets the dictionary (a non-solid encoder does this before every entry).
    void reset();

private:
    struct State;
    std::unique_ptr<State> s_;
};

// The compressed form of a comment (at most 32767 bytes of text).
std::vector<uint8_t> compress_comment(std::string_view text);

// Packed date and time as FTIME holds it (local time).
uint32_t pack_time(int year, int month, int day, int hour, int minute, int second);
// The current local time, packed.
uint32_t now_packed();

struct ArchiveOptions {
    int level = default_level;        // 0 store ... 5 best
    int dict_bits = max_dict_bits;    // 10 ... 20
    bool solid = false;
    std::string comment;              // archive comment, may be empty
    uint32_t time_cr = 0;             // creation time, packed
    // Told the number of input bytes finished so far across the archive.
    std::function<void(uint64_t)> progress;
};

// Empty when `name` can be stored; else what is wrong with it.
std::string check_name(std::string_view name);

// Builds one archive in memory.
class ArchiveWriter {
public:
    ArchiveWriter();
    ~ArchiveWriter();
    // Writes the main header. Returns an error text, empty on success.
    std::string begin(const ArchiveOptions& options);
    // `name` uses '\' between components. Each returns an error text, empty on success.
    std::string add_directory(std::string_view name, uint32_t ftime, uint32_t attr);
    std::string add_file(std::string_view name, uint32_t ftime, uint32_t attr,
                         const uint8_t* data, size_t size);

    const std::vector<uint8_t>& bytes() const { return out_; }
    size_t entries() const { return entries_; }

private:
    std::string add_entry(std::string_view name, uint32_t ftime, uint32_t attr,
                          const uint8_t* data, size_t size, bool directory);
    ArchiveOptions opt_;
    std::unique_ptr<Encoder> enc_;
    std::vector<uint8_t> out_;
    size_t entries_ = 0;
    uint64_t done_ = 0;
};

}  // namespace acepack
