// vlpack: builds an installer from a package description.
#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "acepack_files.h"
#include "os2crt.h"
#include "pack.h"
#include "vlpack_list.h"

namespace {

// The limits and defaults in this text are typed in by hand. Changes to max_packages, the Package
// defaults or the ranges in parse_description_text have to be repeated here.
const char* usage =
    "usage: vlpack DESCRIPTION [-o OUTPUT] [--stub STUB]\n"
    "       vlpack --list INSTALLER\n"
    "\n"
    "Builds an installer: the stub program, the package header and one ACE\n"
    "archive per [package N] section of DESCRIPTION, in ascending order.\n"
    "\n"
    "  -o OUTPUT    the installer to write (default: DESCRIPTION's name with .exe)\n"
    "  --stub STUB  the installer program to start from (default: the install\n"
    "               program next to vlpack)\n"
    "  --list       prints the header fields and the packages of INSTALLER\n"
    "\n"
    "DESCRIPTION is INI style ('#' or ';' starts a comment line). [header] takes\n"
    "application, version, title, path, folder, program, shadow, object, sets,\n"
    "sysvar, sysline, confirm_wps, confirm_configsys, confirm_overwrite.\n"
    "Each [package N] (N = 0, 1, 2, ... without gaps, at most 20) takes name,\n"
    "files (a folder or file, relative to the description), method (0-5,\n"
    "default 3), solid (yes/no, default no; never for package 0) and\n"
    "dictionary (10-20, default 20).\n"
    "[resources] adds pictures the installer program carries as its own\n"
    "resources, for the package's scripts to show by number:\n"
    "  bitmap N = FILE   bitmap N (1-65535), as gk_bitmap_new/gk_window_set_bitmap\n"
    "                    and gk_pixmap_grab show it\n"
    "  icon N = FILE     icon N, as gk_window_set_icon and gk_icon_load load it\n"
    "FILE is a PNG or an uncompressed BMP, relative to the description.\n";

// Returns the exit status so that callers can write "return fail(...)": 1 for work that failed, 2
// for a wrong command line.
int fail(const std::string& what, int code = 1) {
    std::fprintf(stderr, "vlpack: %s\n", what.c_str());
    return code;
}

// Appends to out without clearing it, so the caller passes an empty vector. After a read error out
// keeps the bytes read so far; an empty file is a success.
bool read_file(const std::string& path, std::vector<uint8_t>& out, std::string& err) {
    FILE* f = crt::fopen(path.c_str(), "rb");
    if (!f) {
        err = path + ": cannot be opened: " + std::strerror(errno);
        return false;
    }
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    bool bad = std::ferror(f);
    std::fclose(f);
    if (bad) err = path + ": read error";
    return !bad;
}

// Keeps the trailing separator so that a file name can be added directly. Without a separator the
// result is empty and the name is then looked up in the current folder.
std::string dir_of(const std::string& p) {
    size_t i = p.find_last_of("\\/");
    return i == std::string::npos ? std::string() : p.substr(0, i + 1);
}

// Drops the folder, so the installer lands in the current folder and not beside the description:
// "pkg\demo.v1.ini" gives "demo.v1.exe". A dot in first place is not taken as an extension, so
// ".ini" gives ".ini.exe".
std::string default_output(const std::string& desc) {
    size_t s = desc.find_last_of("\\/:");
    std::string name = s == std::string::npos ? desc : desc.substr(s + 1);
    size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name + ".exe";
}


}  // namespace

int main(int argc, char** argv) {
    std::string desc, output, stub;
    bool list = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(usage, stdout);
            return 0;
        } else if (a == "--list") {
            // Only noted here, so --list may stand before or after the file name. The -o and
            // --stub options are accepted with it but have no effect.
            list = true;
        } else if ((a == "-o" || a == "--stub") && i + 1 < argc) {
            (a == "-o" ? output : stub) = acepack::os2_arg(argv[++i]);
        } else if (a == "-o" || a == "--stub") {
            // Reached only when the option is the last argument; otherwise the branch above has
            // already taken the next argument as its value, even one starting with '-'.
            return fail(a + " needs a value (see --help)", 2);
        } else if (!a.empty() && a[0] == '-' && a.size() > 1) {
            return fail("unknown option '" + a + "' (see --help)", 2);
        } else if (desc.empty()) {
            desc = acepack::os2_arg(a);
        } else {
            return fail("unexpected argument '" + a + "' (see --help)", 2);
        }
    }
    if (desc.empty()) return fail(list ? "--list needs an installer (see --help)" : "no description given (see --help)", 2);
    if (list) return vlpack::list_installer(desc);

    vlpack::Description d;
    std::string err = vlpack::parse_description(desc, d);
    if (!err.empty()) return fail(err);
    if (stub.empty()) {
        stub = dir_of(argv[0]) + "install";
        // The name without extension wins if both exist. If neither does, it stays as it is and
        // appears in the message below. A stub given with --stub is used exactly as named.
        if (crt::access(stub.c_str(), 0) != 0 && crt::access((stub + ".exe").c_str(), 0) == 0) stub += ".exe";
    }
    std::vector<uint8_t> stub_bytes;
    if (crt::access(stub.c_str(), 0) != 0) return fail("stub " + stub + " not found (give one with --stub)");
    if (!read_file(stub, stub_bytes, err)) return fail("stub " + err);
    vlpack::Built built;
    err = vlpack::build(d, stub_bytes, built, [](const std::string& s) { std::fprintf(stderr, "vlpack: %s\n", s.c_str()); });
    if (!err.empty()) return fail(err);
    if (output.empty()) output = default_output(desc);
    // The output is first touched here, after the build has succeeded, so a faulty description
    // leaves an existing installer as it was. Mode 0755 makes the result executable where the host
    // has such permissions.
    err = acepack::write_whole_file(output, built.bytes, 0755);
    if (!err.empty()) return fail(err);
    std::fprintf(stderr, "vlpack: wrote %s (%zu bytes)\n", output.c_str(), built.bytes.size());
    return 0;
}
