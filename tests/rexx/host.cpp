#include "host.h"

#include <strings.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "rexx_host.h"
#include "rexx_toolkit.h"

namespace rexxtest {

std::map<std::string, std::string> package;
std::vector<std::string> messages;
int package_dialogs = 0;
int package_dialog_choice = 0;
std::map<int, long double> free_space;
std::atomic<int> install_threads{0};

void reset() {
    package.clear();
    messages.clear();
    package_dialogs = 0;
    package_dialog_choice = 0;
    free_space.clear();
}

}  // namespace rexxtest

namespace install {

HWND hwndHidden = 0;
HWND mainhwnd = 0;
char installdir[260] = "C:\\APP";
char installdir2[261] = "";
char browsedir[261] = "C:\\";
std::string instsuffix = "APP";

const char* getsuffix(const char* path) {
    const char* last = std::strrchr(path, '\\');
    instsuffix = last ? last + 1 : path;
    return instsuffix.c_str();
}

char* INSTALLER_APPLICATION = nullptr;
char* INSTALLER_VERSION = nullptr;
char* INSTALLER_TITLE = nullptr;
char* INSTALLER_PATH = nullptr;
int INSTALLER_PACKAGE_COUNT = 2;

char* grabimage(const char* name, char* buffer, int length) {
    for (const auto& [file, text] : rexxtest::package) {
        if (strcasecmp(file.c_str(), name) != 0) continue;
        auto* grown = static_cast<char*>(std::realloc(buffer, static_cast<size_t>(length) + text.size() + 1));
        std::memcpy(grown + length, text.data(), text.size());
        grown[static_cast<size_t>(length) + text.size()] = '\0';
        return grown;
    }
    return buffer;
}

void grabfile(const char*) {}

int mesg(const char* format, ...) {
    char text[4096];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    rexxtest::messages.emplace_back(text);
    return n;
}

long double drivefree(int drive) {
    auto it = rexxtest::free_space.find(drive);
    return it == rexxtest::free_space.end() ? 0 : it->second;
}

void reboot() {}

HWND hwndper = 0;
HWND hwndstatus = 0;
char finishedscript[100] = "";
int packagesselected[20] = {};
int packagechosen = 0;
void install_thread(void*) { ++rexxtest::install_threads; }

HWND hwnddir = 0;
HWND hwndentry = 0;
HWND hwndcombo = 0;
int drivelist[26] = {};

int package_dialog() {
    ++rexxtest::package_dialogs;
    packagechosen = rexxtest::package_dialog_choice;
    return packagechosen ? 0 : 1;
}
void readme(const char*) {}
void setdir(HWND) {}
void populatedir(HWND) {}
void dirappend(char* text) {
    size_t n = std::strlen(text);
    if (n == 0 || text[n - 1] != '\\') std::strcat(text, "\\");
    std::strcat(text, instsuffix.c_str());
}
int listboxselect(HWND, int, void*) { return 0; }

}  // namespace install
