// The extractor's host for vlace: messages on stderr, no questions asked, and
// an archive view over host files.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <strings.h>

#include "host.h"
#include "unace.h"
#include "vlace.h"

namespace install {

int installstate = 0;
int current_file = 0;
int files = 0;
const char* reason = nullptr;
char installdir[260];
// Entries meant for the user's directory stay below the extraction folder.
char installdir2[261] = "USERDIR";
const char* selfname = nullptr;
FILE* logfile = nullptr;

// Does nothing while logfile is null. The flush after each record keeps the log complete up to the
// last call if the program dies.
void log_record(const char* format, ...) {
    if (!logfile) return;
    va_list ap;
    va_start(ap, format);
    std::vfprintf(logfile, format, ap);
    va_end(ap);
    std::fflush(logfile);
}

namespace {

// Text beyond 2047 bytes is cut off by vsnprintf.
std::string format_text(const char* format, va_list ap) {
    char text[2048];
    std::vsnprintf(text, sizeof text, format, ap);
    std::string s = text;
    // The extractor's messages come framed in line breaks for a message box.
    while (!s.empty() && (s.front() == '\n' || s.front() == '\r')) s.erase(0, 1);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

}  // namespace

// Counts and remembers the message even when quiet. cmd_test depends on this: it compares
// error_count before and after an entry and prints last_error.
void error(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    const std::string text = format_text(format, ap);
    va_end(ap);
    vlace::error_count++;
    vlace::last_error = text;
    if (vlace::quiet) return;
    // Empty when the current header is not a file block; the message then names the archive alone.
    const std::string entry = vlace::entry_name();
    if (entry.empty())
        std::fprintf(stderr, "vlace: %s: %s\n", vlace::archive_name.c_str(), text.c_str());
    else
        std::fprintf(stderr, "vlace: %s: %s: %s\n", vlace::archive_name.c_str(), entry.c_str(), text.c_str());
}

// Returns the length of the stripped text, without the "vlace: " prefix.
int mesg(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    const std::string text = format_text(format, ap);
    va_end(ap);
    std::fprintf(stderr, "vlace: %s\n", text.c_str());
    return static_cast<int>(text.size());
}

// Answers the extractor's questions in place of a user. The kind of question is told from the
// wording of `format`, and the lengths 16 and 14 are those of the literals, so a changed wording
// falls through to the general answers below.
int confirm(const char* format, ...) {
    if (!std::strncmp(format, "Ready to process", 16)) {
        // Volumes are followed when they exist; a missing one ends the archive.
        if (sfxace::view->exists(sfxace::aname)) return CONFIRM_ALL;
        // Goes through error() so that the missing volume counts towards the exit status.
        error("next volume \"%s\" not found", sfxace::aname);
        return CONFIRM_CANCEL;
    }
    // Comes after the volume question, so -o cannot confirm a volume that does not exist.
    if (vlace::overwrite) return CONFIRM_ALL;
    // An entry gets at most one No: the first question it is asked.
    if (!std::strncmp(format, "Overwrite file", 14) || std::strstr(format, "newer modification time"))
        std::fprintf(stderr, "vlace: %s: kept the existing file (-o overwrites)\n", vlace::entry_name().c_str());
    return CONFIRM_NO;
}

// Returns memory from strdup that the caller must free. Inserted text is not searched again, so
// replacing "USERDIR" with an installdir2 of "USERDIR" still ends.
char* replacestr(const char* text, const char* find, const char* with) {
    std::string out;
    const size_t fl = std::strlen(find);
    // An empty `find` would match everywhere without moving `p`, and the loop would not end.
    if (!fl) return strdup(text);
    for (const char* p = text; *p;) {
        if (!std::strncmp(p, find, fl)) {
            out += with;
            p += fl;
        } else {
            out += *p++;
        }
    }
    return strdup(out.c_str());
}

// Passes the extractor's call on to the hook; cmd_extract uses it to note directories.
void DoGUI() {
    if (vlace::entry_reached) vlace::entry_reached();
}

}  // namespace install

namespace vlace {

std::string archive_name;
bool quiet;
std::string last_error;
int error_count;
bool overwrite;
void (*entry_reached)();

namespace {

// The view functions below share this one open file, so a single archive or volume can be read at
// a time.
FILE* host_file;
long host_size;

// The file `name`, or one in its folder whose name differs only in case
// (volumes are named .C00 by the archiver, .c00 by some copies).
bool resolve(const char* name, std::string& found) {
    namespace fs = std::filesystem;
    // The error_code overloads are used so that an unreadable folder gives "not found" instead of
    // an exception.
    std::error_code ec;
    // An exact match wins; the folder is searched only when there is none.
    if (fs::is_regular_file(name, ec)) {
        found = name;
        return true;
    }
    const fs::path p(name);
    // A bare name such as "x.c00" has no parent path, so the current folder is searched.
    const fs::path dir = p.has_parent_path() ? p.parent_path() : fs::path(".");
    const std::string want = p.filename().string();
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (strcasecmp(it->path().filename().string().c_str(), want.c_str()) == 0 && it->is_regular_file(ec)) {
            found = it->path().string();
            return true;
        }
    }
    return false;
}

// Returns 0 on success and -1 on failure. The size is taken by seeking to the end, and the seek
// back makes reading start at offset 0.
int host_open(const char* name) {
    std::string path;
    if (!resolve(name, path)) return -1;
    host_file = std::fopen(path.c_str(), "rb");
    if (!host_file) return -1;
    std::fseek(host_file, 0, SEEK_END);
    host_size = std::ftell(host_file);
    std::fseek(host_file, 0, SEEK_SET);
    return 0;
}

// Bytes read before an error are still returned; -1 comes only when nothing was read. The end of
// the file gives 0.
long host_read(void* b, long n) {
    if (!host_file || n <= 0) return 0;
    const size_t got = std::fread(b, 1, static_cast<size_t>(n), host_file);
    if (got == 0 && std::ferror(host_file)) return -1;
    return static_cast<long>(got);
}

int host_lseek(int64_t off, int whence) {
    if (!host_file) return 0;
    if (whence == 0)
        std::fseek(host_file, static_cast<long>(off), SEEK_SET);
    else if (whence == 1)
        std::fseek(host_file, static_cast<long>(off), SEEK_CUR);
    return 0;
}

long host_tell() { return host_file ? std::ftell(host_file) : 0; }

// Clearing the pointer makes a second close harmless and lets later reads return 0.
int host_close() {
    if (host_file) std::fclose(host_file);
    host_file = nullptr;
    return 0;
}

long host_size_of() { return host_size; }

bool host_exists(const char* name) {
    std::string found;
    return resolve(name, found);
}

// Filled by position, so the order must match the members of archive_view.
const sfxace::archive_view host_view = {
    host_open, host_read, host_lseek, host_tell, host_close, host_size_of, host_exists,
};

}  // namespace

std::string entry_name() {
    using namespace sfxace;
    if (head.h.HEAD_TYPE != FILE_BLK || !head.f.FNAME_SIZE) return {};
    // The length comes from the archive, so it is capped at fname_max. strnlen also stops at a
    // zero byte: size 5 with "ab", a zero and two more bytes gives "ab".
    const size_t n = head.f.FNAME_SIZE < fname_max ? head.f.FNAME_SIZE : fname_max;
    return std::string(reinterpret_cast<const char*>(head.f.FNAME), strnlen(reinterpret_cast<const char*>(head.f.FNAME), n));
}

// On success the caller must end with close_host_archive. The probe open comes first so that a
// missing or unreadable file gets its own reason rather than "no ACE archive found".
bool open_host_archive(const char* path) {
    using namespace sfxace;
    archive_name = path;
    std::string found;
    if (!resolve(path, found)) {
        // A folder search that finds no match may leave errno at 0, which would print as success;
        // ENOENT stands in then.
        std::fprintf(stderr, "vlace: %s: cannot open: %s\n", path, std::strerror(errno ? errno : ENOENT));
        return false;
    }
    FILE* probe = std::fopen(found.c_str(), "rb");
    if (!probe) {
        std::fprintf(stderr, "vlace: %s: cannot open: %s\n", path, std::strerror(errno));
        return false;
    }
    std::fclose(probe);
    resetglobals();
    view = &host_view;
    init_unace();
    if (f_err) {
        std::fprintf(stderr, "vlace: out of memory\n");
        return false;
    }
    // aname is a fixed buffer and needs room for the closing zero, hence >=.
    if (std::strlen(path) >= sizeof aname) {
        std::fprintf(stderr, "vlace: %s: archive name too long\n", path);
        return false;
    }
    std::strcpy(aname, path);
    const bool was_quiet = quiet;
    // Messages while looking for the archive header are held back, so a failure prints just the
    // one line below.
    quiet = true;
    const int ok = open_archive(1);
    quiet = was_quiet;
    if (!ok) {
        std::fprintf(stderr, "vlace: %s: no ACE archive found\n", path);
        error_count = 0;
        done_unace();
        return false;
    }
    // Errors counted while opening must not make the command's exit status 1.
    error_count = 0;
    return true;
}

void close_host_archive() {
    host_close();
    sfxace::done_unace();
}

bool report_damage() {
    using namespace sfxace;
    // Both values mean there is no damage to report; the last branch below takes whatever value is
    // not named.
    if (arc_end == arc_end_t::clean || arc_end == arc_end_t::none) return false;
    const char* why = arc_end == arc_end_t::truncated ? "archive cut short" :
                      arc_end == arc_end_t::bad_crc   ? "damaged block header" :
                                                        "block size out of range";
    std::fprintf(stderr, "vlace: %s: archive damaged at offset %ld (%s)\n", aname, arc_end_offset, why);
    return true;
}

}  // namespace vlace
