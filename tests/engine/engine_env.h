// A fresh emulated system per test; the installer state the engine units
// read is the package reader's and the install run's stand-in (run_state.h).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "run_state.h"

namespace engine_test {

// Messages shown through error()/mesg(): title and text.
extern std::vector<std::pair<std::string, std::string>> messages;
using standin::percent_updates;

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
