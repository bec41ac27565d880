#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "bsedos.h"
#include "host.h"
#include "os2emu.h"
#include "unace.h"
#include "vlace.h"

namespace vlace {

int cmd_extract(int argc, char** argv) {
    using namespace sfxace;
    const char* archive = nullptr;
    const char* dir = nullptr;
    for (int i = 1; i < argc; i++) {
        if (!std::strcmp(argv[i], "-o"))
            overwrite = true;
        else if (!archive)
            archive = argv[i];
        else if (!dir)
            dir = argv[i];
        else {
            std::fprintf(stderr, "usage: vlace x ARCHIVE [DIR] [-o]\n");
            return 2;
        }
    }
    if (!archive) {
        std::fprintf(stderr, "usage: vlace x ARCHIVE [DIR] [-o]\n");
        return 2;
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path target = dir ? dir : ".";
    fs::create_directories(target, ec);
    const fs::path full = fs::canonical(target, ec);
    if (ec) {
        std::fprintf(stderr, "vlace: %s: cannot use as destination: %s\n", target.c_str(), ec.message().c_str());
        return 2;
    }
    // The extractor writes OS/2 paths relative to the current directory.
    const std::string os2dir = os2emu::os2_path(full.string());
    if (os2dir.size() >= sizeof install::installdir || os2dir.size() < 2 || os2dir[1] != ':') {
        std::fprintf(stderr, "vlace: %s: destination path too long\n", full.c_str());
        return 2;
    }
    std::strcpy(install::installdir, os2dir.c_str());
    const char drive = static_cast<char>(os2dir[0] & ~0x20);
    if (DosSetDefaultDisk(static_cast<ULONG>(drive - '@')) != NO_ERROR ||
        DosSetCurrentDir(reinterpret_cast<PCSZ>(os2dir.c_str())) != NO_ERROR) {
        std::fprintf(stderr, "vlace: %s: cannot change to the destination\n", full.c_str());
        return 2;
    }

    if (!open_host_archive(archive)) return 2;
    while (true) {
        extract_files(0, 0, nullptr);
        // Entries that cannot be decoded or written are reported; the rest of
        // the archive is still extracted.
        if (f_err == 1 || f_err == 7 || f_err == 10) {
            f_err = 0;
            continue;
        }
        break;
    }
    const bool damaged = report_damage();
    close_host_archive();
    return error_count || damaged ? 1 : 0;
}

}  // namespace vlace
