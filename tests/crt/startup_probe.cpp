// Prints what a program linked with the runtime sees at the start of main.
#include <cstdio>

#include "os2crt.h"
#include "os2emu.h"

int main(int argc, char** argv) {
    std::printf("argv0=%s\n", argc > 0 ? argv[0] : "");
    for (const char* name : {"TMP", "TEMP", "HOME"}) {
        const char* v = crt::getenv(name);
        std::printf("%s=%s\n", name, v ? v : "(unset)");
    }
    std::printf("tid=%d\n", crt::_gettid());
    if (argc > 1) std::printf("root=%s\n", os2emu::root_dir().c_str());
    return 0;
}
