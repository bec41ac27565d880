// A fresh emulated system per test and the installer state the engine units
// read, owned here in place of the package reader and the install run.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace engine_test {

// Messages shown through error()/mesg(): title and text.
extern std::vector<std::pair<std::string, std::string>> messages;
extern int percent_updates;

// Sets the header field (kept alive by the fixture).
void set_field(char*& field, const std::string& value);

std::string host(const std::string& os2path);
std::string read_host(const std::string& hostpath);
void write_host(const std::string& hostpath, const std::string& text);
bool exists_host(const std::string& hostpath);
// The install log's text.
std::string log_text();

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Boot drive of the fresh system; call before anything touches it.
    void boot_from(char letter);
    std::string root;
};

}  // namespace engine_test
