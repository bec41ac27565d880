// The extractor's host as --list needs it: the package reader positions on
// each package; messages go to stderr and nothing is asked.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host.h"

namespace install {

int installstate = 0;
int current_file = 0;
int files = 0;
const char* reason = nullptr;
char installdir[260];
char installdir2[261];
const char* selfname = nullptr;
FILE* logfile = nullptr;

void log_record(const char*, ...) {}

namespace {
// Messages are cut to 2047 characters. Line breaks at both ends are dropped because the text gets
// its own prefix and newline.
void say(const char* format, va_list ap) {
    char text[2048];
    std::vsnprintf(text, sizeof text, format, ap);
    std::string t = text;
    while (!t.empty() && (t.front() == '\n' || t.front() == '\r')) t.erase(t.begin());
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
    std::fprintf(stderr, "vlpack: %s\n", t.c_str());
}
}  // namespace

// Returns to the caller after recording the failure in installstate; mesg prints the same way but
// leaves the state alone.
void error(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    say(format, ap);
    va_end(ap);
    installstate = 2;
}

int mesg(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    say(format, ap);
    va_end(ap);
    return 0;
}

// Nobody can be asked during a listing, so every question is answered with cancel.
int confirm(const char*, ...) { return CONFIRM_CANCEL; }

// The result comes from strdup and must be released with free. Inserted text is not searched
// again, so replacing "a" by "aa" ends; an empty find gives a plain copy.
char* replacestr(const char* text, const char* find, const char* with) {
    std::string out;
    const size_t fl = std::strlen(find);
    for (const char* p = text; *p;) {
        if (fl && !std::strncmp(p, find, fl)) {
            out += with;
            p += fl;
        } else {
            out += *p++;
        }
    }
    return strdup(out.c_str());
}

void DoGUI() {}

}  // namespace install
