/*
 * Stands in for the installer around the extractor: it defines the host's variables and functions,
 * and an archive view that reads from memory. Messages, questions and log records go into vectors
 * for the tests to compare, and questions are answered from a queue. The hooks on_gui and on_log
 * let a test act in the middle of a run. A test calls reset() before it sets variables or bytes,
 * since reset() clears both.
 */
#include "test_host.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace install {

int installstate;
int current_file;
int files;
const char* reason;
char installdir[260];
char installdir2[261];
const char* selfname;
FILE* logfile;

// Text beyond 4095 characters is cut off.
static std::string vformat(const char* format, va_list ap) {
    char text[4096];
    std::vsnprintf(text, sizeof text, format, ap);
    return text;
}

void log_record(const char* format, ...) {
    if (!logfile) return;
    va_list ap;
    va_start(ap, format);
    testhost::log.push_back(vformat(format, ap));
    va_end(ap);
    // The hook gets a reference into the log, so it must not add to or clear that vector while it
    // uses the text.
    if (testhost::on_log) testhost::on_log(testhost::log.back());
}

void error(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    testhost::errors.push_back(vformat(format, ap));
    va_end(ap);
    // As the installer's own: an error marks the run as failed.
    installstate = 2;
}

int mesg(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    testhost::messages.push_back(vformat(format, ap));
    va_end(ap);
    std::fprintf(stderr, "%s\n", testhost::messages.back().c_str());
    // The length of the message without the line break added on stderr.
    return static_cast<int>(testhost::messages.back().size());
}

int confirm(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    testhost::questions.push_back(vformat(format, ap));
    va_end(ap);
    if (testhost::answers.empty()) return CONFIRM_YES;
    // Copied first, because pop_front() destroys the element.
    const int a = testhost::answers.front();
    testhost::answers.pop_front();
    return a;
}

// Works from left to right and does not search the inserted text again: "aa" replaced by "b" in
// "aaa" gives "ba". The result comes from strdup(), so the caller frees it with free().
char* replacestr(const char* text, const char* find, const char* with) {
    std::string out;
    const size_t fl = std::strlen(find);
    for (const char* p = text; *p;) {
        // An empty search text would match without moving on and loop forever, hence the test of
        // its length.
        if (fl && !std::strncmp(p, find, fl)) {
            out += with;
            p += fl;
        } else {
            out += *p++;
        }
    }
    return strdup(out.c_str());
}

void DoGUI() {
    testhost::gui_calls++;
    if (testhost::on_gui) testhost::on_gui();
}

}  // namespace install

namespace testhost {

std::vector<std::string> errors;
std::vector<std::string> messages;
std::vector<std::string> questions;
std::deque<int> answers;
std::vector<std::string> log;
int gui_calls;
std::function<void()> on_gui;
std::function<void(const std::string&)> on_log;

namespace {

std::map<std::string, std::vector<unsigned char>> volumes;
std::vector<unsigned char> current;
long position;
bool is_open;

int mem_open(const char* name) {
    auto it = volumes.find(name);
    // An unknown name keeps the bytes given to use_memory_view() and still succeeds, so a single
    // archive opens under whatever name it is given.
    if (it != volumes.end()) current = it->second;
    position = 0;
    is_open = true;
    return 0;
}
long mem_read(void* b, long n) {
    if (!is_open || n <= 0 || position >= static_cast<long>(current.size())) return 0;
    // A read near the end is cut short: at position 8 of 10 bytes, a request for 5 gets 2.
    const long got = std::min<long>(n, static_cast<long>(current.size()) - position);
    std::memcpy(b, current.data() + position, got);
    position += got;
    return got;
}
// Seeks from the start or from the current position; another whence moves nothing. A position past
// the end is kept, and mem_read() then returns 0.
int mem_lseek(int64_t off, int whence) {
    if (whence == 0) position = static_cast<long>(off);
    else if (whence == 1) position += static_cast<long>(off);
    if (position < 0) position = 0;
    return 0;
}
long mem_tell() { return position; }
int mem_close() {
    is_open = false;
    return 0;
}
long mem_size() { return static_cast<long>(current.size()); }
bool mem_exists(const char* name) { return volumes.count(name) > 0; }

}  // namespace

// Filled by position, so the order must match the members of archive_view.
const sfxace::archive_view memory_view = {mem_open, mem_read, mem_lseek, mem_tell, mem_close, mem_size, mem_exists};

// Leaves sfxace's own globals, such as view and sddall, as they are.
void reset() {
    errors.clear();
    messages.clear();
    questions.clear();
    answers.clear();
    log.clear();
    gui_calls = 0;
    on_gui = nullptr;
    on_log = nullptr;
    volumes.clear();
    current.clear();
    position = 0;
    install::installstate = 0;
    install::current_file = 0;
    install::files = 0;
    install::reason = nullptr;
    std::memset(install::installdir, 0, sizeof install::installdir);
    std::memset(install::installdir2, 0, sizeof install::installdir2);
    install::logfile = nullptr;
}

void use_memory_view(const std::vector<unsigned char>& data) {
    // A copy, so the caller's bytes need not outlive the call.
    current = data;
    position = 0;
    sfxace::view = &memory_view;
}

void add_volume(const std::string& name, const std::vector<unsigned char>& data) { volumes[name] = data; }

}  // namespace testhost
