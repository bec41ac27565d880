#include "unace.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bsedos.h"
#include "host.h"
#include "os2crt.h"
#include "uac_comm.h"
#include "uac_crc.h"
#include "uac_crt.h"
#include "uac_dcpr.h"
#include "uac_sys.h"

namespace sfxace {

namespace {

uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Set while a further volume is opened in the middle of an entry: its main
// comment must not be decoded then, as that would reuse the input words and
// tables of the entry being decoded.
bool in_volume_change;

// Decoded bytes gathered before each write to the destination file.
constexpr size_t out_buffer_size = 256 * 1024;

}  // namespace

void init_unace() {
    buf_rd = static_cast<uint32_t*>(std::malloc(4096));
    buf = static_cast<uint8_t*>(std::malloc(1024));
    buf_wr = static_cast<uint8_t*>(std::malloc(2048));
    readbuf = static_cast<uint8_t*>(std::malloc(readbuf_size));
    if (!buf_rd || !buf || !buf_wr || !readbuf) f_err = 1;
    make_crctable();
    dcpr_init();
    set_handler();
}

void resetglobals() {
    t_head = &head.h;
    t_mhead = &head.m;
    t_fhead = &head.f;
    std::memset(&head, 0, sizeof head);
    readbuf = nullptr;
    buf = nullptr;
    buf_rd = nullptr;
    buf_wr = nullptr;
    skipsize = 0;
    archan = 0;
    wrhan = 0;
    std::memset(aname, 0, sizeof aname);
    adat = tadat{};
    f_err = 0;
    f_ovrall = 0;
    f_allvol_pr = 0;
    rd_crc = 0;
    comm = nullptr;
    comm_cpr_size = 0;
    user_break = 0;
    arc_end = arc_end_t::none;
    arc_end_offset = 0;
    in_volume_change = false;
    dcpr_reset();
}

void done_unace() {
    std::free(buf_rd);
    std::free(buf);
    std::free(buf_wr);
    std::free(readbuf);
    buf_rd = nullptr;
    buf = nullptr;
    buf_wr = nullptr;
    readbuf = nullptr;
    std::free(dcpr_text);
    dcpr_text = nullptr;
}

int cancel() {
    // The process is ending: nobody is left to answer a message.
    if (term_pending) return f_err = 255;
    if (user_break && f_err != 255) {
        f_err = 255;
        install::error("\nUser break\n");
    }
    return f_err;
}

static int header_end(arc_end_t why, long at) {
    arc_end = why;
    arc_end_offset = at;
    return 0;
}

int read_header(int print_err) {
    if (!readbuf || !buf) return 0;
    view->lseek(skipsize, 1);
    skipsize = 0;
    const long start = view->tell();
    uint8_t lead[4];
    const long got = view->read(lead, 4);
    if (got < 4) {
        const bool clean = got == 0 && view->tell() >= view->size();
        return header_end(clean ? arc_end_t::clean : arc_end_t::truncated, start);
    }
    const uint16_t head_crc = le16(lead);
    const uint16_t head_sz = le16(lead + 2);
    const int n = head_sz < readbuf_size ? head_sz : readbuf_size;
    if (view->read(readbuf, n) < n) return header_end(arc_end_t::truncated, start);
    std::memset(readbuf + n, 0, readbuf_size - n);
    uint32_t crc = getcrc(0xFFFFFFFFu, readbuf, n);
    for (int rest = head_sz - n; rest > 0;) {
        const int piece = rest < 1024 ? rest : 1024;
        if (view->read(buf, piece) < piece) return header_end(arc_end_t::truncated, start);
        crc = getcrc(crc, buf, piece);
        rest -= piece;
    }

    tacehead& h = head.h;
    h.HEAD_CRC = head_crc;
    h.HEAD_SIZE = head_sz;
    h.HEAD_TYPE = readbuf[0];
    h.HEAD_FLAGS = le16(readbuf + 1);
    h.ADDSIZE = 0;
    if (h.HEAD_FLAGS & ACE_ADDSIZE) {
        h.ADDSIZE = le32(readbuf + 3);
        // A block cannot be larger than a view can seek; a size beyond that
        // would move backwards and read the same headers over and over.
        if (h.ADDSIZE > 0x7FFFFFFFu) return header_end(arc_end_t::bad_size, start);
        skipsize = static_cast<int32_t>(h.ADDSIZE);
    }
    const bool correct = (crc & 0xFFFF) == head_crc;

    if (correct || print_err == 0) {
        const uint8_t* r = readbuf;
        if (h.HEAD_TYPE == MAIN_BLK) {
            tacemhead& m = head.m;
            m.HEAD_CRC = h.HEAD_CRC;
            m.HEAD_SIZE = h.HEAD_SIZE;
            m.HEAD_TYPE = h.HEAD_TYPE;
            m.HEAD_FLAGS = h.HEAD_FLAGS;
            std::memcpy(m.ACESIGN, r + 3, 7);
            m.VER_MOD = r[10];
            m.VER_CR = r[11];
            m.HOST_CR = r[12];
            m.VOL_NUM = r[13];
            m.TIME_CR = le32(r + 14);
            m.RES1 = le16(r + 18);
            m.RES2 = le16(r + 20);
            m.RES = le32(r + 22);
            m.AV_SIZE = r[26];
            std::memset(m.AV, 0, sizeof m.AV);
            if (n > 27) std::memcpy(m.AV, r + 27, n - 27);
        } else if (h.HEAD_TYPE == FILE_BLK) {
            tacefhead& f = head.f;
            f.HEAD_CRC = h.HEAD_CRC;
            f.HEAD_SIZE = h.HEAD_SIZE;
            f.HEAD_TYPE = h.HEAD_TYPE;
            f.HEAD_FLAGS = h.HEAD_FLAGS;
            f.PSIZE = le32(r + 3);
            f.SIZE = le32(r + 7);
            f.FTIME = le32(r + 11);
            f.ATTR = le32(r + 15);
            f.CRC32 = le32(r + 19);
            f.TECH.TYPE = r[23];
            f.TECH.QUAL = r[24];
            f.TECH.PARM = le16(r + 25);
            f.RESERVED = le16(r + 27);
            f.FNAME_SIZE = le16(r + 29);
            std::memset(f.FNAME, 0, sizeof f.FNAME);
            if (n > 31) std::memcpy(f.FNAME, r + 31, n - 31);
        }
    }
    if (!correct) return header_end(arc_end_t::bad_crc, start);
    return 1;
}

int read_arc_head() {
    static const char sign[] = "**ACE**";
    if (!buf) return 0;
    std::memset(buf, 0, 1024);
    long base = 0;
    int fill = 0;
    while (view->tell() < view->size() && base <= 65535) {
        const long got = view->read(buf + fill, 1024 - fill);
        if (got <= 0) break;
        for (long i = 0; i + 7 <= fill + got; i++) {
            if (std::memcmp(buf + i, sign, 7) != 0) continue;
            const long at = base - fill + i - 7;
            if (at < 0) continue;  // a header cannot start before the archive
            view->lseek(at, 0);
            if (read_header(0)) {
                adat.sol = (head.m.HEAD_FLAGS & ACE_SOLID) ? 1 : 0;
                adat.vol = (head.m.HEAD_FLAGS & ACE_MULT_VOL) ? 1 : 0;
                adat.vol_num = head.m.VOL_NUM;
                adat.time_cr = head.m.TIME_CR;
                arc_end = arc_end_t::none;
                return 1;
            }
        }
        base += got;
        view->lseek(base, 0);
        std::memmove(buf, buf + 512, 512);
        fill = 512;
    }
    return 0;
}

int open_archive(int print_err) {
    (void)print_err;
    archan = view->open(aname);
    if (archan < 0) {
        install::error("Could not open archive \"%s\".", aname);
        return 0;
    }
    if (!read_arc_head()) {
        install::error("Invalid embedded archive file.");
        view->close();
        return 0;
    }
    if (!in_volume_change) comment_out("Main comment:");
    return 1;
}

int read_adds_blk(uint8_t* buffer, int len) {
    const int len_at_start = len;
    long total = 0;
    while (f_err == 0 && len > 0 && skipsize > 0) {
        const int i = len < skipsize ? len : skipsize;
        skipsize -= i;
        const long got = view->read(buffer, i);
        if (got < 0) {
            install::error("\nRead error\n");
            f_err = 6;
        } else {
            total += got;
        }
        if (skipsize == 0 && (head.h.HEAD_FLAGS & ACE_SP_AFTER) && head.h.HEAD_TYPE == FILE_BLK) {
            if (!proc_next_vol()) break;
        }
        buffer += i;
        len -= i;
    }
    return static_cast<int>(total < len_at_start ? total : len_at_start);
}

int proc_next_vol() {
    if (!view->exists) {
        // The view holds one archive: leave it open for its owner to close.
        char name[fname_max + 1];
        const int n = head.f.FNAME_SIZE < fname_max ? head.f.FNAME_SIZE : fname_max;
        std::memcpy(name, head.f.FNAME, n);
        name[n] = 0;
        install::error("Invalid embedded archive file: \"%s\" continues in a next volume.", name);
        f_err = 5;
        return 0;
    }
    view->close();
    get_next_volname();
    in_volume_change = true;
    const int ok = proc_vol();
    in_volume_change = false;
    if (!ok) return 0;
    if (!read_header(1)) {
        f_err = 6;
        return 0;
    }
    return 1;
}

int proc_vol() {
    if (!view->exists(aname) || !f_allvol_pr) {
        do {
            const int answer = install::confirm("Ready to process %s?", aname);
            f_allvol_pr = answer == install::CONFIRM_ALL ? 1 : 0;
            if (answer == install::CONFIRM_NO || answer == install::CONFIRM_CANCEL) {
                f_err = 3;
                return 0;
            }
        } while (!view->exists(aname));
    }
    if (!open_archive(1)) {
        f_err = 5;
        return 0;
    }
    return 1;
}

void get_next_volname() {
    char* base = aname;
    for (char* p = aname; *p; p++)
        if (*p == '\\' || *p == '/') base = p + 1;
    char* dot = std::strrchr(base, '.');
    const size_t len = std::strlen(aname);
    if (!dot) {
        if (len + 4 < sizeof aname) std::memcpy(aname + len, ".C00", 5);
        return;
    }
    if (dot[1] == 0) {
        // Nothing behind the '.': C00 takes its place and the two after it.
        if (static_cast<size_t>(dot - aname) + 4 <= sizeof aname) std::memcpy(dot, "C00", 4);
        return;
    }
    char* ext = dot + 1;
    const size_t ext_len = std::strlen(ext);
    if (static_cast<size_t>(ext - aname) + 4 > sizeof aname) return;
    const int c1 = ext_len > 1 ? ext[1] : 0, c2 = ext_len > 2 ? ext[2] : 0;
    int n = 10 * (c1 - '0') + (c2 - '0');
    if (c1 < '0' || c1 > '9' || c2 < '0' || c2 > '9') n = -1;
    if (ext[0] >= '0' && ext[0] <= '9') n += 100 * (ext[0] - '0');
    n++;
    if (n < 100) {
        ext[0] = 'C';
        ext[1] = static_cast<char>('0' + n / 10);
        ext[2] = static_cast<char>('0' + n % 10);
    } else {
        ext[0] = static_cast<char>('0' + (n / 100) % 10);
        ext[1] = static_cast<char>('0' + (n / 10) % 10);
        ext[2] = static_cast<char>('0' + n % 10);
    }
    if (ext_len < 3) ext[3] = 0;
}

bool safe_entry_name(const char* name) {
    if (!name[0] || name[0] == '\\' || name[0] == '/' || name[1] == ':') return false;
    const char* p = name;
    while (true) {
        const char* e = p;
        while (*e && *e != '\\' && *e != '/') e++;
        if (e - p == 2 && p[0] == '.' && p[1] == '.') return false;
        if (!*e) return true;
        p = e + 1;
    }
}

namespace {

// The entry's date and time for all three times; the rest as queried.
void give_times(const char* path, uint32_t ftime) {
    FILESTATUS3 fs{};
    DosQueryPathInfo(path, FIL_STANDARD, &fs, sizeof fs);
    const uint16_t d = static_cast<uint16_t>(ftime >> 16);
    const uint16_t t = static_cast<uint16_t>(ftime & 0xFFFF);
    std::memcpy(&fs.fdateCreation, &d, 2);
    std::memcpy(&fs.ftimeCreation, &t, 2);
    std::memcpy(&fs.fdateLastAccess, &d, 2);
    std::memcpy(&fs.ftimeLastAccess, &t, 2);
    std::memcpy(&fs.fdateLastWrite, &d, 2);
    std::memcpy(&fs.ftimeLastWrite, &t, 2);
    DosSetPathInfo(path, FIL_STANDARD, &fs, sizeof fs, 0);
}

// Closing a written file and dating it wait on the file system; a helper
// thread does both while the next entries are decoded. Their results are
// not looked at, and nothing looks at such a file before the helper is done
// with it: an entry whose destination exists waits for it (settle_files),
// and so does the end of the loop.
class Finisher {
public:
    // The path for the helper: relative paths are taken with the current
    // directory the loop works in, as it is at the first file.
    std::string full_path(const char* path) {
        if (!prefix_known_) {
            prefix_known_ = true;
            ULONG disk = 0, map = 0;
            char dir[CCHMAXPATH];
            ULONG len = sizeof dir;
            if (DosQueryCurrentDisk(&disk, &map) == NO_ERROR &&
                DosQueryCurrentDir(0, reinterpret_cast<PBYTE>(dir), &len) == NO_ERROR) {
                prefix_ = std::string(1, static_cast<char>('@' + disk)) + ":\\" + dir;
                if (prefix_.back() != '\\') prefix_ += '\\';
            }
        }
        if (prefix_.empty() || path[1] == ':') return path;
        if (path[0] == '\\' || path[0] == '/') return prefix_.substr(0, 2) + path;
        return prefix_ + path;
    }
    void post(int fd, std::string path, uint32_t ftime) {
        std::unique_lock lock(mutex_);
        if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
        // A few files in hand at most: each holds a descriptor.
        changed_.wait(lock, [this] { return jobs_.size() < max_jobs; });
        files_finishing = 1;
        jobs_.push_back({fd, std::move(path), ftime});
        changed_.notify_all();
    }
    void settle() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return jobs_.empty() && !busy_; });
    }
    ~Finisher() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            changed_.notify_all();
        }
        if (worker_.joinable()) worker_.join();
    }

