/*
 * Decodes the archive's file entries into a scratch buffer, drops the bytes and compares the
 * resulting CRC with the stored one. Directories are passed over, and each tested entry gets one
 * result line.
 */
#include <cstdio>
#include <string>

#include "host.h"
#include "uac_comm.h"
#include "uac_dcpr.h"
#include "unace.h"
#include "vlace.h"

namespace vlace {

int cmd_test(int argc, char** argv) {
    using namespace sfxace;
    if (argc != 2) {
        std::fprintf(stderr, "usage: vlace t ARCHIVE\n");
        return 2;
    }
    if (!open_host_archive(argv[1])) return 2;
    int bad = 0;
    while (read_header(1)) {
        if (head.h.HEAD_TYPE != FILE_BLK) continue;
        comment_out("File comment:");
        if (head.f.ATTR & ATTR_DIRECTORY) continue;
        const std::string name = entry_name();
        // Messages go to last_error alone, so they appear in the entry's result line and not on
        // stderr as well.
        quiet = true;
        const int errors_before = error_count;
        f_err = 0;
        dcpr_init_file();
        if (!f_err) {
            // The loop body is empty because the decoder is run for its effect on rd_crc.
            while (!cancel() && dcpr_adds_blk(buf_wr, 2048) > 0) {
            }
            if (!f_err && head.f.CRC32 != rd_crc) install::error("CRC error reading archive!");
        }
        quiet = false;
        if (error_count == errors_before) {
            std::printf("%s: OK\n", name.c_str());
        } else {
            std::printf("%s: %s\n", name.c_str(), last_error.c_str());
            bad++;
        }
        // A volume that cannot be followed, or a break, ends the archive.
        if (f_err == 3 || f_err == 5 || f_err == 6 || f_err == 255) break;
        // Cleared so that one bad entry does not spoil the next.
        f_err = 0;
    }
    const bool damaged = report_damage();
    close_host_archive();
    return bad || damaged ? 1 : 0;
}

}  // namespace vlace
