// The compressor against its peers, every peer measured in the same run on a
// corpus gathered now: the fixture originals, /usr/include/c++/12 as one tar
// stream and libstdc++.so.6.
//   sizes: -m1 ... -m5 against gzip -9 (zlib level 9, gzip framing), xz -6
//          (the xz program) and, for the fixture originals, the packed sizes
//          the third-party archiver wrote into Ace.method1.ace;
//   speed: -m3 compression against zlib level 9; decoding of the -m3 and -m5
//          output by the extractor against zlib's inflate and libdeflate on
//          their own level-9 data (medians of several rounds).
// Goals: -m5 no larger than the archiver on each original, corpus within
// 1.25x of xz -6; -m3 smaller than gzip -9 and at least as fast; decoding at
// least as fast as inflate and at least half as fast as libdeflate.
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../medians.h"
#include "acepack.h"
#include "globals.h"
#include "host.h"
#include "uac_dcpr.h"
#include "unace.h"

namespace {

using bytes = std::vector<unsigned char>;

// ---- the extractor over an archive in memory ----
const bytes* arc;
// Read offset into *arc, shared by the callbacks of the memory view. Whoever points arc at another
// archive relies on v_open to put it back to 0.
long pos;
int v_open(const char*) {
    pos = 0;
    return 0;
}
// Hands out at most what remains: with 100 bytes and pos at 90, a request for 20 copies 10. Once
// pos is past the end, left is negative and the clamp to 0 keeps memcpy from getting a huge size.
long v_read(void* b, long n) {
    const long left = static_cast<long>(arc->size()) - pos;
    const long got = std::max(0L, std::min(n, left));
    std::memcpy(b, arc->data() + pos, size_t(got));
    pos += got;
    return got;
}
// Whence 0 counts from the start and 1 from the current position. A target past the end is
// accepted here; v_read then returns 0.
int v_lseek(int64_t off, int whence) {
    if (whence == 0) pos = static_cast<long>(off);
    if (whence == 1) pos += static_cast<long>(off);
    return 0;
}
long v_tell() { return pos; }
int v_close() { return 0; }
long v_size() { return static_cast<long>(arc->size()); }
const sfxace::archive_view memory = {v_open, v_read, v_lseek, v_tell, v_close, v_size, nullptr};

// Decodes every entry of `a` into `out` (concatenated); false on any error.
bool ace_decode(const bytes& a, bytes& out) {
    using namespace sfxace;
    arc = &a;
    // The extractor keeps its state in globals, so an error left by the previous archive would
    // stop the decode loop below at once.
    f_err = 0;
    skipsize = 0;
    out.clear();
    if (!open_archive(1)) return false;
    bool ok = true;
    while (read_header(1)) {
        if (head.h.HEAD_TYPE != FILE_BLK || (head.f.ATTR & ATTR_DIRECTORY)) continue;
        dcpr_init_file();
        // Each call puts the next piece into buf_wr, which the following call reuses, so the piece
        // is appended before going on. Zero, a negative count or f_err ends the entry.
        for (int n; !f_err && (n = dcpr_adds_blk(buf_wr, 2048)) > 0;) out.insert(out.end(), buf_wr, buf_wr + n);
        // One bad entry makes the result false for good, though the loop still visits the later
        // ones. An archive without file entries gives true and an empty `out`, so main also
        // compares the bytes.
        ok = ok && !f_err && rd_crc == head.f.CRC32;
    }
    return ok;
}

// Packed sizes of the entries of an archive, by name.
std::vector<std::pair<std::string, uint32_t>> packed_sizes(const bytes& a) {
    using namespace sfxace;
    std::vector<std::pair<std::string, uint32_t>> out;
    arc = &a;
    f_err = 0;
    skipsize = 0;
    if (!open_archive(1)) return out;
    // Only headers are read and nothing is decoded. Sizes come back in archive order, and an
    // archive that cannot be opened gives an empty list.
    while (read_header(1)) {
        if (head.h.HEAD_TYPE != FILE_BLK || (head.f.ATTR & ATTR_DIRECTORY)) continue;
        out.emplace_back(std::string(reinterpret_cast<const char*>(head.f.FNAME), head.f.FNAME_SIZE), head.f.PSIZE);
    }
    return out;
}

// A file that cannot be opened gives an empty vector, which main takes as missing.
bytes slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return bytes(std::istreambuf_iterator<char>(in), {});
}