private:
    struct Job {
        int fd;
        std::string path;
        uint32_t ftime;
    };
    static constexpr size_t max_jobs = 64;

    void run() {
        std::unique_lock lock(mutex_);
        while (true) {
            changed_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) return;
            Job job = std::move(jobs_.front());
            jobs_.pop_front();
            busy_ = true;
            changed_.notify_all();
            lock.unlock();
            ::close(job.fd);
            give_times(job.path.c_str(), job.ftime);
            lock.lock();
            busy_ = false;
            changed_.notify_all();
            if (jobs_.empty()) {
                files_finishing = 0;
                // A termination request waited for these files.
                if (term_pending && !dest_open) end_after_signal();
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> jobs_;
    bool busy_ = false, stopping_ = false;
    std::thread worker_;
    std::string prefix_;
    bool prefix_known_ = false;
};

Finisher* finisher_now = nullptr;

}  // namespace

static void crc_print() {
    // An entry already stopped by an error has had its message.
    if (head.f.CRC32 != rd_crc && install::installstate != 2 && !f_err) install::error("CRC error reading archive!");
}

void extract_file() {
    // The decoder hands out small blocks; the file gets them in few large
    // writes. A failed write ends the entry as it always did, only later.
    static std::vector<uint8_t> out(out_buffer_size);
    size_t used = 0;
    bool write_failed = false;
    const auto flush = [&] {
        if (used > 0 && !write_failed && ::write(wrhan, out.data(), used) < static_cast<ssize_t>(used)) {
            install::error("\nWrite error\n");
            f_err = 7;
            write_failed = true;
        }
        used = 0;
    };
    while (!cancel()) {
        if (get_image) {
            const int n = dcpr_adds_blk(buf_wr, 2048);
            if (n == 0) break;
            if (image_size > 0x7FFFFFFF - n - 1) {
                install::error("\nNot enough memory or dictionary of archive too large.\n");
                f_err = 1;
                break;
            }
            char* grown = static_cast<char*>(std::realloc(image_data, image_size + n + 1));
            if (!grown) {
                install::error("\nNot enough memory or dictionary of archive too large.\n");
                f_err = 1;
                break;
            }
            image_data = grown;
            std::memcpy(image_data + image_size, buf_wr, n);
            image_size += n;
            image_data[image_size] = 0;
        } else {
            if (out.size() - used < 2048) flush();
            const int n = dcpr_adds_blk(out.data() + used, 2048);
            if (n == 0) break;
            used += static_cast<size_t>(n);
        }
    }
    if (!get_image) flush();
    crc_print();
}

