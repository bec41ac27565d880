/*
 * Runs the extractor in namespace sfxace over an archive held in memory and collects what it
 * yields. extract() goes through the whole sequence of reset, init, open, headers, decoded blocks
 * and shutdown, while open_first_entry() stops once the first entry's decoder has started, so
 * close_entry() has to follow it. The extractor keeps its state in globals, which is why both
 * begin with the same resets and why one archive is worked on at a time. wrap() goes the other way
 * and puts archive and file headers around streams that are already compressed.
 */
#include "extract.h"

#include <cstring>

#include "acepack.h"
#include "globals.h"
#include "test_host.h"
#include "uac_comm.h"
#include "uac_dcpr.h"
#include "unace.h"

namespace acetest {

namespace {

// The comment_print lambda captures nothing, so it reaches the Result being filled through these
// two pointers, which extract() sets on each call.
std::string* comment_sink = nullptr;
bool* comment_seen = nullptr;

void put16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void put32(Bytes& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
// Frames a header body: the low 16 bits of its CRC, its length in 16 bits, then the body. The CRC
// covers the body alone.
void block(Bytes& out, const Bytes& body) {
    put16(out, acepack::crc_update(0xFFFFFFFFu, body.data(), body.size()) & 0xFFFF);
    put16(out, uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
}

}  // namespace

Result extract(const Bytes& archive) {
    using namespace sfxace;
    Result r;
    testhost::reset();
    testhost::use_memory_view(archive);
    resetglobals();
    init_unace();
    std::strcpy(aname, "test");
    comment_sink = &r.main_comment;
    comment_seen = &r.has_main_comment;
    comment_print = [](const char* top, const char* text) {
        if (std::strcmp(top, "Main comment:") == 0) {
            *comment_sink = text;
            *comment_seen = true;
        }
    };
    r.opened = open_archive(1);
    if (r.opened) {
        while (!cancel() && read_header(1)) {
            if (head.h.HEAD_TYPE != FILE_BLK) continue;
            comment_out("File comment:");
            Extracted e;
            e.name.assign(reinterpret_cast<const char*>(head.f.FNAME), head.f.FNAME_SIZE);
            e.attr = head.f.ATTR;
            if (!(head.f.ATTR & ATTR_DIRECTORY)) {
                dcpr_init_file();
                if (f_err) break;
                while (!cancel()) {
                    // Decodes at most 2048 bytes per call; 0 ends the entry, and rd_crc is
                    // compared after that.
                    int n = dcpr_adds_blk(buf_wr, 2048);
                    if (n == 0) break;
                    e.data.insert(e.data.end(), buf_wr, buf_wr + n);
                }
                e.crc_ok = head.f.CRC32 == rd_crc;
            } else {
                e.crc_ok = true;
            }
            r.entries.push_back(std::move(e));
        }
        view->close();
    }
    done_unace();
    comment_print = nullptr;
    r.errors = testhost::errors;
    return r;
}

bool open_first_entry(const Bytes& archive) {
    using namespace sfxace;
    testhost::reset();
    testhost::use_memory_view(archive);
    resetglobals();
    init_unace();
    std::strcpy(aname, "test");
    if (!open_archive(1)) return false;
    if (!read_header(1) || head.h.HEAD_TYPE != FILE_BLK) return false;
    dcpr_init_file();
    return f_err == 0;
}

void close_entry() {
    sfxace::view->close();
    sfxace::done_unace();
}

Bytes wrap(const std::vector<Stream>& entries, bool solid, int dict_bits) {
    Bytes out, b;
    b.push_back(0);
    put16(b, solid ? 0x8000 : 0);
    const char sign[] = "**ACE**";
    b.insert(b.end(), sign, sign + 7);
    b.insert(b.end(), {10, 10, 1, 0});
    put32(b, 0);
    put32(b, 0);
    put32(b, 0);
    b.push_back(0);
    block(out, b);
    int n = 0;
    for (const Stream& s : entries) {
        b.clear();
        b.push_back(1);
        put16(b, 1);
        put32(b, uint32_t(s.packed.size()));
        put32(b, uint32_t(s.original.size()));
        put32(b, 0);
        put32(b, 0);
        put32(b, acepack::crc_update(0xFFFFFFFFu, s.original.data(), s.original.size()));
        b.insert(b.end(), {1, 3});
        // The dictionary size is stored as bits above 10, so the default 20 is written as 10.
        put16(b, uint32_t(dict_bits - 10));
        put16(b, 0);
        std::string name = "entry" + std::to_string(n++);
        put16(b, uint32_t(name.size()));
        b.insert(b.end(), name.begin(), name.end());
        block(out, b);
        // Packed data follows its header directly, outside the header's length and CRC.
        out.insert(out.end(), s.packed.begin(), s.packed.end());
    }
    return out;
}

}  // namespace acetest
