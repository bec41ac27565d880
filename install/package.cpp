#include "package.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "archive_view.h"
#include "host.h"
#include "os2crt.h"
#include "unace.h"

namespace install {

char* INSTALLER_APPLICATION;
char* INSTALLER_VERSION;
char* INSTALLER_TITLE;
char* INSTALLER_PATH;
char* INSTALLER_FOLDER;
char* INSTALLER_PROGRAM;
char* INSTALLER_SHADOW;
char* INSTALLER_OBJECT;
char* INSTALLER_SETS;
char* INSTALLER_SYSVAR;
char* INSTALLER_SYSLINE;
char* INSTALLER_CONFIRM_WPS;
char* INSTALLER_CONFIRM_CONFIGSYS;
char* INSTALLER_CONFIRM_OVERWRITE;
int32_t INSTALLER_PACKAGE_COUNT;
char* INSTALLER_PACKAGES[max_packages];

FILE* self;
int32_t aceoffset;
int32_t packagesize;

namespace {

// "VELTRA-HEADER" and "VELTRA-ACE", two letters per byte, so that the image
// itself never holds the marker a search must only find in the package.
const char header_marker[] = "FGEFEMFEFCEBCNEIEFEBEEEFFC";
const char ace_marker[] = "FGEFEMFEFCEBCNEBEDEF";
constexpr int header_marker_len = 13;
constexpr int header_buffer = 32384;

char** const text_fields[14] = {
    &INSTALLER_APPLICATION, &INSTALLER_VERSION, &INSTALLER_TITLE, &INSTALLER_PATH,
    &INSTALLER_FOLDER, &INSTALLER_PROGRAM, &INSTALLER_SHADOW, &INSTALLER_OBJECT,
    &INSTALLER_SETS, &INSTALLER_SYSVAR, &INSTALLER_SYSLINE, &INSTALLER_CONFIRM_WPS,
    &INSTALLER_CONFIRM_CONFIGSYS, &INSTALLER_CONFIRM_OVERWRITE,
};

void set_text(char*& var, const char* value) {
    std::free(var);
    var = strdup(value);
}

// Stands in for the toolkit's sleep that keeps the message loop running.
void gk_main_sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

int view_open(const char* name) { return aceopen(name, 0); }
long view_read(void* b, long n) { return aceread(b, n); }
int view_lseek(int64_t off, int whence) { return acelseek(off, whence); }
long view_tell() { return acetell(0); }
int view_close() { return aceclose(0); }

const sfxace::archive_view package_view = {
    view_open, view_read, view_lseek, view_tell, view_close, acesize, nullptr,
};

}  // namespace

char* decode(const char* input) {
    const size_t len = std::strlen(input);
    char* out = static_cast<char*>(std::malloc(len / 2 + 1));
    size_t o = 0;
    for (size_t i = 0; input[i] && input[i + 1]; i += 2)
        out[o++] = static_cast<char>(((input[i] - 'A') << 4) | (input[i + 1] - 'A'));
    out[o] = 0;
    return out;
}

int checktext(const char* text, const char* buffer, int buflen) {
    const int l = static_cast<int>(std::strlen(text));
    for (int i = 0; i < buflen - l; i++)
        if (std::memcmp(buffer + i, text, l) == 0) return i;
    return -1;
}

namespace {

// Where, in the file `self` was last searched, the first occurrence of a
// text's first bytes was found. Every marker begins alike, so the searches
// after the first one start behind the installer's own image, which holds
// none. It stands for one file: same device, inode, size and times.
struct {
    bool valid = false;
    struct stat file {};
    std::string lead;
    long at = -1;  // -1: nowhere
} first_lead;

constexpr size_t lead_size = 7;

bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// First offset at or after `from` where `text` starts with at least one byte
// of the file behind it, or -1. The file is read in big blocks, each
// starting with the last bytes of the one before so that a text across the
// seam is seen whole.
long search_from(long from, const char* text, size_t l) {
    std::vector<char> block(size_t(256) * 1024 + l);
    std::fseek(self, from, SEEK_SET);
    long base = from;
    size_t kept = 0;
    while (true) {
        const size_t got = std::fread(block.data() + kept, 1, block.size() - kept, self);
        if (got == 0) return -1;
        const size_t valid = kept + got;
        if (const void* hit = memmem(block.data(), valid - 1, text, l))
            return base + static_cast<long>(static_cast<const char*>(hit) - block.data());
        kept = l < valid ? l : valid;
        std::memmove(block.data(), block.data() + valid - kept, kept);
        base += static_cast<long>(valid - kept);
    }
}

}  // namespace

long findtext(const char* text) {
    // As with the 512-byte windows, a text counts only with at least one
    // byte of the file behind it.
    const size_t l = std::strlen(text);
    struct stat st;
    const bool known = fstat(fileno(self), &st) == 0;
    if (l < lead_size || !known) return search_from(0, text, l);
    const std::string lead(text, lead_size);
    if (!first_lead.valid || first_lead.lead != lead || !same_file(first_lead.file, st)) {
        first_lead.valid = false;
        first_lead.at = search_from(0, lead.c_str(), lead_size);
        first_lead.file = st;
        first_lead.lead = lead;
        first_lead.valid = true;
    }
    // Nothing before the first occurrence of its first bytes can be the text.
    return first_lead.at < 0 ? -1 : search_from(first_lead.at, text, l);
}

int loadheader() {
    std::vector<char> buffer(header_buffer + 1, 0);
    char* marker = decode(header_marker);
    const long offset = findtext(marker);
    std::free(marker);
    if (offset < 0) {
        mesg("Could not find Selfinstaller header in executable.");
        std::exit(2);
    }
    std::fseek(self, offset + header_marker_len, SEEK_SET);
    const size_t got = std::fread(buffer.data(), 1, header_buffer, self);
    int entry = 0;
    size_t start = 0;
    for (size_t i = 0; i < got; i++) {
        const char c = buffer[i];
        if (c != '-' && c != '~') continue;
        buffer[i] = 0;
        const char* field = buffer.data() + start;
        if (entry < 14)
            set_text(*text_fields[entry], field);
        else if (entry == 14)
            INSTALLER_PACKAGE_COUNT = std::atoi(field);
        else if (entry - 15 < max_packages)
            set_text(INSTALLER_PACKAGES[entry - 15], field);
        // Names beyond the twentieth have no place and are not kept.
        start = i + 1;
        if (c == '~') return 1;
        entry++;
    }
    return 0;
}

int aceseek_entry(int num) {
    if (self) {
        std::fclose(self);
        self = nullptr;
    }
    for (int attempt = 0; attempt < 8; attempt++) {
        self = crt::fopen(selfname, "rb");
        // The archive is read in small pieces; fewer, larger reads serve them.
        if (self) setvbuf(self, nullptr, _IOFBF, 64 * 1024);
        if (self) break;
        if (attempt < 7) gk_main_sleep(200);
    }
    if (!self) {
        mesg("Could not reopen SFX archive for reading!");
        std::exit(1);
    }
    char* decoded = decode(ace_marker);
    const std::string marker = decoded + std::to_string(num);
    std::free(decoded);
    const long offset = findtext(marker.c_str());
    if (offset < 0) {
        mesg("Could not find ACE header in executable.");
        std::exit(2);
    }
    const long fields_at = offset + static_cast<long>(marker.size());
    std::fseek(self, fields_at, SEEK_SET);
    char fields[101] = {};
    const size_t got = std::fread(fields, 1, 100, self);
    int field = 0;
    size_t start = 0, data = 0;
    for (size_t i = 0; i < got; i++) {
        if (fields[i] != '-' && fields[i] != '~') continue;
        const char sep = fields[i];
        fields[i] = 0;
        if (field == 0) {
            current_file = 0;
            files = std::atoi(fields + start);
        } else if (field == 1) {
            packagesize = std::atoi(fields + start);
        }
        field++;
        start = i + 1;
        if (sep == '~') {
            data = i + 1;
            break;
        }
    }
    aceoffset = static_cast<int32_t>(fields_at + static_cast<long>(data));
    std::fseek(self, aceoffset, SEEK_SET);
    return 1;
}

int aceopen(const char* path, int flags) {
    (void)path;
    (void)flags;
    if (self) std::fseek(self, aceoffset, SEEK_SET);
    return 0;
}

long aceread(void* buffer, long count) {
    if (!self || count <= 0) return 0;
    const long left = packagesize - (std::ftell(self) - aceoffset);
    if (left <= 0) return 0;
    const size_t want = static_cast<size_t>(count < left ? count : left);
    const size_t got = std::fread(buffer, 1, want, self);
    if (got == 0 && std::ferror(self)) return -1;
    return static_cast<long>(got);
}

int acelseek(int64_t offset, int whence) {
    if (!self) return 0;
    if (whence == 0)
        std::fseek(self, static_cast<long>(aceoffset + offset), SEEK_SET);
    else if (whence == 1 && offset != 0)  // standing still would drop what the stream has read ahead
        std::fseek(self, static_cast<long>(offset), SEEK_CUR);
    return 0;
}

long acetell(int handle) {
    (void)handle;
    return self ? std::ftell(self) - aceoffset : 0;
}

int aceclose(int handle) {
    (void)handle;
    // Closing twice (a failed open_archive already closed it) does nothing.
    if (self) std::fclose(self);
    self = nullptr;
    return 0;
}

long acesize() { return packagesize; }

int installer_unpack(const char* filename, int operation) {
    using namespace sfxace;
    view = &package_view;
    init_unace();
    std::strcpy(aname, "installer");
    if (filename) f_ovrall = 1;
    if (open_archive(1)) {
        if (adat.vol_num == 0 && operation == 2) extract_files(0, 0, filename);
        aceclose(archan);
    }
    done_unace();
    return 0;
}

}  // namespace install
