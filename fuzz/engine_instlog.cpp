// The install log readers: the installer's two and the uninstaller's.
#include <cstdint>
#include <cstdio>
#include <string>

#include "instlog.h"
#include "textlines.h"
#include "uninstall.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // The first line names the application and version the readers look for.
    size_t lf = text.find('\n');
    std::string_view head = text.substr(0, lf == text.npos ? 0 : lf);
    size_t bar = head.find('|');
    std::string app(head.substr(0, bar)), version(bar == head.npos ? "" : head.substr(bar + 1));
    std::vector<std::string> lines = install::split_lines(text.substr(lf == text.npos ? 0 : lf + 1));

    std::string dir;
    if (install::last_install_dir(lines, app, dir) && dir.find('\n') != std::string::npos) __builtin_trap();
    for (const std::string& f : install::unfinished_files(lines, app, version))
        if (f.find('\n') != std::string::npos) __builtin_trap();
    for (const vluninst::step& s : vluninst::plan(vluninst::sections_to_undo(lines, app, version))) {
        if ((s.kind == vluninst::step::delete_file || s.kind == vluninst::step::remove_dir) &&
            !vluninst::full_drive_path(s.path))
            __builtin_trap();  // a record that is not a full drive path is never followed
        (void)vluninst::describe(s);
    }

    // Reading a file line by line gives back the same lines.
    FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (f) {
        std::vector<std::string> read = install::read_lines(f);
        fclose(f);
        if (size && read != install::split_lines(text)) __builtin_trap();
    }
    return 0;
}
