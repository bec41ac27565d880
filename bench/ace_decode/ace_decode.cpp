// Decode throughput of the ACE 1.x decoder on the fixture's compressed
// entries, against zlib's inflate and libdeflate on the same original bytes
// (each peer decoding its own level-9 data), in one run. Prints medians and
// the ratios ACE / peer; the goal is at least zlib's throughput.
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../medians.h"
#include "host.h"
#include "uac_dcpr.h"
#include "unace.h"

namespace {

using bytes = std::vector<unsigned char>;

bytes archive_data;
long pos;

int v_open(const char*) {
    pos = 0;
    return 0;
}
long v_read(void* b, long n) {
    const long left = static_cast<long>(archive_data.size()) - pos;
    const long got = std::max(0L, std::min(n, left));
    std::memcpy(b, archive_data.data() + pos, got);
    pos += got;
    return got;
}
int v_lseek(int64_t off, int whence) {
    if (whence == 0) pos = static_cast<long>(off);
    if (whence == 1) pos += static_cast<long>(off);
    return 0;
}
long v_tell() { return pos; }
int v_close() { return 0; }
long v_size() { return static_cast<long>(archive_data.size()); }
const sfxace::archive_view memory = {v_open, v_read, v_lseek, v_tell, v_close, v_size, nullptr};

bytes slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return bytes(std::istreambuf_iterator<char>(in), {});
}

// The extractor's buffers and dictionary, set up once as for a package.
void ace_setup() {
    using namespace sfxace;
    resetglobals();
    view = &memory;
    init_unace();
    std::strcpy(aname, "bench");
}

// Decodes the entry `name` once, checking its CRC, and collects its bytes in
// `out` when given; the timed runs, like the peers', keep nothing beyond the
// decoder's own output buffer. Returns false on any error.
bool ace_decode(const char* name, bytes* out = nullptr) {
    using namespace sfxace;
    f_err = 0;
    skipsize = 0;
    if (out) out->clear();
    if (!open_archive(1)) return false;
    while (read_header(1)) {
        if (head.h.HEAD_TYPE != FILE_BLK) continue;
        const std::string entry(reinterpret_cast<const char*>(head.f.FNAME), head.f.FNAME_SIZE);
        if (entry != name) continue;
        dcpr_init_file();
        for (int n; !f_err && (n = dcpr_adds_blk(buf_wr, 2048)) > 0;)
            if (out) out->insert(out->end(), buf_wr, buf_wr + n);
        return !f_err && rd_crc == head.f.CRC32;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // --ace-only N: decode each entry N times and nothing else, for profilers
    // (perf stat, callgrind) that count the decoder alone.
    long ace_only = 0;
    if (argc > 2 && std::strcmp(argv[1], "--ace-only") == 0) {
        ace_only = std::atol(argv[2]);
        argc -= 2;
        argv += 2;
    }
    if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
        std::printf("usage: ace_decode [--ace-only N] [FIXTURE-FOLDER]\n"
                    "Decode throughput of ACE against zlib and libdeflate on the fixture archive's entries.\n");
        return 0;
    }
    const std::string dir = argc > 1 ? argv[1] : VELTRA_FIXTURES_DIR "/ace";
    archive_data = slurp(dir + "/Ace.method1.ace");
    if (archive_data.empty()) {
        std::fprintf(stderr, "ace_decode: cannot read %s/Ace.method1.ace\n", dir.c_str());
        return 2;
    }
    const int rounds = 31, inner = 20;
    ace_setup();
    const std::pair<const char*, const char*> entries[] = {
        {"exe\\test.exe", "originals/test.exe"}, {"jpg\\test.jpg", "originals/test.jpg"},
        {"Tect.txt.txt", "originals/Tect.txt.txt"}};

    std::printf("%-14s %8s %10s %10s %10s %9s %9s\n", "entry", "bytes", "ace MB/s", "zlib MB/s", "ldfl MB/s",
                "ace/zlib", "ace/ldfl");
    libdeflate_compressor* lc = libdeflate_alloc_compressor(9);
    libdeflate_decompressor* ld = libdeflate_alloc_decompressor();
    double sum_ace = 0, sum_z = 0, sum_l = 0;
    for (const auto& e : entries) {
        const char* const name = e.first;
        const bytes plain = slurp(dir + "/" + e.second);
        bytes out;
        if (!ace_decode(name, &out) || out != plain) {
            std::fprintf(stderr, "ace_decode: %s does not decode to its original\n", name);
            return 1;
        }
        if (ace_only) {
            for (long i = 0; i < ace_only; i++) ace_decode(name);
            continue;
        }
        uLongf zlen = compressBound(plain.size());
        bytes z(zlen);
        compress2(z.data(), &zlen, plain.data(), plain.size(), 9);
        z.resize(zlen);
        bytes l(libdeflate_deflate_compress_bound(lc, plain.size()));
        l.resize(libdeflate_deflate_compress(lc, plain.data(), plain.size(), l.data(), l.size()));
        bytes back(plain.size());

        const std::vector<double> t = bench::interleaved_medians(rounds, {
            [&] {
                for (int i = 0; i < inner; i++) ace_decode(name);
            },
            [&] {
                for (int i = 0; i < inner; i++) {
                    uLongf n = back.size();
                    uncompress(back.data(), &n, z.data(), z.size());
                }
            },
            [&] {
                for (int i = 0; i < inner; i++) {
                    size_t n;
                    libdeflate_deflate_decompress(ld, l.data(), l.size(), back.data(), back.size(), &n);
                }
            }});
        const double t_ace = t[0] / inner, t_z = t[1] / inner, t_l = t[2] / inner;
        const double mb = plain.size() / 1e6;
        std::printf("%-14s %8zu %10.1f %10.1f %10.1f %9.2f %9.2f\n", name, plain.size(), mb / t_ace, mb / t_z,
                    mb / t_l, t_z / t_ace, t_l / t_ace);
        sum_ace += t_ace;
        sum_z += t_z;
        sum_l += t_l;
    }
    if (!ace_only) {
        std::printf("%-14s %8s %10s %10s %10s %9.2f %9.2f\n", "all", "", "", "", "", sum_z / sum_ace, sum_l / sum_ace);
        std::printf("(medians of %d rounds taken in turns; ratios are ACE throughput / peer throughput, goal ace/zlib >= 1)\n",
                    rounds);
    }
    sfxace::done_unace();
    libdeflate_free_compressor(lc);
    libdeflate_free_decompressor(ld);
    return 0;
}
