// The extractor's host for the benchmarks: nothing is asked, shown or logged;
// errors go to stderr.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "host.h"

namespace install {
int installstate, current_file, files;
const char* reason;
char installdir[260], installdir2[261];
const char* selfname;
FILE* logfile;
void log_record(const char*, ...) {}
void error(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    std::vfprintf(stderr, format, ap);
    va_end(ap);
    std::fputc('\n', stderr);
}
int mesg(const char*, ...) { return 0; }
int confirm(const char*, ...) { return CONFIRM_NO; }
char* replacestr(const char* text, const char*, const char*) { return strdup(text); }
void DoGUI() {}
}  // namespace install
