#include "vlpack_list.h"

#include <cstdio>

namespace vlpack {

int list_installer(const std::string& path) {
    std::fprintf(stderr, "vlpack: --list %s: not available in this build yet\n", path.c_str());
    return 1;
}

}  // namespace vlpack
