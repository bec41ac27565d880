// Script texts into handles, numbers and results: never a fault, canonical
// texts come back as the value they name, and results keep every byte.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "rexx_args.h"

using namespace install;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    const char* p = text.c_str();  // stops at an embedded zero as the functions do
    ULONG handle = rexx_handle(p);
    LONG number = rexx_number(p);

    if (size >= 4) {
        uint32_t v;
        std::memcpy(&v, data, 4);
        if (rexx_handle(std::to_string(v).c_str()) != v) std::abort();
        int32_t s = static_cast<int32_t>(v);
        if (rexx_number(std::to_string(s).c_str()) != s) std::abort();
    }

    char buffer[rexx_result_buffer];
    RXSTRING r;
    r.strptr = buffer;
    r.strlength = sizeof buffer;
    if (rexx_result(&r, text)) {
        if (r.strlength != size || std::memcmp(r.strptr, text.data(), size) != 0) std::abort();
        if (r.strptr != buffer) rexxapi::RexxFreeMemory(r.strptr);
    }
    r.strptr = buffer;
    r.strlength = sizeof buffer;
    rexx_result_ulong(&r, handle);
    if (std::strtoul(r.strptr, nullptr, 10) != handle) std::abort();
    r.strlength = sizeof buffer;
    rexx_result_long(&r, number);
    if (std::strtol(r.strptr, nullptr, 10) != number) std::abort();
    return 0;
}
