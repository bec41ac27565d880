// Sample Tool's program (BIN\SAMPLE.EXE): greets with the text of SAMPLE.INI
// in its install directory and tells where it is installed. The program
// object passes that directory; started without it, the program takes the
// directory above its own, so it works before the system has been restarted
// with the new CONFIG.SYS as well.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "os2crt.h"

namespace {

std::string strip(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

std::string upper(std::string s) {
    for (char& c : s) c = char(std::toupper((unsigned char)c));
    return s;
}

// The directory above the one the program lies in: BIN's parent.
std::string install_dir(const char* self) {
    std::string p = self ? self : "";
    for (int up = 0; up < 2; ++up) {
        size_t cut = p.find_last_of("\\/");
        if (cut == std::string::npos) return "";
        p.erase(cut);
    }
    return p;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf("usage: SAMPLE.EXE [INSTALLDIR]\n"
                    "Greets with the Greeting of SAMPLE.INI in Sample Tool's install directory\n"
                    "(INSTALLDIR, else the directory above the program's own).\n");
        return 0;
    }
    const std::string home = argc > 1 && argv[1][0] ? std::string(argv[1]) : install_dir(argc > 0 ? argv[0] : nullptr);
    const std::string ini = home + "\\SAMPLE.INI";
    FILE* f = home.empty() ? nullptr : crt::fopen(ini.c_str(), "rb");
    if (!f) {
        std::fprintf(stderr, "SAMPLE.EXE: cannot read %s: is Sample Tool installed?\n", ini.c_str());
        return 1;
    }
    std::string greeting = "Hello from Sample Tool";
    char line[512];
    while (std::fgets(line, sizeof line, f)) {
        std::string l = line;
        size_t eq = l.find('=');
        if (eq != std::string::npos && upper(strip(l.substr(0, eq))) == "GREETING") greeting = strip(l.substr(eq + 1));
    }
    std::fclose(f);
    std::printf("%s!\nInstalled in %s.\n", greeting.c_str(), home.c_str());
    return 0;
}