void extract_files(int nopath, int test, const char* getfilename) {
    (void)test;
    // A termination request that came while files were written ends the
    // process once they are all finished, however the loop ends.
    struct EndIfTerminated {
        ~EndIfTerminated() {
            if (term_pending) end_after_signal();
        }
    } end_if_terminated;
    // Every file is closed and dated when the loop ends, however it ends.
    // The helper lives on this stack: a process ending meanwhile leaves it be.
    Finisher finisher;
    finisher_now = &finisher;
    struct Forget {
        ~Forget() { finisher_now = nullptr; }
    } forget;
    char stored[dest_path_size];
    char path[dest_path_size];
    while (true) {
        if (cancel()) return;
        if (!read_header(1)) return;
        if (head.h.HEAD_TYPE != FILE_BLK) continue;
        if (install::installstate == 2) return;
        install::current_file++;
        if (install::installstate == 1) install::DoGUI();
        comment_out("File comment:");

        const bool fits = ace_fname(stored, &head.f, nopath);
        if (!fits || !safe_entry_name(stored)) {
            if (getfilename && strcasecmp(stored, getfilename) != 0) continue;
            install::error("Invalid file name in archive: \"%s\".", stored);
            continue;
        }
        char* replaced = install::replacestr(stored, "USERDIR", install::installdir2);
        const char* dest = replaced ? replaced : stored;
        if (std::strlen(dest) > fname_max) {
            install::error("Invalid file name in archive: \"%s\".", stored);
            std::free(replaced);
            continue;
        }
        std::strcpy(path, dest);
        std::free(replaced);

        if (getfilename && strcasecmp(path, getfilename) != 0) continue;

        dcpr_init_file();
        if (f_err) continue;
        const bool to_file = !get_image;
        if (to_file) {
            wrhan = create_dest_file(path, static_cast<int>(head.f.ATTR));
            if (wrhan < 0) continue;
        }
        extract_file();
        if (to_file) {
            const int fd = wrhan;
            wrhan = -1;
            if (f_err) {
                // The entry was cut short: closed, dated and removed at once.
                ::close(fd);
                give_times(path, head.f.FTIME);
                crt::remove(path);
            } else {
                finisher.post(fd, finisher.full_path(path), head.f.FTIME);
            }
            dest_open = 0;
            // With files still being finished, the helper ends the process
            // when it is done with them.
            if (term_pending && !files_finishing) end_after_signal();
        }
    }
}

void settle_files() {
    if (finisher_now) finisher_now->settle();
}

}  // namespace sfxace
