// The desktop object store's text.
#include <cstdint>
#include <string>

#include "wpstore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto objs = os2emu::wps::parse_store(text);
    // What the store writes it reads back the same.
    auto again = os2emu::wps::parse_store(os2emu::wps::format_store(objs));
    // The sizes must match before the loop, which indexes the reread list by positions of the
    // first one.
    if (again.size() != objs.size()) __builtin_trap();
    for (size_t i = 0; i < objs.size(); ++i)
        if (again[i].title != objs[i].title || again[i].setup != objs[i].setup || again[i].id != objs[i].id ||
            again[i].handle != objs[i].handle)
            __builtin_trap();
    std::string v;
    // Only a crash or sanitizer report can fail this lookup: its result is ignored, and v is
    // reused from one object to the next.
    for (const auto& o : objs) os2emu::wps::setup_value(o.setup, "EXENAME", v);
    return 0;
}
