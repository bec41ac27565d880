#pragma once
#include <string>
namespace vlpack {
// Prints the header fields and each package of an installer; exit status.
int list_installer(const std::string& path);
}
