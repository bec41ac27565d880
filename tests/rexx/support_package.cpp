/*
 * Packs a package description into an installer image on disk and loads its header back through
 * the installer's own globals. Support files have to be written before the build that packs them.
 * The first step to fail ends the build with its message, and an empty string means the header
 * loaded.
 */
#include "support_package.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

#include "crlf.h"
#include "pack.h"
#include "package.h"
#include "sfxace/host.h"

namespace rexxtest {

void write_support_file(const std::filesystem::path& base, const std::string& name, const std::string& text) {
    std::ofstream(base / "C" / "PKG" / "support" / name, std::ios::binary) << to_crlf(text);
}

std::string build_installer(const std::filesystem::path& base, const std::string& description) {
    vlpack::Description d;
    if (std::string e = vlpack::parse_description_text(description, "test.vlp", "C:\\PKG", d); !e.empty()) return e;
    std::vector<uint8_t> stub(4096, 0x90);
    vlpack::Built built;
    if (std::string e = vlpack::build(d, stub, built); !e.empty()) return e;
    const std::filesystem::path exe = base / "C" / "SETUP.EXE";
    // The temporary stream closes at the end of this statement, so fopen below reads the whole
    // image.
    std::ofstream(exe, std::ios::binary)
        .write(reinterpret_cast<const char*>(built.bytes.data()), static_cast<std::streamsize>(built.bytes.size()));
    install::selfname = "C:\\SETUP.EXE";
    install::self = std::fopen(exe.c_str(), "rb");
    if (!install::self) return "cannot open " + exe.string();
    const int loaded = install::loadheader();
    std::fclose(install::self);
    install::self = nullptr;
    return loaded == 1 ? "" : "the header did not load";
}

}  // namespace rexxtest
