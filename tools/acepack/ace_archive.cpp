/*
 * Builds an archive in memory as a main header followed by one block per entry, each with its data
 * behind it. begin() must succeed first: it sets the options, encoder and counters and writes the
 * header, and add_entry() refuses to work while the output is empty. Both report failure as a text
 * and success as an empty string, and add_entry() appends nothing to the output until its checks
 * have passed. Solid archives carry the encoder's history from one file to the next, so the order
 * of the calls matters there.
 */
#include <algorithm>
#include <cstring>
#include <ctime>

#include "ace_block.h"
#include "acepack.h"

namespace acepack {

namespace {

struct CrcTable {
    uint32_t t[256];
    // Each entry is the CRC of one byte value, worked out bit by bit with the reflected
    // polynomial, so that crc_update can take a whole byte per step.
    CrcTable() {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i;
            for (int k = 0; k < 8; ++k) r = (r >> 1) ^ ((r & 1) ? 0xEDB88320u : 0);
            t[i] = r;
        }
    }
};
const CrcTable crc_table;

// Low byte first, so 0x1234 becomes 34 12. Higher bits are dropped silently, so callers must keep
// values within 16 bits or mask them.
void put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

constexpr uint16_t flag_addsize = 0x0001;
constexpr uint16_t flag_comment = 0x0002;
constexpr uint16_t flag_solid = 0x8000;
// The extractor decodes only this much of a header into its record.
constexpr size_t max_header = 2040;

// A block: HEAD_CRC and HEAD_SIZE in front of `body`.
void put_block(std::vector<uint8_t>& out, const std::vector<uint8_t>& body) {
    // The checksum covers the body only, not the two fields in front of it, and just its low half
    // is stored.
    uint32_t crc = crc_update(0xFFFFFFFFu, body.data(), body.size());
    put16(out, crc & 0xFFFF);
    put16(out, uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
}

}  // namespace

// Takes and returns the raw register, with no inversion at the end. Start with 0xFFFFFFFF; passing
// a result back in continues over further data.
uint32_t crc_update(uint32_t crc, const uint8_t* data, size_t size) {
    for (size_t i = 0; i < size; ++i) crc = crc_table.t[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

// Packs a date and time in DOS form, with two-second steps. 2000-01-02 03:04:06 gives date 0x2822
// and time 0x1883, together 0x28221883. Only the year is clamped, to what its seven bits hold; the
// other fields are masked.
uint32_t pack_time(int year, int month, int day, int hour, int minute, int second) {
    year = std::clamp(year, 1980, 2107);
    uint32_t date = uint32_t(year - 1980) << 9 | uint32_t(month & 15) << 5 | uint32_t(day & 31);
    uint32_t time = uint32_t(hour & 31) << 11 | uint32_t(minute & 63) << 5 | uint32_t((second / 2) & 31);
    return date << 16 | time;
}

uint32_t now_packed() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    // tm counts years from 1900 and months from 0.
    return pack_time(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

std::string check_name(std::string_view name) {
    if (name.empty()) return "empty name";
    if (name.size() > max_name) return "name longer than " + std::to_string(max_name) + " characters";
    if (name.front() == '\\') return "name is not relative";
    if (name.size() >= 2 && name[1] == ':') return "name holds a drive letter";
    size_t start = 0;
    for (;;) {
        size_t sep = name.find('\\', start);
        std::string_view comp = name.substr(start, sep == std::string_view::npos ? name.npos : sep - start);
        // Catches doubled backslashes and also a trailing one: "A\" leaves an empty part after the
        // separator.
        if (comp.empty()) return "name has an empty component";
        if (comp == "." || comp == "..") return "name has a '.' or '..' component";
        for (char ch : comp) {
            // Without the cast, bytes from 0x80 up could be negative and be refused as control
            // characters.
            auto c = static_cast<unsigned char>(ch);
            // A forward slash is refused, since only the backslash separates components. Control
            // characters are shown in hex, 7 as \x07.
            if (c < 0x20 || std::strchr("<>:\"/|?*", ch)) return std::string("name holds the character '") +
                                                                 (c < 0x20 ? std::string("\\x") + "0123456789abcdef"[c >> 4] +
                                                                                 "0123456789abcdef"[c & 15]
                                                                           : std::string(1, ch)) +
                                                                 "'";
        }
        if (sep == std::string_view::npos) break;
        start = sep + 1;
    }
    return {};
}

ArchiveWriter::ArchiveWriter() = default;
ArchiveWriter::~ArchiveWriter() = default;

std::string ArchiveWriter::begin(const ArchiveOptions& options) {
    if (options.level < 0 || options.level > max_level) return "compression level must be 0 to 5";
    if (options.dict_bits < min_dict_bits || options.dict_bits > max_dict_bits)
        return "dictionary exponent must be 10 to 20";
    if (options.comment.size() > max_comment)
        return "archive comment longer than " + std::to_string(max_comment) + " characters";
    opt_ = options;
    out_.clear();
    entries_ = 0;
    done_ = 0;
    enc_.reset();
    // Level 0 leaves the encoder null, which makes add_entry store every file as it is.
    if (opt_.level > 0) enc_ = std::make_unique<Encoder>(opt_.level, opt_.dict_bits, opt_.solid);

    std::vector<uint8_t> b;
    uint16_t flags = 0;
    std::vector<uint8_t> comm;
    if (!opt_.comment.empty()) {
        comm = compress_comment(opt_.comment);
        flags |= flag_comment;
    }
    if (opt_.solid) flags |= flag_solid;
    b.push_back(0);  // HEAD_TYPE: main header
    put16(b, flags);
    const char sign[] = "**ACE**";
    // Seven characters, without the terminating zero.
    b.insert(b.end(), sign, sign + 7);
    b.push_back(10);  // VER_MOD
    b.push_back(10);  // VER_CR
    b.push_back(1);   // HOST_CR: OS/2
    b.push_back(0);   // VOL_NUM
    put32(b, opt_.time_cr);
    put16(b, 0);
    put16(b, 0);
    put32(b, 0);
    b.push_back(0);  // AV_SIZE
    if (!comm.empty()) {
        put16(b, uint32_t(comm.size()));
        b.insert(b.end(), comm.begin(), comm.end());
    }
    // The output is still empty at this point, so after this failure add_entry reports that the
    // archive is not begun.
    if (b.size() > max_header) return "archive comment too long for the archive header";
    put_block(out_, b);
    return {};
}

std::string ArchiveWriter::add_directory(std::string_view name, uint32_t ftime, uint32_t attr) {
    // The directory bit is forced on here and off in add_file, so the attributes always agree with
    // the kind of entry.
    return add_entry(name, ftime, attr | 0x10, nullptr, 0, true);
}

std::string ArchiveWriter::add_file(std::string_view name, uint32_t ftime, uint32_t attr,
                                    const uint8_t* data, size_t size) {
    return add_entry(name, ftime, attr & ~0x10u, data, size, false);
}

std::string ArchiveWriter::add_entry(std::string_view name, uint32_t ftime, uint32_t attr,
                                     const uint8_t* data, size_t size, bool directory) {
    if (out_.empty()) return "archive not begun";
    std::string bad = check_name(name);
    if (!bad.empty()) return bad;
    if (size > max_entry_size) return "file of 2 GiB or more";
    std::vector<uint8_t> packed;
    bool compressed = false;
    if (!directory && enc_ && size > 0) {
        uint64_t base = done_;
        auto report = [&](size_t n) {
            if (opt_.progress) opt_.progress(base + n);
        };
        // Outside solid mode each file starts without history and can be unpacked on its own.
        if (!opt_.solid) enc_->reset();
        packed = enc_->compress(data, size, report);
        // Data that does not get smaller is stored raw, and equal size counts as not smaller.
        compressed = packed.size() < size;
    }
    const uint8_t* body_data = compressed ? packed.data() : data;
    const size_t body_size = compressed ? packed.size() : size;
    // The 64 bytes leave room for the 4 bytes in front of the body and its 31 fixed bytes.
    if (out_.size() + 64 + name.size() + body_size > max_entry_size) return "archive would reach 2 GiB";

    std::vector<uint8_t> b;
    b.push_back(1);  // HEAD_TYPE: file header
    put16(b, flag_addsize);
    put32(b, uint32_t(body_size));  // PSIZE
    put32(b, uint32_t(size));       // SIZE
    put32(b, ftime);
    put32(b, attr);
    // Taken over the original data even when the packed form is written. A directory has none and
    // keeps the start value.
    put32(b, crc_update(0xFFFFFFFFu, data, size));
    b.push_back(compressed ? 1 : 0);                           // TECH.TYPE
    b.push_back(compressed ? uint8_t(opt_.level) : 0);         // TECH.QUAL
    // The exponent is stored less 10, so 15 goes out as 5.
    put16(b, compressed ? uint32_t(opt_.dict_bits - 10) : 0);  // TECH.PARM
    put16(b, 0);                                               // RESERVED
    put16(b, uint32_t(name.size()));
    b.insert(b.end(), name.begin(), name.end());
    put_block(out_, b);
    if (body_size) out_.insert(out_.end(), body_data, body_data + body_size);
    ++entries_;
    // Counts unpacked bytes, the same unit the encoder's progress reports add to base.
    done_ += size;
    if (opt_.progress) opt_.progress(done_);
    return {};
}

}  // namespace acepack
