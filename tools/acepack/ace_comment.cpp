// Comments use a scheme of their own: one width table, then literals and
// copies of 2 to 28 bytes from the last place where the same two-byte sum
// was seen (symbols 256 to 282).
#include <algorithm>

#include "ace_block.h"
#include "acepack.h"

namespace acepack {

std::vector<uint8_t> compress_comment(std::string_view text) {
    const size_t n = std::min<size_t>(text.size(), 32767);
    const auto* t = reinterpret_cast<const uint8_t*>(text.data());
    std::vector<uint16_t> syms;
    uint16_t seen[511] = {};
    size_t src = 0, pos = 0;
    while (pos < n) {
        size_t len = 0;
        if (src < pos) {
            size_t lim = std::min<size_t>(28, n - pos);
            while (len < lim && t[src + len] == t[pos + len]) ++len;
        }
        if (len >= 2) {
            syms.push_back(uint16_t(254 + len));
            pos += len;
            src += len;
        } else {
            syms.push_back(t[pos]);
            ++pos;
        }
        if (pos >= n) break;
        if (pos >= 2) {
            unsigned h = unsigned(t[pos - 2]) + t[pos - 1];
            src = seen[h];
            seen[h] = uint16_t(pos);
        }
    }
    uint32_t freq[main_symbols] = {};
    for (uint16_t s : syms) ++freq[s];
    Code c;
    make_code(freq, main_symbols, c);
    std::vector<uint8_t> out;
    BitWriter bw(&out);
    bw.put(uint32_t(n), 15);
    write_widths(bw, c);
    for (uint16_t s : syms) bw.put(c.code[s], c.width[s]);
    bw.flush();
    return out;
}

}  // namespace acepack
