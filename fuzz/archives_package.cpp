// The package behind an executable: marker search, header fields, archive
// marker fields and the archive view's bounds.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "os2emu.h"
#include "package.h"
#include "test_host.h"
#include "unace.h"

namespace install {
void settempdir() {}
}  // namespace install

namespace {

// Host path of the file that the emulated system sees as C:\FUZZ.EXE. Being empty also tells
// setup_once that it has not run yet.
std::string exe_path;

// Runs its body once per process, as the fuzzer calls the entry point again and again. The
// environment must be set before reload_settings.
void setup_once() {
    if (!exe_path.empty()) return;
    char tmpl[] = "/tmp/veltra-fuzz-package-XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    const std::string root = tmpl;
    std::filesystem::create_directories(root + "/C");
    setenv("OS2EMU_ROOT", root.c_str(), 1);
    setenv("OS2EMU_DRIVE_Z", "", 1);
    os2emu::reload_settings();
    exe_path = root + "/C/FUZZ.EXE";
    install::selfname = "C:\\FUZZ.EXE";
}

// decode returns an allocated string that is freed here; findtext gives a negative value when the
// text is absent.
bool has(const char* marker) {
    char* text = install::decode(marker);
    const bool found = install::findtext(text) >= 0;
    std::free(text);
    return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setup_once();
    testhost::reset();
    install::selfname = "C:\\FUZZ.EXE";
    FILE* f = std::fopen(exe_path.c_str(), "wb");
    if (!f) std::abort();
    // The fuzz input becomes the entire executable, replacing the previous one.
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    install::self = std::fopen(exe_path.c_str(), "rb");
    if (!install::self) std::abort();
    // Both searches end the process when nothing is found; look first.
    if (has("FGEFEMFEFCEBCNEIEFEBEEEFFC")) install::loadheader();
    std::fclose(install::self);
    install::self = nullptr;

    for (int k = 0; k < 3; k++) {
        install::self = std::fopen(exe_path.c_str(), "rb");
        char* base = install::decode("FGEFEMFEFCEBCNEBEDEF");
        // The markers searched for are the decoded base followed by 0, 1 or 2.
        const std::string marker = base + std::to_string(k);
        std::free(base);
        const bool found = install::findtext(marker.c_str()) >= 0;
        std::fclose(install::self);
        install::self = nullptr;
        if (!found) continue;
        install::aceseek_entry(k);
        install::aceopen(nullptr, 0);
        char buf[512];
        long total = 0;
        for (long n; (n = install::aceread(buf, sizeof buf)) > 0;) total += n;
        // The view must never yield more than the package's stated size: with 1000, reads of 512
        // and 488 pass, but one more byte aborts. A negative size is not checked.
        if (install::packagesize >= 0 && total > install::packagesize) std::abort();
        sfxace::resetglobals();
        sfxace::get_image = 1;
        install::installer_unpack("welcome.cmd", 2);
        sfxace::get_image = 0;
        // The unpacked image is freed here, and the pointer cleared so that the next pass cannot
        // meet a stale one.
        std::free(sfxace::image_data);
        sfxace::image_data = nullptr;
        sfxace::image_size = 0;
        if (install::self) std::abort();  // the package access closed the file
    }
    return 0;
}
