// Desktop objects of the selected packages and the uninstall entry.
#pragma once

#include <string>

namespace install {

void create_wps_objects();
void create_uninstall_object();

// Setup strings of the four kinds of entry.
std::string folder_setup(const char* icon, const char* id, const char* setup);
std::string program_setup(const char* program, const char* icon, const char* id, const char* setup);
std::string shadow_setup(const char* reference, const char* id);
std::string object_setup(const char* id, const char* setup);
std::string uninstall_setup();

void MakeFolder(const char* title, const char* icon, const char* location, const char* id, const char* setup);
void MakeProgram(const char* title, const char* program, const char* icon, const char* location, const char* id,
                 const char* setup);
void MakeShadow(const char* title, const char* reference, const char* location, const char* id);
void MakeObject(const char* title, const char* cls, const char* location, const char* id, const char* setup);

}  // namespace install
