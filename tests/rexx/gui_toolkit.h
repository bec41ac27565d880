// One toolkit for the whole test program, as the installer has: the main
// thread is the GUI thread and owns the hidden window, on an emulated system
// in a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "gk.h"
#include "os2emu.h"
#include "rexx_host.h"

namespace rexxtest {

class GuiToolkit : public ::testing::Environment {
public:
    // The drive folders (e.g. "C") that exist from the start.
    explicit GuiToolkit(std::initializer_list<const char*> drives = {}) : drives_(drives.begin(), drives.end()) {}

    void SetUp() override {
        char base[] = "/tmp/veltra-rexx-gui-XXXXXX";
        ASSERT_NE(mkdtemp(base), nullptr);
        dir = base;
        for (const std::string& drive : drives_) std::filesystem::create_directories(dir / "drives" / drive);
        setenv("OS2EMU_ROOT", (dir / "drives").c_str(), 1);
        setenv("OS2EMU_DISPLAY", "headless", 1);
        os2emu::reload_settings();
        gk_init(1, 0, nullptr);
        _gktid = gk_thread_id();  // as gk_main would set it
        install::hwndHidden = gk_window_new(HWND_DESKTOP, "InstallHidden", 0);
        ASSERT_NE(install::hwndHidden, 0u);
    }
    void TearDown() override {
        os2emu::reload_settings();
        std::filesystem::remove_all(dir);
    }

    static inline std::filesystem::path dir;

private:
    std::vector<std::string> drives_;
};

}  // namespace rexxtest
