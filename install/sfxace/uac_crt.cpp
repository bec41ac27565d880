#include "uac_crt.h"

#include <fcntl.h>

#include <cstring>
#include <ctime>

#include "bsedos.h"
#include "host.h"
#include "os2crt.h"
#include "uac_sys.h"
#include "unace.h"

namespace sfxace {

namespace {

const char* const replace_failed =
    "One or more files could not be overwritten.  This could mean the files are in use or you "
    "don't have adequate permissions.";

bool installdir_has_slash() {
    const size_t n = std::strlen(install::installdir);
    return n > 0 && install::installdir[n - 1] == '\\';
}

// A log record of a path: as it is when it has a drive, else behind installdir.
void log_path(const char* kind, const char* p) {
    if (!install::logfile) return;
    if (std::strlen(p) > 1 && p[1] == ':')
        install::log_record("<%s>,%s\r\n", kind, p);
    else if (installdir_has_slash())
        install::log_record("<%s>,%s%s\r\n", kind, install::installdir, p);
    else
        install::log_record("<%s>,%s\\%s\r\n", kind, install::installdir, p);
}

bool calendar(uint16_t date, uint16_t time, std::time_t& out) {
    std::tm tm{};
    tm.tm_year = (date >> 9) + 80;
    tm.tm_mon = ((date >> 5) & 15) - 1;
    tm.tm_mday = date & 31;
    tm.tm_hour = time >> 11;
    tm.tm_min = (time >> 5) & 63;
    tm.tm_sec = (time & 31) * 2;
    // Both sides of the comparison are converted without daylight saving.
    tm.tm_isdst = 0;
    out = std::mktime(&tm);
    return out != static_cast<std::time_t>(-1);
}

uint16_t u16_of(const void* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

}  // namespace

bool ace_fname(char* s, const tacefhead* h, int nopath) {
    const size_t room = sizeof h->FNAME < static_cast<size_t>(fname_max) ? sizeof h->FNAME : fname_max;
    size_t n = h->FNAME_SIZE;
    const bool fits = n <= room;
    if (!fits) n = room;
    std::memcpy(s, h->FNAME, n);
    s[n] = 0;
    if (nopath) {
        const char* last = std::strrchr(s, '\\');
        if (last) std::memmove(s, last + 1, std::strlen(last + 1) + 1);
    }
    return fits;
}

void check_ext_dir(const char* f) {
    const char* last = std::strrchr(f, '\\');
    if (!last) return;
    char prefix[dest_path_size];
    for (const char* p = f; p <= last; p++) {
        if (*p != '\\') continue;
        const size_t n = static_cast<size_t>(p - f);
        if (n == 2 && f[1] == ':') continue;
        if (n == 0 || n >= sizeof prefix) continue;
        std::memcpy(prefix, f, n);
        prefix[n] = 0;
        if (crt::access(prefix, 0) != 0) {
            crt::mkdir(prefix);
            log_path("NewDir", prefix);
        }
    }
}

int ovr_delete(const char* n) {
    if (crt::remove(n) == 0 || crt::rmdir(n) == 0) return 0;
    DosReplaceModule(n, nullptr, nullptr);
    if (crt::remove(n) == 0 || crt::rmdir(n) == 0) return 0;
    install::error("Could not delete file or directory: \"%s\" Access denied.", n);
    install::reason = replace_failed;
    return 1;
}

int create_dest_file(const char* file, int a) {
    const bool exists = crt::access(file, 0) == 0;
    // It may be a file this loop has just written and not yet closed and dated.
    if (exists) settle_files();
    check_ext_dir(file);
    if (f_err) return -1;

    if (a & ATTR_DIRECTORY) {
        log_path("NewDir", file);
        struct ::stat st {};
        if (exists) {
            if (crt::stat(file, &st) == 0 && S_ISDIR(st.st_mode)) return -1;
            install::error("Could not create directory \"%s\".", file);
            return -1;
        }
        if (crt::mkdir(file) != 0) install::error("Could not create directory \"%s\".", file);
        return -1;
    }

    if (exists) {
        FILESTATUS3 fs{};
        DosQueryPathInfo(file, FIL_STANDARD, &fs, sizeof fs);
        if (sddall != 1) {
            std::time_t old_t, new_t;
            const bool ok_old = calendar(u16_of(&fs.fdateLastWrite), u16_of(&fs.ftimeLastWrite), old_t);
            const bool ok_new = calendar(static_cast<uint16_t>(head.f.FTIME >> 16),
                                         static_cast<uint16_t>(head.f.FTIME & 0xFFFF), new_t);
            if (!ok_old || !ok_new || old_t > new_t) {
                int answer;
                if (file[1] == ':')
                    answer = install::confirm("File \"%s\" has a newer modification time. Overwrite?", file);
                else if (installdir_has_slash())
                    answer = install::confirm("File \"%s%s\" has a newer modification time. Overwrite?",
                                              install::installdir, file);
                else
                    answer = install::confirm("File \"%s\\%s\" has a newer modification time. Overwrite?",
                                              install::installdir, file);
                if (answer == install::CONFIRM_ALL) {
                    sddall = 1;
                    f_ovrall = 1;
                } else if (answer == install::CONFIRM_NO) {
                    return -1;
                } else if (answer == install::CONFIRM_CANCEL) {
                    f_err = 255;
                    install::installstate = 2;
                    return -1;
                }
            }
        }
        fs.attrFile = 0;
        DosSetPathInfo(file, FIL_STANDARD, &fs, sizeof fs, 0);
        if (f_ovrall != 1) {
            int answer;
            if (installdir_has_slash())
                answer = install::confirm("Overwrite file \"%s%s\"?", install::installdir, file);
            else
                answer = install::confirm("Overwrite file \"%s\\%s\"?", install::installdir, file);
            if (answer == install::CONFIRM_ALL) {
                f_ovrall = 1;
            } else if (answer == install::CONFIRM_NO) {
                return -1;
            } else if (answer == install::CONFIRM_CANCEL) {
                f_err = 255;
                return -1;
            }
        }
        if (ovr_delete(file)) return -1;
    }

    // A termination request held up only by files being finished ends the
    // process before another one is begun.
    if (term_pending) {
        settle_files();
        end_after_signal();
    }
    dest_open = 1;  // a termination request from here on waits for the clean-up
    const int h = crt::open(file, O_WRONLY | O_CREAT | O_TRUNC, 0766);
    if (h < 0) {
        dest_open = 0;
        if (term_pending) {
            settle_files();
            end_after_signal();
        }
        install::error("Could not create destination file \"%s\".", file);
        return h;
    }
    if (!no_update) log_path("FileInst", file);
    return h;
}

}  // namespace sfxace
