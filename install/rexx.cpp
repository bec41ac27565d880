// The parts of the script host that do not need the toolkit: the prologue,
// the run through the interpreter and the saved variables.
#include "rexx.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <forward_list>
#include <mutex>
#include <new>
#include <string>

#include "rexx_functions.h"
#include "rexx_host.h"

namespace install {

const char platform[] = "OS2";

// The conversions are filled by position from the argument list in rexx_prologue, so a line added,
// moved or dropped here needs the same change there. Numbers reach the script in decimal: the 0x30
// for GK_FCF_MINMAX arrives as 48.
const char sysdefines[] =
    "/* REXX Script */\r\n"
    "PLATFORM = \"%s\"\r\n"
    "BOXHORZ = 0\r\n"
    "BOXVERT = 1\r\n"
    "HWND_DESKTOP = %d\r\n"
    "GK_FCF_TITLEBAR = %d\r\n"
    "GK_FCF_SYSMENU = %d\r\n"
    "GK_FCF_SIZEBORDER = %d\r\n"
    "GK_FCF_MINBUTTON = %d\r\n"
    "GK_FCF_MAXBUTTON = %d\r\n"
    "GK_FCF_MINMAX = %d\r\n"
    "GK_FCF_DLGBORDER = %d\r\n"
    "GK_FCF_BORDER = %d\r\n"
    "GK_FCF_SHELLPOSITION = %d\r\n"
    "GK_FCF_TASKLIST = %d\r\n"
    "GK_FCF_SYSMODAL = %d\r\n"
    "GK_FCF_HIDEBUTTON = %d\r\n"
    "GK_FCF_HIDEMAX = %d\r\n"
    "GK_DT_LEFT = %d\r\n"
    "GK_DT_UNDERSCORE = %d\r\n"
    "GK_DT_STRIKEOUT = %d\r\n"
    "GK_DT_TEXTATTRS = %d\r\n"
    "GK_DT_EXTERNALLEADING = %d\r\n"
    "GK_DT_CENTER = %d\r\n"
    "GK_DT_RIGHT = %d\r\n"
    "GK_DT_TOP = %d\r\n"
    "GK_DT_VCENTER = %d\r\n"
    "GK_DT_BOTTOM = %d\r\n"
    "GK_DT_HALFTONE = %d\r\n"
    "GK_DT_MNEMONIC = %d\r\n"
    "GK_DT_WORDBREAK = %d\r\n"
    "GK_CLR_WHITE = %d\r\n"
    "GK_CLR_BLACK = %d\r\n"
    "GK_CLR_BLUE = %d\r\n"
    "GK_CLR_RED = %d\r\n"
    "GK_CLR_PINK = %d\r\n"
    "GK_CLR_GREEN = %d\r\n"
    "GK_CLR_CYAN = %d\r\n"
    "GK_CLR_YELLOW = %d\r\n"
    "GK_CLR_DARKGRAY = %d\r\n"
    "GK_CLR_DARKBLUE = %d\r\n"
    "GK_CLR_DARKRED = %d\r\n"
    "GK_CLR_DARKPINK = %d\r\n"
    "GK_CLR_DARKGREEN = %d\r\n"
    "GK_CLR_DARKCYAN = %d\r\n"
    "GK_CLR_BROWN = %d\r\n"
    "GK_CLR_PALEGRAY = %d\r\n"
    "INSTALLER_APPLICATION = \"%s\"\r\n"
    "INSTALLER_VERSION = \"%s\"\r\n"
    "INSTALLER_TITLE = \"%s\"\r\n"
    "INSTALLER_PATH = \"%s\"\r\n"
    "TRUE = 1\r\n"
    "FALSE = 0\r\n";

_rexx_var* root = nullptr;

namespace {

// A header field stays null until loadheader has stored it, and neither strlen nor "%s" may be
// given null. The script then sees an empty string as the value.
const char* text_or_empty(const char* s) { return s ? s : ""; }

}  // namespace

// The caller owns the buffer and releases it with free. On a null return `length` is left
// untouched. `filename` never appears in the text; it only adds its own length to the room
// reserved.
char* rexx_prologue(const char* filename, int* length) {
    const char* application = text_or_empty(INSTALLER_APPLICATION);
    const char* version = text_or_empty(INSTALLER_VERSION);
    const char* title = text_or_empty(INSTALLER_TITLE);
    const char* path = text_or_empty(INSTALLER_PATH);
    // Every line holds at most one value, and no number needs more than 16
    // characters beyond its format, so this bound always holds the result.
    size_t size = sizeof sysdefines + std::strlen(platform) + std::strlen(application) + std::strlen(version) +
                  std::strlen(title) + std::strlen(path) + std::strlen(text_or_empty(filename));
    // Counting line ends gives the allowance for the numbers. An int prints as at most 11
    // characters and replaces the two of "%d", so it adds at most 9 to its line; 0x4000002 prints
    // as 67108866 and adds 6.
    for (const char* p = sysdefines; *p; ++p)
        if (*p == '\n') size += 16;
    auto* buffer = static_cast<char*>(std::malloc(size));
    if (buffer == nullptr) return nullptr;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // The result leaves out the terminator, which `size` covers through sizeof sysdefines, so text
    // appended later starts at buffer + n.
    int n = std::snprintf(buffer, size, sysdefines, platform,
                          1,                                                      // HWND_DESKTOP
                          1, 0x4000002, 8, 0x10, 0x20, 0x30, 0x100, 0x200, 0x400,  // frame flags
                          0x800, 0x10000, 0x1000000, 0x1000020,                   //
                          0, 0x10, 0x20, 0x40, 0x80, 0x100, 0x200, 0, 0x400,       // text flags
                          0x800, 0x1000, 0x2000, 0x4000,                          //
                          16, 17, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15,  // colours
                          application, version, title, path);
#pragma GCC diagnostic pop
    *length = n;
    return buffer;
}

// The program is handed over in memory, so `filename` serves as its name and is not opened as the
// source. The two outcomes stay apart: the returned value tells whether the interpreter ran the
// text, `rc` what the script itself returned.
int rexx_execute(const char* text, const char* filename, const char* argument, short* rc) {
    RXSTRING arg;
    arg.strptr = const_cast<char*>(argument);
    arg.strlength = std::strlen(argument);
    RXSTRING instore[2];
    instore[0].strptr = const_cast<char*>(text);
    instore[0].strlength = std::strlen(text);
    // A null image makes the interpreter tokenise the source in instore[0]; it then leaves the
    // image here, to be released below.
    instore[1].strptr = nullptr;
    instore[1].strlength = 0;
    RXSTRING result;
    // With no buffer offered, the interpreter allocates one for any result the script returns.
    result.strptr = nullptr;
    result.strlength = 0;
    rexxapi::SHORT code = 0;
    long started = static_cast<long>(rexxapi::RexxStart(1, &arg, filename, instore, nullptr, RXCOMMAND, nullptr,
                                                        &code, &result));
    // The tokenised image and the result come from the interpreter's
    // allocator; nothing reads them, but they must not leak with every run.
    if (instore[1].strptr) rexxapi::RexxFreeMemory(instore[1].strptr);
    if (result.strptr) rexxapi::RexxFreeMemory(result.strptr);
    *rc = code;
    return static_cast<int>(started);
}

void rexx_exit(int status) {
    // _Exit runs no exit handlers or static destructors, so other threads never see `kept` torn
    // down while they still hold its strings. It need not flush stdio either, hence the explicit
    // flush of every output stream first.
    std::fflush(nullptr);
    std::_Exit(status);
}

namespace {
std::mutex kept_mutex;
// List nodes never move, so a pointer from c_str stays good when more names are added, even for
// short texts held inside the string object itself. A vector would move those when it grows.
// Nothing may remove entries.
std::forward_list<std::string> kept;
}  // namespace

const char* rexx_keep(const char* text) {
    std::lock_guard<std::mutex> lock(kept_mutex);
    try {
        return kept.emplace_front(text).c_str();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// --- Saved variables ---

char* mystrdup(const char* text, size_t length) {
    auto* copy = static_cast<char*>(rexxapi::RexxAllocateMemory(length + 1));
    if (copy == nullptr) return nullptr;
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

char* mystrdup(const char* text) { return mystrdup(text, std::strlen(text)); }

namespace {

// The stored value keeps every byte the script gave, so that the stored
// length never reaches past the copy.
char* copy_value(const RXSTRING* value, size_t* length) {
    const char* text = value->strptr ? value->strptr : "";
    *length = value->strptr ? value->strlength : 0;
    // The extra byte makes room for the terminator and also keeps the request above zero, so null
    // here means only that memory ran out, not that the value was empty.
    auto* copy = static_cast<char*>(std::malloc(*length + 1));
    if (copy == nullptr) return nullptr;
    std::memcpy(copy, text, *length);
    copy[*length] = '\0';
    return copy;
}

}  // namespace

_rexx_var* find_rexxvar(const char* varname) {
    for (_rexx_var* v = root; v; v = v->next)
        if (strcasecmp(v->varname, varname) == 0) return v;
    return nullptr;
}

// The value is copied before anything is changed, so a failure leaves the old value in place, and
// `rxstring` may even be the variable's own stored value. Setting "DIR" after "Dir" replaces the
// value but keeps the name "Dir". The list has no lock of its own, so calls must not overlap.
int new_rexxvar(const char* varname, const RXSTRING* rxstring) {
    size_t length = 0;
    char* value = copy_value(rxstring, &length);
    if (value == nullptr) return 0;
    if (_rexx_var* v = find_rexxvar(varname)) {
        std::free(v->rxstring.strptr);
        v->rxstring.strptr = value;
        v->rxstring.strlength = length;
        return 1;
    }
    auto* node = static_cast<_rexx_var*>(std::malloc(sizeof(_rexx_var)));
    char* name = strdup(varname);
    // Both allocations are tested together because free accepts null, so one clean-up serves
    // whichever of them failed.
    if (node == nullptr || name == nullptr) {
        std::free(node);
        std::free(name);
        std::free(value);
        return 0;
    }
    node->rxstring.strptr = value;
    node->rxstring.strlength = length;
    node->varname = name;
    node->next = root;
    root = node;
    return 1;
}

int remove_rexxvar(const char* varname) {
    // `link` is the pointer that leads to the node, either root or the previous node's next, so
    // removing the head needs no special case. The loop must stop after the removal; one match is
    // enough because new_rexxvar never adds a name twice. An unknown name gives 0 as well.
    for (_rexx_var** link = &root; *link; link = &(*link)->next) {
        _rexx_var* v = *link;
        if (strcasecmp(v->varname, varname) == 0) {
            *link = v->next;
            std::free(v->rxstring.strptr);
            std::free(v->varname);
            std::free(v);
            break;
        }
    }
    return 0;
}

}  // namespace install
