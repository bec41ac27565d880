// A real installer image for the script tests: support files written with
// CR LF line ends, packed by the package builder behind a stand-in program
// image as C:\SETUP.EXE, and loaded as start-up loads it.
#pragma once

#include <filesystem>
#include <string>

namespace rexxtest {

// Writes C:\PKG\support\NAME under the drives folder `base`, LF becoming CR LF.
void write_support_file(const std::filesystem::path& base, const std::string& name, const std::string& text);
// Packs `description` (its folders relative to C:\PKG) and loads the header;
// returns "" or what failed.
std::string build_installer(const std::filesystem::path& base, const std::string& description);

}  // namespace rexxtest
