// The CONFIG.SYS update with arbitrary file and header texts.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "configsys.h"
#include "engine_deps.h"
#include "instlog.h"
#include "startup.h"
#include "textlines.h"

using namespace install;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Parts separated by NUL: selection byte, file text, SYSLINE, SETS, SYSVAR.
    std::string_view in(reinterpret_cast<const char*>(data), size);
    std::string part[5];
    for (int i = 0; i < 5 && !in.empty(); ++i) {
        size_t nul = in.find('\0');
        part[i] = std::string(in.substr(0, nul));
        in.remove_prefix(nul == in.npos ? in.size() : nul + 1);
    }
    unsigned mask = part[0].empty() ? 0xffu : (unsigned char)part[0][0];
    for (int k = 0; k < 20; ++k) packagesselected[k] = (mask >> (k % 8)) & 1;
    strcpy(installdir, "C:\\TOOL");
    strcpy(installdir2, "D:\\USER");

    static FILE* sink = fopen("/dev/null", "wb");
    logfile = sink;
    configsys.clear();
    for (std::string line : split_lines(part[1])) {
        stripcrlf(line);
        configsys.push_back(line);
    }
    configfilecount = int(configsys.size());
    currentcf = "C:\\CONFIG.SYS";
    size_t before = configsys.size();

    apply_sysline(part[2].c_str());
    apply_sets(part[3].c_str());
    apply_sysvar(part[4].c_str());

    if (configfilecount != int(configsys.size())) __builtin_trap();
    // Every request adds at most one line per entry; nothing else appears.
    size_t entries = 1 + std::count(part[3].begin(), part[3].end(), ',') + std::count(part[4].begin(), part[4].end(), ',');
    if (configsys.size() > before + entries) __builtin_trap();
    logfile = nullptr;
    return 0;
}