// Collects what a shell command writes to its standard output. A failed popen and a silent command
// both give an empty result.
bytes run_output(const std::string& cmd) {
    bytes out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    unsigned char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.insert(out.end(), buf, buf + n);
    pclose(p);
    return out;
}

// Size of `data` through `xz -6` (the program), or 0 when there is none.
size_t xz_size(const bytes& data) {
    // mkstemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char name[] = "/tmp/ace_codec_XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0) return 0;
    FILE* f = fdopen(fd, "wb");
    std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
    // With -c the packed stream goes to standard output and the input file stays, to be removed
    // below. Without an xz program the output is empty, which gives the promised 0.
    bytes out = run_output(std::string("xz -6 -c ") + name + " 2>/dev/null");
    std::remove(name);
    return out.size();
}

// gzip -9: zlib's deflate at level 9 with gzip framing.
bytes gzip9(const bytes& in) {
    z_stream z{};
    // The window argument 31 is 15 for a 32 KB window plus 16, which asks zlib for a gzip header
    // and trailer instead of its own.
    deflateInit2(&z, 9, Z_DEFLATED, 31, 9, Z_DEFAULT_STRATEGY);
    // The bound depends on the stream's settings, so it is asked for after deflateInit2. A buffer
    // this large lets the single Z_FINISH call below complete.
    bytes out(deflateBound(&z, in.size()) + 32);
    z.next_in = const_cast<unsigned char*>(in.data());
    z.avail_in = uInt(in.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// The archive holds just this one file, so main can take the first entry of packed_sizes as its
// packed size.
bytes ace_archive(const std::string& name, const bytes& data, int level) {
    acepack::ArchiveWriter w;
    acepack::ArchiveOptions o;
    o.level = level;
    w.begin(o);
    w.add_file(name, 0, 0, data.data(), data.size());
    return w.bytes();
}

// One member of the corpus. Empty data marks an item this machine lacks; the size table leaves it
// out.
struct Item {
    std::string name;
    bytes data;
    uint32_t archiver = 0;  // packed size by the third-party archiver, 0 if none
};

}  // namespace

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : VELTRA_FIXTURES_DIR "/ace";
    std::vector<Item> corpus;
    const bytes third = slurp(dir + "/Ace.method1.ace");
    // This set-up must precede the first packed_sizes or ace_decode call. It is done once; between
    // archives those two reset only f_err and skipsize.
    sfxace::resetglobals();
    sfxace::view = &memory;
    sfxace::init_unace();
    std::strcpy(sfxace::aname, "bench");
    const auto archived = packed_sizes(third);
    for (const char* f : {"Tect.txt.txt", "test.exe", "test.jpg"}) {
        Item it{f, slurp(dir + "/originals/" + f)};
        // The archiver stored them in folders: match the last component.
        for (const auto& [n, s] : archived) {
            // For "exe\test.exe" the cut is 3 and the name compared starts at 4, "test.exe". A
            // name without a backslash is compared whole. With no match archiver stays 0 and the
            // table shows "-".
            const size_t cut = n.find_last_of('\\');
            if (n.substr(cut == std::string::npos ? 0 : cut + 1) == f) it.archiver = s;
        }
        // The fixture originals are required, so a missing one ends the run with status 2. The two
        // system items added below only cause a warning.
        if (it.data.empty()) {
            std::fprintf(stderr, "ace_codec: cannot read %s/originals/%s\n", dir.c_str(), f);
            return 2;
        }
        corpus.push_back(std::move(it));
    }
    corpus.push_back({"c++12.tar", run_output("tar -cf - -C /usr/include/c++ 12 2>/dev/null")});
    corpus.push_back({"libstdc++.so.6", slurp("/usr/lib/x86_64-linux-gnu/libstdc++.so.6")});
    for (const Item& it : corpus)
        if (it.data.empty()) std::fprintf(stderr, "ace_codec: %s is missing from this machine\n", it.name.c_str());

    // ---- sizes ----
    std::printf("sizes in bytes\n%-16s %9s %8s %8s %8s %8s %8s %8s %8s %8s %6s %6s\n", "item", "original", "-m1", "-m2",
                "-m3", "-m4", "-m5", "gzip-9", "xz-6", "archvr", "m5/xz", "m3/gz");
    // Indexed directly by level 1 to 5; slot 0 stays unused.
    size_t tot_m[6] = {}, tot_gz = 0, tot_xz = 0, tot_orig = 0;
    bool m5_archiver = true;
    std::vector<bytes> m3_arc, m5_arc;
    for (const Item& it : corpus) {
        if (it.data.empty()) continue;
        size_t m[6] = {};
        for (int level = 1; level <= 5; ++level) {
            bytes a = ace_archive(it.name, it.data, level);
            const auto ps = packed_sizes(a);
            m[level] = ps.empty() ? 0 : ps[0].second;
            tot_m[level] += m[level];
            bytes back;
            // Every archive must decode back to its input before the run goes on, so a broken
            // encoder cannot win on size or speed.
            if (!ace_decode(a, back) || back != it.data) {
                std::fprintf(stderr, "ace_codec: %s at -m%d does not decode to its original\n", it.name.c_str(), level);
                return 1;
            }
            if (level == 3) m3_arc.push_back(a);
            if (level == 5) m5_arc.push_back(a);
        }
        size_t gz = gzip9(it.data).size(), xz = xz_size(it.data);
        tot_gz += gz;
        tot_xz += xz;
        tot_orig += it.data.size();
        if (it.archiver && m[5] > it.archiver) m5_archiver = false;
        std::printf("%-16s %9zu %8zu %8zu %8zu %8zu %8zu %8zu %8zu %8s %6.3f %6.3f\n", it.name.c_str(), it.data.size(),
                    m[1], m[2], m[3], m[4], m[5], gz, xz, it.archiver ? std::to_string(it.archiver).c_str() : "-",
                    xz ? double(m[5]) / double(xz) : 0.0, double(m[3]) / double(gz));
    }
    std::printf("%-16s %9zu %8zu %8zu %8zu %8zu %8zu %8zu %8zu %8s %6.3f %6.3f\n", "corpus", tot_orig, tot_m[1], tot_m[2],
                tot_m[3], tot_m[4], tot_m[5], tot_gz, tot_xz, "", tot_xz ? double(tot_m[5]) / double(tot_xz) : 0.0,
                double(tot_m[3]) / double(tot_gz));

    // ---- speed ----
    bytes all;
    // The joined corpus is needed only for its length, which gives the megabytes and the size of
    // the decode buffer.
    for (const Item& it : corpus) all.insert(all.end(), it.data.begin(), it.data.end());
    const int rounds = 5, decode_rounds = 11;
    // Results come back in the order of the lambdas, so tc[0] belongs to -m3 and tc[1] to gzip -9.
    // The same holds for td below.
    const std::vector<double> tc = bench::interleaved_medians(rounds, {
        [&] {
            for (const Item& it : corpus) {
                // Times the encoder alone, with no archive built around its output.
                acepack::Encoder enc(3, 20, false);
                enc.compress(it.data.data(), it.data.size());
            }
        },
        [&] {
            for (const Item& it : corpus) gzip9(it.data);
        }});
    const double t_m3 = tc[0], t_gz = tc[1];
    const double mb = double(all.size()) / 1e6;

    libdeflate_compressor* lc = libdeflate_alloc_compressor(9);
    libdeflate_decompressor* ld = libdeflate_alloc_decompressor();
    std::vector<bytes> z, l;
    // Missing items are compressed too, as empty input, so z[i] and l[i] stay in step with
    // corpus[i].
    for (const Item& it : corpus) {
        // n goes in as the capacity and comes out as the size written, to which zb is then cut.
        uLongf n = compressBound(it.data.size());
        bytes zb(n);
        compress2(zb.data(), &n, it.data.data(), it.data.size(), 9);
        zb.resize(n);
        z.push_back(zb);
        bytes lb(libdeflate_deflate_compress_bound(lc, it.data.size()));
        lb.resize(libdeflate_deflate_compress(lc, it.data.data(), it.data.size(), lb.data(), lb.size()));
        l.push_back(lb);
    }
    // As large as the whole corpus, so it holds any single item decoded.
    bytes out, back(all.size());
    const std::vector<double> td = bench::interleaved_medians(decode_rounds, {
        [&] {
            for (const bytes& a : m3_arc) ace_decode(a, out);
        },
        [&] {
            for (const bytes& a : m5_arc) ace_decode(a, out);
        },
        [&] {
            for (size_t i = 0; i < corpus.size(); ++i) {
                // uncompress overwrites n with the decoded size, so the capacity must be set again
                // for each item.
                uLongf n = back.size();
                uncompress(back.data(), &n, z[i].data(), z[i].size());
            }
        },
        [&] {
            // These are raw deflate streams without a checksum, while uncompress verifies an
            // Adler-32 and ace_decode a CRC within their timed runs.
            for (size_t i = 0; i < corpus.size(); ++i) {
                size_t n;
                libdeflate_deflate_decompress(ld, l[i].data(), l[i].size(), back.data(), corpus[i].data.size(), &n);
            }
        }});
    const double t_d3 = td[0], t_d5 = td[1], t_inf = td[2], t_ld = td[3];
    libdeflate_free_compressor(lc);
    libdeflate_free_decompressor(ld);

    std::printf("\nspeed on the corpus (%.1f MB), medians of %d (compress) and %d (decode) rounds taken in turns\n",
                mb, rounds, decode_rounds);
    // The megabytes cancel out, so a speed ratio is the inverse ratio of times: 2 s for -m3
    // against 4 s for gzip prints 2.00.
    std::printf("  compress  -m3 %8.1f MB/s   gzip -9 %8.1f MB/s   ratio %.2f\n", mb / t_m3, mb / t_gz, t_gz / t_m3);
    std::printf("  decode    -m3 %8.1f MB/s   -m5 %8.1f MB/s   inflate %8.1f MB/s   libdeflate %8.1f MB/s\n",
                mb / t_d3, mb / t_d5, mb / t_inf, mb / t_ld);
    std::printf("            -m3/inflate %.2f   -m5/inflate %.2f   -m3/libdeflate %.2f   -m5/libdeflate %.2f\n",
                t_inf / t_d3, t_inf / t_d5, t_ld / t_d3, t_ld / t_d5);

    std::printf("\ngoals\n");
    auto goal = [](const char* what, bool met) { std::printf("  %-58s %s\n", what, met ? "met" : "MISSED"); };
    goal("-m5 no larger than the archiver on each fixture original", m5_archiver);
    // Without xz sizes the total is 0 and the goal counts as missed. With an xz total of 1,000,000
    // the limit is 1,250,000 bytes.
    goal("-m5 corpus within 1.25x of xz -6", tot_xz && double(tot_m[5]) <= 1.25 * double(tot_xz));
    goal("-m3 corpus smaller than gzip -9", tot_m[3] < tot_gz);
    goal("-m3 compresses at least as fast as gzip -9", t_m3 <= t_gz);
    goal("decoding (-m3 output) at least as fast as inflate", t_d3 <= t_inf);
    // Half the speed means twice the time: if libdeflate takes 0.1 s, up to 0.2 s passes.
    goal("decoding (-m3 output) at least half as fast as libdeflate", t_d3 <= 2 * t_ld);
    sfxace::done_unace();
    // Missed goals are only printed; they do not change the exit status.
    return 0;
}
