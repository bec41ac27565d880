/*
 * Stands in for the installer's windows and dialogs. The stubs count calls, record message texts
 * or do nothing, and tests read the results from shared globals. reset() empties the package and
 * the messages, clears the dialog counter and choice, and routes message boxes to record_message;
 * install_threads keeps counting across resets.
 */
#include "host.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "instsup.h"
#include "rexx_host.h"
#include "rexx_toolkit.h"

namespace rexxtest {

std::map<std::string, std::string> package;
std::vector<std::string> messages;
int package_dialogs = 0;
int package_dialog_choice = 0;
std::atomic<int> install_threads{0};

namespace {
void record_message(const char*, const char* text) { messages.emplace_back(text); }
}  // namespace

void reset() {
    package.clear();
    messages.clear();
    package_dialogs = 0;
    package_dialog_choice = 0;
    install::set_message_box(record_message);
}

}  // namespace rexxtest

namespace install {

HWND hwndHidden = 0;
HWND mainhwnd = 0;

HWND hwndper = 0;
HWND hwndstatus = 0;
char finishedscript[100] = "";
int packagechosen = 0;
void install_thread(void*) { ++rexxtest::install_threads; }

HWND hwnddir = 0;
HWND hwndentry = 0;
HWND hwndcombo = 0;
int drivelist[26] = {};

int package_dialog() {
    ++rexxtest::package_dialogs;
    packagechosen = rexxtest::package_dialog_choice;
    // A choice of 0 plays a dismissed dialog and returns 1; any other choice returns 0.
    return packagechosen ? 0 : 1;
}
void readme(const char*) {}
void setdir(HWND) {}
void populatedir(HWND) {}
void dirappend(char* text) {
    size_t n = std::strlen(text);
    // Adds a backslash unless one is there, so "C:" and "C:\" end up alike. The text grows in
    // place, so the caller's buffer needs room for it and the suffix.
    if (n == 0 || text[n - 1] != '\\') std::strcat(text, "\\");
    std::strcat(text, instsuffix.c_str());
}
int listboxselect(HWND, int, void*) { return 0; }

}  // namespace install
