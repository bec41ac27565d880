// vlsys from the command line, as users and scripts call it.
#include <sys/wait.h>

#include <cstdio>

#include "../dos/emu_fixture.h"

namespace {

// Runs the vlsys program through the shell over the drives that EmuTest prepares. Each call writes
// its two streams to files under base_ and hands them back on request, so a test can check which
// stream a message went to. The files are overwritten by the next call.
class Vlsys : public EmuTest {
protected:
    // Runs vlsys with `args` (shell words); returns its exit status.
    int run(const std::string& args, std::string* out = nullptr, std::string* err = nullptr) {
        std::string o = base_ + "/out", e = base_ + "/err";
        std::string cmd = "'" + std::string(VLSYS_EXE) + "' " + args + " > '" + o + "' 2> '" + e + "'";
        int status = std::system(cmd.c_str());
        if (out) *out = read_file(o);
        if (err) *err = read_file(e);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(Vlsys, InitRefusesToOverwriteWithoutForce) {
    // The blank in the folder name checks that such a root survives whole from the command line to
    // the files made below it.
    std::string root = base_ + "/other root";
    std::string out, err;
    ASSERT_EQ(run("init --root '" + root + "' --boot d:", &out, &err), 0) << err;
    EXPECT_NE(out.find(root + "/D"), std::string::npos) << out;
    std::string config = read_file(root + "/D/CONFIG.SYS");
    EXPECT_NE(config.find("SET PATH=D:\\OS2;"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(root + "/D/OS2/WPS"));

    make_file(root + "/D/CONFIG.SYS", "REM changed\r\n");
    // "D" must mean the same drive as "d:" above, or the existing CONFIG.SYS would not be noticed.
    EXPECT_EQ(run("init --root '" + root + "' --boot D", &out, &err), 1);
    EXPECT_NE(err.find("exists already"), std::string::npos) << err;
    EXPECT_EQ(read_file(root + "/D/CONFIG.SYS"), "REM changed\r\n");
    EXPECT_EQ(run("init --root '" + root + "' --boot D --force", &out, &err), 0) << err;
    // --force has to write the same text as the first run, with nothing kept from the changed
    // file.
    EXPECT_EQ(read_file(root + "/D/CONFIG.SYS"), config);
}

TEST_F(Vlsys, ReadsTheSameSettingsAsThePrograms) {
    std::string out, err;
    // OS2EMU_ROOT of the fixture is in the environment the tool inherits.
    ASSERT_EQ(run("config", &out, &err), 0) << err;
    EXPECT_EQ(out, read_file(drive('C') + "/CONFIG.SYS"));
    EXPECT_NE(out.find("\r\nLIBPATH=.;C:\\OS2\\DLL;"), std::string::npos);

    make_file(drive('C') + "/Apps/Tool.exe");
    // The lookup ignores case but answers with the names as they are on disk. The second path uses
    // forward slashes and goes through a folder that does not exist, which "new/.." cancels out
    // again.
    ASSERT_EQ(run("path 'c:\\apps\\tool.EXE' 'C:/apps/new/..'", &out, &err), 0) << err;
    EXPECT_EQ(out, drive('C') + "/Apps/Tool.exe\n" + drive('C') + "/Apps\n");
    // Bad paths are reported one by one and make the status 1, but do not stop the remaining ones.
    EXPECT_EQ(run("path 'Q:\\x' 'C:\\a|b' C:\\ok", &out, &err), 1);
    EXPECT_NE(err.find("Q:\\x: no such drive (ERROR_INVALID_DRIVE 15)"), std::string::npos) << err;
    EXPECT_NE(err.find("ERROR_INVALID_NAME 123"), std::string::npos) << err;
    EXPECT_EQ(out, drive('C') + "/ok\n");  // the good one is still mapped
}

// Help goes to standard output with status 0, usage errors to standard error with status 2. The
// table relies on this to choose the stream to search.
TEST_F(Vlsys, HelpAndUsageErrors) {
    const struct {
        const char* args;
        int status;
        const char* text;  // in stdout for status 0, else in stderr
    } cases[] = {
        {"--help", 0, "commands:"},
        {"init --help", 0, "--force"},
        {"path -h", 0, "usage: vlsys path OS2PATH"},
        {"config --help", 0, "CONFIG.SYS"},
        {"", 2, "usage: vlsys COMMAND"},
        {"frobnicate", 2, "unknown command 'frobnicate'"},
        {"path", 2, "needs an OS/2 path"},
        {"init --boot 7", 2, "not a drive letter"},
        {"init --bogus", 2, "unexpected argument '--bogus'"},
        {"config extra", 2, "takes no arguments"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        std::string out, err;
        EXPECT_EQ(run(c.args, &out, &err), c.status);
        EXPECT_NE((c.status == 0 ? out : err).find(c.text), std::string::npos) << out << err;
    }
}

}  // namespace
