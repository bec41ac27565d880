#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bsedos.h"
#include "host.h"
#include "os2emu.h"
#include "uac_crt.h"
#include "unace.h"
#include "vlace.h"

namespace vlace {

namespace {

// Directory entries met on the way, named as the extractor names them. Their
// times are set once everything is written, since writing a file into a
// directory changes the directory's time.
struct dir_time {
    std::string path;
    uint32_t ftime;
};
std::vector<dir_time> dir_times;

void note_directory() {
    using namespace sfxace;
    if (!(head.f.ATTR & ATTR_DIRECTORY)) return;
    char stored[dest_path_size];
    // Names the extractor refuses make no directory.
    if (!ace_fname(stored, &head.f, 0) || !safe_entry_name(stored)) return;
    char* replaced = install::replacestr(stored, "USERDIR", install::installdir2);
    dir_times.push_back({replaced ? replaced : stored, head.f.FTIME});
    std::free(replaced);
}

void set_directory_times() {
    for (const dir_time& d : dir_times) {
        FILESTATUS3 fs{};
        if (DosQueryPathInfo(reinterpret_cast<PCSZ>(d.path.c_str()), FIL_STANDARD, &fs, sizeof fs) != NO_ERROR ||
            !(fs.attrFile & FILE_DIRECTORY))
            continue;
        const uint16_t date = static_cast<uint16_t>(d.ftime >> 16), time = static_cast<uint16_t>(d.ftime);
        for (FDATE* f : {&fs.fdateCreation, &fs.fdateLastAccess, &fs.fdateLastWrite}) std::memcpy(f, &date, 2);
        for (FTIME* t : {&fs.ftimeCreation, &fs.ftimeLastAccess, &fs.ftimeLastWrite}) std::memcpy(t, &time, 2);
        if (DosSetPathInfo(reinterpret_cast<PCSZ>(d.path.c_str()), FIL_STANDARD, &fs, sizeof fs, 0) != NO_ERROR)
            std::fprintf(stderr, "vlace: %s: cannot set the directory's time\n", d.path.c_str());
    }
    dir_times.clear();
}

}  // namespace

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
    // While installing, the extractor reports each entry it reaches.
    install::installstate = 1;
    entry_reached = note_directory;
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
    entry_reached = nullptr;
    install::installstate = 0;
    set_directory_times();
    const bool damaged = report_damage();
    close_host_archive();
    return error_count || damaged ? 1 : 0;
}

}  // namespace vlace
