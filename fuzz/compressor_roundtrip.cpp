// Compresses its input and checks that the extractor's decoder gives it back:
// the first byte picks the level, solid mode and dictionary; the rest is cut
// into up to three entries and a comment.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "acepack.h"
#include "extract.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 200000) return 0;
    const int level = 1 + data[0] % 5;
    const bool solid = data[0] & 0x08;
    const int dict_bits = (data[0] & 0x10) ? 10 : 20;
    const uint8_t* p = data + 1;
    size_t n = size - 1;

    std::vector<acetest::Stream> streams;
    acepack::Encoder enc(level, dict_bits, solid);
    size_t cut[3] = {n / 3, n / 2, n};
    size_t from = 0;
    for (size_t c : cut) {
        acetest::Bytes original(p + from, p + c);
        streams.push_back({enc.compress(original.data(), original.size()), original});
        from = c;
    }
    acetest::Result r = acetest::extract(acetest::wrap(streams, solid, dict_bits));
    if (!r.opened || r.entries.size() != streams.size() || !r.errors.empty()) {
        std::fprintf(stderr, "archive not read back: %s\n", r.errors.empty() ? "" : r.errors[0].c_str());
        __builtin_trap();
    }
    for (size_t i = 0; i < streams.size(); ++i) {
        if (r.entries[i].data != streams[i].original || !r.entries[i].crc_ok) {
            std::fprintf(stderr, "entry %zu differs (level %d, solid %d, dictionary %d)\n", i, level, solid, dict_bits);
            __builtin_trap();
        }
    }

    // Comments: a terminated text, so no zero bytes.
    std::string text;
    for (size_t i = 0; i < n && text.size() < acepack::max_comment; ++i)
        if (p[i]) text += char(p[i]);
    acepack::ArchiveWriter w;
    acepack::ArchiveOptions o;
    o.comment = text;
    if (w.begin(o).empty()) {
        acetest::Result c = acetest::extract(w.bytes());
        if (!c.opened || c.main_comment != text) {
            std::fprintf(stderr, "comment differs\n");
            __builtin_trap();
        }
    }
    return 0;
}
