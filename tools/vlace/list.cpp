/*
 * Prints one line for each file block of an archive, then the totals, without decoding entry data.
 * cmd_list sets the comment printer before it opens the archive and clears it at the end.
 * read_header moves on through the blocks and fills the shared `head`, from which each line is
 * built.
 */
#include <cstdint>
#include <cstdio>

#include "unace.h"
#include "uac_comm.h"
#include "vlace.h"

namespace vlace {

namespace {

void print_comment(const char* top, const char* text) { std::printf("%s\n%s\n", top, text); }

std::string method_name(uint8_t type) {
    if (type == 0) return "stored";
    if (type == 1) return "ace1";
    return std::to_string(type);
}

// 512 packed bytes of 2048 give 25. The 64-bit type keeps the multiplication from overflowing for
// 32-bit sizes, and an empty entry gives 0 instead of a division by zero.
unsigned ratio(uint64_t packed, uint64_t size) {
    return size ? static_cast<unsigned>(packed * 100 / size) : 0;
}

}  // namespace

int cmd_list(int argc, char** argv) {
    using namespace sfxace;
    if (argc != 2) {
        std::fprintf(stderr, "usage: vlace l ARCHIVE\n");
        return 2;
    }
    comment_print = print_comment;
    if (!open_host_archive(argv[1])) return 2;
    std::printf("Date       Time        Packed       Size Ratio Method CRC-32   Name\n");
    uint64_t packed = 0, size = 0;
    unsigned count = 0;
    while (read_header(1)) {
        if (head.h.HEAD_TYPE != FILE_BLK) continue;
        comment_out("File comment:");
        const tacefhead& f = head.f;
        const unsigned date = f.FTIME >> 16, time = f.FTIME & 0xFFFF;
        std::string flags;
        if (f.ATTR & ATTR_DIRECTORY) flags += " [dir]";
        if (f.HEAD_FLAGS & ACE_PASSW) flags += " [encrypted]";
        if (f.HEAD_FLAGS & ACE_SP_AFTER) flags += " [continues in next volume]";
        // Date 0x2A21 splits into 21 + 1980, 1 and 1, printed as 2001-01-01. Seconds are stored
        // halved, so they print as even numbers. The stored CRC is inverted for printing.
        std::printf("%04u-%02u-%02u %02u:%02u:%02u %10u %10u %4u%% %-6s %08X %s%s\n", (date >> 9) + 1980,
                    (date >> 5) & 15, date & 31, time >> 11, (time >> 5) & 63, (time & 31) * 2, f.PSIZE, f.SIZE,
                    ratio(f.PSIZE, f.SIZE), method_name(f.TECH.TYPE).c_str(), ~f.CRC32, entry_name().c_str(),
                    flags.c_str());
        packed += f.PSIZE;
        size += f.SIZE;
        count++;
    }
    std::printf("%u entries, %llu bytes packed, %llu bytes, %u%%\n", count, static_cast<unsigned long long>(packed),
                static_cast<unsigned long long>(size), ratio(packed, size));
    const bool damaged = report_damage();
    close_host_archive();
    comment_print = nullptr;
    return damaged ? 1 : 0;
}

}  // namespace vlace
