// A fresh emulated system in a temporary folder for each test.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "os2emu.h"

// Gives each test its own folder and points the emulator's drives at it, so tests share no files.
// The environment is set first and reload_settings called after it, since the emulator has to take
// up the new root. Drive and boot settings of the caller's shell are cleared. Derived fixtures
// must call this SetUp before their own work.
class EmuTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp fills in the X's in place.
        char tmpl[] = "/tmp/veltra-emu-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        base_ = tmpl;
        root_ = base_ + "/drives";
        ::setenv("OS2EMU_ROOT", root_.c_str(), 1);
        ::unsetenv("OS2EMU_BOOTDRIVE");
        for (char c = 'A'; c <= 'Z'; ++c) ::unsetenv((std::string("OS2EMU_DRIVE_") + c).c_str());
        os2emu::reload_settings();
    }
    void TearDown() override {
        os2emu::reload_settings();
        // With an error code, a failed clean-up does not throw.
        std::error_code ec;
        std::filesystem::permissions(base_, std::filesystem::perms::all, ec);
        std::filesystem::remove_all(base_, ec);
    }
    // Host folder of drive `d` under the test root.
    std::string drive(char d) const { return root_ + "/" + d; }
    void make_dir(const std::string& host) { std::filesystem::create_directories(host); }
    void make_file(const std::string& host, const std::string& text = "x") {
        std::filesystem::create_directories(std::filesystem::path(host).parent_path());
        std::ofstream(host, std::ios::binary) << text;
    }
    static std::string read_file(const std::string& host) {
        std::ifstream in(host, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string base_, root_;
};
