// The installer's start-up through the real program: its exit statuses and
// messages, the one switch, and a headless box that nobody answers.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "e2e.h"
#include "pages.h"

namespace {

// Whatever the status, the message is on stderr (the headless screen writes
// every box there), and nobody had to answer it.
void expect_ended_with(const e2e::Result& r, int status, const std::string& message) {
    EXPECT_FALSE(r.timed_out) << r.describe();
    EXPECT_EQ(r.status, status) << r.describe();
    EXPECT_NE(r.err.find(message), std::string::npos) << r.describe();
    EXPECT_NE(r.err.find("(no one to answer on the headless screen: OK)"), std::string::npos) << r.describe();
}

TEST(InstallerMain, AProgramWithoutAPackageEndsWithStatus2) {
    e2e::System sys;
    expect_ended_with(sys.install(e2e::bin("install"), ""), 2, "Could not find Selfinstaller header in executable.");
}

TEST(InstallerMain, AProgramThatCannotReadItselfEndsWithStatus1) {
    e2e::System sys;
    const std::string exe = pages::tiny(sys, "self", "call inst_exit\n");
    // Its own path is a Z: path; with drive Z: switched off it names nothing.
    expect_ended_with(sys.install(exe, "", 30, {}, {"OS2EMU_DRIVE_Z="}), 1, "Could not open SFX archive for reading!");
}

TEST(InstallerMain, AHeaderWithoutItsEndEndsWithStatus3) {
    e2e::System sys;
    const std::string exe = pages::tiny(sys, "cut", "call inst_exit\n");
    std::string bytes = e2e::read_file(exe);
    size_t at = bytes.rfind("VELTRA-HEADER");
    ASSERT_NE(at, std::string::npos);
    // The fields go on but their terminator never comes.
    const std::string cut = sys.tmp() + "/cut-short.exe";
    e2e::write_file(cut, bytes.substr(0, at + 13 + 12));
    ASSERT_EQ(chmod(cut.c_str(), 0755), 0);
    expect_ended_with(sys.install(cut, ""), 3, "Could not load all required variables!");
}

// The install directory holds 259 characters; a longer default is refused
// rather than cut into some other directory.
TEST(InstallerMain, ADefaultDirectoryTooLongForItsPlaceEndsWithStatus3) {
    e2e::System sys;
    sys.tree("long-support", {{"welcome.cmd", "call inst_exit\n"}});
    const std::string path = "C:\\" + std::string(257, 'P');
    const std::string exe = pages::build(sys, "long", {{"path", path}}, "long-support", {{"One", {{"ONE.TXT", "one\n"}}}});
    expect_ended_with(sys.install(exe, ""), 3, "The default install directory \"" + path + "\" is too long!");
    // One character less fits.
    const std::string fits = pages::build(sys, "fits", {{"path", path.substr(0, 259)}}, "long-support",
                                          {{"One", {{"ONE.TXT", "one\n"}}}});
    e2e::Result r = sys.install(fits, "");
    EXPECT_EQ(r.status, 0) << r.describe();
}

TEST(InstallerMain, AFailingFirstScriptEndsWithStatusMinus1) {
    e2e::System sys;
    const std::string exe = pages::tiny(sys, "bad", "x = * 2\n");
    e2e::Result r = sys.install(exe, "");
    EXPECT_EQ(r.status, 255) << r.describe();
    EXPECT_NE(r.err.find("Installer: Script error 0x23 (35) executing REXX script \"welcome.cmd\""), std::string::npos)
        << r.describe();
}

// "-d" as the second element, and only exactly that, passes NOSIGNING=YES on
// to what the installer starts; the first script sees its environment.
TEST(InstallerMain, OnlyDashDAsTheFirstArgumentSetsNoSigning) {
    e2e::System sys;
    const std::string out = sys.tmp() + "/nosigning.txt";
    const std::string exe = pages::tiny(sys, "sign",
                                        "out = value('E2E_OUT',, 'ENVIRONMENT')\n"
                                        "call lineout out, 'NOSIGNING=' || value('NOSIGNING',, 'ENVIRONMENT')\n"
                                        "call lineout out\n"
                                        "call inst_exit\n");
    struct Case {
        std::vector<std::string> args;
        const char* seen;
    } cases[] = {
        {{}, "NOSIGNING="},          {{"-d"}, "NOSIGNING=YES"},     {{"-D"}, "NOSIGNING="},
        {{"-dx"}, "NOSIGNING="},     {{"x", "-d"}, "NOSIGNING="},   {{"-d", "x"}, "NOSIGNING=YES"},
    };
    for (const Case& c : cases) {
        std::remove(out.c_str());
        e2e::Result r = sys.install(exe, "", 30, c.args, {"E2E_OUT=" + out});
        ASSERT_EQ(r.status, 0) << r.describe();
        EXPECT_EQ(e2e::read_file(out), std::string(c.seen) + "\n") << (c.args.empty() ? "" : c.args[0]);
    }
}

}  // namespace
