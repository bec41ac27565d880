/*
 * Packs pictures into a block of entries followed by a fixed trailer, and reads such a block back
 * from the end of a buffer. A reader holding only the tail of a file first asks section_size how
 * many bytes the section takes, then hands at least that many to parse. Both find the trailer by
 * its magic and hold the entry bytes to the same limit.
 */
#include "gpi_resfile.h"

#include <cstring>

namespace resfile {

namespace {
void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
uint32_t get32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
bool fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}
}  // namespace

std::vector<uint8_t> build(const std::vector<Entry>& entries) {
    std::vector<uint8_t> out;
    for (const Entry& e : entries) {
        put32(out, e.type);
        put32(out, e.id);
        put32(out, uint32_t(e.data.size()));
        out.insert(out.end(), e.data.begin(), e.data.end());
    }
    // Taken before the trailer is appended, because the stored length covers the entries alone.
    uint32_t bytes = uint32_t(out.size());
    out.insert(out.end(), kMagic, kMagic + sizeof kMagic);
    put32(out, uint32_t(entries.size()));
    put32(out, bytes);
    return out;
}

size_t section_size(const uint8_t* tail, size_t size) {
    if (size < kTrailer) return 0;
    const uint8_t* t = tail + size - kTrailer;
    if (std::memcmp(t, kMagic, sizeof kMagic) != 0) return 0;
    size_t bytes = get32(t + 12);
    if (bytes > kMaxSection) return 0;
    return bytes + kTrailer;
}

bool parse(const uint8_t* data, size_t size, std::vector<Entry>& result, std::string* error) {
    result.clear();
    // Entries gather in a local list, so a damaged section leaves the caller's result empty, never
    // half filled.
    std::vector<Entry> out;
    if (size < kTrailer || std::memcmp(data + size - kTrailer, kMagic, sizeof kMagic) != 0) return true;
    const uint8_t* t = data + size - kTrailer;
    uint32_t count = get32(t + 8), bytes = get32(t + 12);
    if (bytes > kMaxSection || bytes > size - kTrailer) return fail(error, "resource table longer than the file");
    const uint8_t* p = t - bytes;
    size_t left = bytes;
    // The count is not used to reserve memory; each entry must first prove that its 12-byte header
    // and its data fit in what is left.
    for (uint32_t i = 0; i < count; ++i) {
        if (left < 12) return fail(error, "resource " + std::to_string(i) + " cut short");
        Entry e;
        e.type = get32(p);
        e.id = get32(p + 4);
        uint32_t len = get32(p + 8);
        p += 12, left -= 12;
        if (len > left) return fail(error, "resource " + std::to_string(i) + " runs past the table");
        e.data.assign(p, p + len);
        p += len, left -= len;
        out.push_back(std::move(e));
    }
    if (left != 0) return fail(error, "resource table holds more than its entries");
    result = std::move(out);
    return true;
}

}  // namespace resfile
