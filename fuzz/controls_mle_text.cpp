// Any bytes imported into an editor come back out with CR LF line ends:
// the text, its length in characters and the exported bytes agree, and a
// range deleted by exported bytes leaves the rest as it was.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "gk.h"
#include "os2emu.h"

namespace {

HWND editor() {
    static HWND mle = [] {
        char tmpl[] = "/tmp/controls-fuzz-XXXXXX";
        const char* root = mkdtemp(tmpl);
        setenv("OS2EMU_ROOT", root ? root : "/tmp", 1);
        setenv("OS2EMU_DISPLAY", "headless", 1);
        os2emu::reload_settings();
        gk_init(1, 0, nullptr);
        // The platform's editor alone: the operations only send it messages.
        return WinCreateWindow(HWND_OBJECT, WC_MLE, "", MLS_BORDER, 0, 0, 300, 200, 0, HWND_TOP, 1, nullptr, nullptr);
    }();
    return mle;
}

// The expected editor text: CR LF and a lone CR or LF are one line end; a
// zero byte ends a text handed over as a string.
std::string normalized(const std::string& in) {
    std::string out;
    for (size_t i = 0; i < in.size(); i++) {
        if (in[i] == '\r') {
            out += "\r\n";
            if (i + 1 < in.size() && in[i + 1] == '\n') i++;
        } else if (in[i] == '\n') {
            out += "\r\n";
        } else {
            out += in[i];
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HWND mle = editor();
    std::string text((const char*)data, size);
    text = text.substr(0, text.find('\0'));
    gk_mle_clear(mle);
    int end = gk_mle_import(mle, text.c_str(), -1);
    unsigned long chars = 0;
    gk_mle_query(mle, &chars, nullptr);
    // An empty text imports nothing and leaves the start point as it was.
    if (text.empty() ? (chars != 0 || end != -1) : end != (int)chars) std::abort();
    std::string want = normalized(text);
    std::string got(want.size() + 2, '\x7f');
    gk_mle_export(mle, got.data(), 0, (int)got.size());
    if (got.compare(0, want.size(), want) != 0 || got[want.size()] != '\x7f') std::abort();
    if (want.size() >= 4) {
        // Deleting the first half (by exported bytes, never splitting a line end).
        size_t half = want.size() / 2;
        if (want[half - 1] == '\r') half++;
        gk_mle_delete(mle, 0, (int)half);
        std::string rest(want.size() - half, 0);
        gk_mle_export(mle, rest.data(), 0, (int)rest.size());
        if (rest != want.substr(half)) std::abort();
    }
    return 0;
}
