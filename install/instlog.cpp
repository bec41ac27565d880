// The install log: the record writer and the two readers of the installer.
#include "instlog.h"

#include <cstdarg>
#include <cstring>
#include <unistd.h>

#include "engine_deps.h"
#include "os2crt.h"
#include "startup.h"
#include "textlines.h"

namespace install {

// Appends records to the install log through logfile, and reads the log back to find an earlier
// install directory or the files to delete after a failed run. Records are kept only between
// openlog and closelog; outside that span log_record returns without a sign. The readers do not
// use logfile: they open instlog on their own, load its lines, and let last_install_dir or
// unfinished_files pick the section.
FILE* logfile = nullptr;

bool openlog() {
    if (logfile) return true;
    logfile = crt::fopen(instlog, "ab");
    return logfile != nullptr;
}

void closelog() {
    if (logfile) fclose(logfile);
    // The null pointer makes a second close do nothing and lets openlog open the file again.
    logfile = nullptr;
}

void log_record(const char* format, ...) {
    FILE* f = logfile;
    if (!f) return;
    va_list ap, copy;
    va_start(ap, format);
    // The measuring pass uses up its argument list, so it gets a copy and the formatting pass
    // keeps the original.
    va_copy(copy, ap);
    int n = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(n > 0 ? size_t(n) : 0, '\0');
    if (n > 0) vsnprintf(text.data(), text.size() + 1, format, ap);
    va_end(ap);
    // Whatever else went through the stream goes first; the record itself is
    // one write on a descriptor opened for appending.
    fflush(f);
    int fd = fileno(f);
    const char* p = text.data();
    size_t left = text.size();
    // write may take fewer bytes than asked, so the loop goes on from where it stopped; an
    // interrupted call is repeated, any other error drops the rest of the record.
    while (left > 0) {
        ssize_t w = write(fd, p, left);
        if (w < 0) {
            if (errno == EINTR) continue;
            return;
        }
        p += w;
        left -= size_t(w);
    }
}

bool last_install_dir(const std::vector<std::string>& lines, std::string_view app, std::string& dir) {
    const size_t n = lines.size();
    const size_t none = size_t(-1);
    // Line numbers from 1, as the section rules count them.
    size_t found = none, end = none;
    for (size_t i = 0; i < n; ++i) {
        const std::string& line = lines[i];
        if (starts_with(line, '[') && contains(line, app)) {
            if (i + 1 >= n) break;  // a header as the last line opens nothing
            ++i;
            found = i + 1;
            // A later matching header starts afresh, which is how the last section wins.
            end = none;
            const std::string& version = lines[i];
            if (contains(version, "<End>") || starts_with(version, '[')) end = i + 1;
            continue;
        }
        if (found != none && end == none && (contains(line, "<End>") || starts_with(line, '['))) end = i + 1;
    }
    if (found == none) return false;
    size_t last = end == none ? n : end;
    // found is the version line's number from 1, and so the index from 0 of the line after it: a
    // header at index 0 and a version at index 1 give found = 2. If the version line already
    // closes the section, end equals found and nothing is searched.
    for (size_t i = found; i < last && i < n; ++i) {
        std::string_view line = chomp2(lines[i]);
        if (!contains(line, "<NewDir>")) continue;
        size_t comma = line.find(',');
        if (comma == line.npos) continue;
        dir.assign(line.substr(comma + 1));
        return true;
    }
    return false;
}

std::vector<std::string> unfinished_files(const std::vector<std::string>& lines, std::string_view app,
                                          std::string_view version) {
    const size_t n = lines.size();
    const size_t none = size_t(-1);
    size_t found = none;
    for (size_t i = 0; i < n; ++i) {
        if (!(starts_with(lines[i], '[') && contains(lines[i], app))) continue;
        if (i + 1 >= n) break;
        ++i;
        // A later section of another version leaves found alone, so the last section with the
        // wanted version is used.
        if (contains(lines[i], "<Version>") && contains(lines[i], version)) found = i + 1;
    }
    std::vector<std::string> paths;
    if (found == none) return paths;
    for (size_t i = found; i < n; ++i) {
        const std::string& line = lines[i];
        if (contains(line, "<FileInst>")) {
            size_t comma = line.find(',');
            // Only the first comma separates, so a path that contains commas stays whole.
            if (comma != line.npos) paths.emplace_back(chomp2(std::string_view(line).substr(comma + 1)));
        }
        if (contains(line, "<End>")) break;
    }
    return paths;
}

namespace {

bool read_log(std::vector<std::string>& lines) {
    FILE* f = crt::fopen(instlog, "rb");
    if (!f) return false;
    lines = read_lines(f);
    fclose(f);
    return true;
}

}  // namespace

void find_last_install() {
    std::vector<std::string> lines;
    if (!read_log(lines)) return;
    std::string dir;
    // A recorded path too long for the directory text is no usable answer.
    if (last_install_dir(lines, str(INSTALLER_APPLICATION), dir) && dir.find('\0') == dir.npos)
        setpath(installdir2, dir.c_str());
}

void delete_files() {
    std::vector<std::string> lines;
    if (!read_log(lines)) return;
    for (const std::string& path : unfinished_files(lines, str(INSTALLER_APPLICATION), str(INSTALLER_VERSION))) {
        crt::remove(path.c_str());
        // The count goes down for each recorded path, whether or not its file could be removed.
        --current_file;
        update_percent();
    }
}

}  // namespace install
