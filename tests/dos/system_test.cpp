// System values, memory, modules, files by handle and the restart request.
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>

#include "bsedos.h"
#include "emu_fixture.h"

namespace {

// Checks system values, memory, modules, file handles and the restart request, for results as well
// as error codes. Settings belong to the whole process: the first test moves the boot drive to E
// through the environment and a reload, while the file test starts by asserting that it is C. That
// test also opens C:\OS2KRNL without creating it, so the file has to exist before the test body
// runs. The restart test sends its request from a forked child, because a successful request ends
// the process that makes it.
class SystemTest : public EmuTest {};

TEST_F(SystemTest, SystemValues) {
    ::setenv("OS2EMU_BOOTDRIVE", "E", 1);
    os2emu::reload_settings();
    ULONG boot = 0;
    ASSERT_EQ(DosQuerySysInfo(QSV_BOOT_DRIVE, QSV_BOOT_DRIVE, &boot, sizeof boot), NO_ERROR);
    // Drives are numbered from A = 1, so E is 5.
    EXPECT_EQ(boot, 5u);

    ULONG v[4] = {};
    // A range query stores one value per index, in order: v[0] is the major version and v[3] the
    // millisecond count used as the baseline below.
    ASSERT_EQ(DosQuerySysInfo(QSV_VERSION_MAJOR, QSV_MS_COUNT, v, sizeof v), NO_ERROR);
    EXPECT_EQ(v[0], 20u);
    EXPECT_EQ(v[1], 45u);
    EXPECT_EQ(v[2], 0u);
    DosSleep(30);
    ULONG later = 0;
    ASSERT_EQ(DosQuerySysInfo(QSV_MS_COUNT, QSV_MS_COUNT, &later, sizeof later), NO_ERROR);
    // Unsigned subtraction gives the right difference even if the counter wraps between the two
    // readings.
    EXPECT_GE(later - v[3], 30u);

    ULONG all[QSV_MAX] = {};
    ASSERT_EQ(DosQuerySysInfo(1, QSV_MAX, all, sizeof all), NO_ERROR);
    // Indexes start at 1 and this query began there, so the value for index k is in all[k - 1].
    EXPECT_EQ(all[QSV_MAX_PATH_LENGTH - 1], 260u);
    EXPECT_EQ(all[QSV_BOOT_DRIVE - 1], 5u);
    EXPECT_EQ(all[QSV_MAX_COMP_LENGTH - 1], 255u);

    // Two values are asked for, but 4 bytes hold one at most.
    EXPECT_EQ(DosQuerySysInfo(QSV_VERSION_MAJOR, QSV_VERSION_MINOR, v, 4), ERROR_BUFFER_OVERFLOW);
    EXPECT_EQ(DosQuerySysInfo(0, 1, v, sizeof v), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DosQuerySysInfo(3, 2, v, sizeof v), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DosQuerySysInfo(1, QSV_MAX + 1, all, sizeof all), ERROR_INVALID_PARAMETER);
}

TEST_F(SystemTest, SmallServices) {
    EXPECT_EQ(DosError(FERR_DISABLEHARDERR), NO_ERROR);
    EXPECT_EQ(DosError(FERR_ENABLEHARDERR), NO_ERROR);
    EXPECT_EQ(DosError(9), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DosReplaceModule("C:\\APP\\TOOL.EXE", nullptr, nullptr), NO_ERROR);

    PVOID p = nullptr;
    ASSERT_EQ(DosAllocMem(&p, 70000, PAG_COMMIT | PAG_READ | PAG_WRITE), NO_ERROR);
    ASSERT_NE(p, nullptr);
    const char* bytes = static_cast<const char*>(p);
    // New memory must read as zero in all 70000 bytes; the memset after it shows that the whole
    // block can be written.
    EXPECT_EQ(std::count(bytes, bytes + 70000, 0), 70000);
    std::memset(p, 'x', 70000);
    EXPECT_EQ(DosFreeMem(p), NO_ERROR);
    EXPECT_EQ(DosFreeMem(p), ERROR_INVALID_ADDRESS);
    int local = 0;
    EXPECT_EQ(DosFreeMem(&local), ERROR_INVALID_ADDRESS);
    EXPECT_EQ(DosAllocMem(&p, 0, PAG_COMMIT | PAG_WRITE), ERROR_INVALID_PARAMETER);
}

TEST_F(SystemTest, Modules) {
    char failed[300] = {};
    HMODULE mod = 0;
    ASSERT_EQ(DosLoadModule(failed, sizeof failed, "libm.so.6", &mod), NO_ERROR);
    EXPECT_EQ(failed[0], 0);
    PFN fn = nullptr;
    ASSERT_EQ(DosQueryProcAddr(mod, 0, "cos", &fn), NO_ERROR);
    // The pointer type must match the real signature of cos, as a call through another function
    // type is undefined.
    auto cosine = reinterpret_cast<double (*)(double)>(reinterpret_cast<void*>(fn));
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(DosQueryProcAddr(mod, 0, "no_such_function_here", &fn), ERROR_PROC_NOT_FOUND);
    // A failed lookup clears the result, so the address of cos from the earlier call doesn't
    // linger.
    EXPECT_EQ(fn, nullptr);
    EXPECT_EQ(DosQueryProcAddr(mod, 7, nullptr, &fn), ERROR_PROC_NOT_FOUND);
    EXPECT_EQ(DosFreeModule(mod), NO_ERROR);
    EXPECT_EQ(DosFreeModule(mod), ERROR_INVALID_HANDLE);
    EXPECT_EQ(DosQueryProcAddr(mod, 0, "cos", &fn), ERROR_INVALID_HANDLE);

    // The caller's buffer gets the failing name, cut to fit.
    char small[6];
    EXPECT_EQ(DosLoadModule(small, sizeof small, "NOSUCHMOD", &mod), ERROR_MOD_NOT_FOUND);
    // Six bytes hold five characters and the terminating zero.
    EXPECT_STREQ(small, "NOSUC");
    EXPECT_EQ(DosLoadModule(failed, sizeof failed, "C:\\NOPE\\X.DLL", &mod), ERROR_MOD_NOT_FOUND);
    EXPECT_STREQ(failed, "C:\\NOPE\\X.DLL");
}

TEST_F(SystemTest, FilesByHandle) {
    ASSERT_EQ(os2emu::boot_drive(), 'C');
    HFILE h = 0;
    ULONG action = 0, n = 0;
    const ULONG create = OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_FAIL_IF_EXISTS;
    const ULONG rw = OPEN_SHARE_DENYNONE | OPEN_ACCESS_READWRITE;
    ASSERT_EQ(DosOpen("C:\\new.dat", &h, &action, 0, 0, create, rw, nullptr), NO_ERROR);
    EXPECT_EQ(action, FILE_CREATED);
    ASSERT_EQ(DosWrite(h, "0123456789", 10, &n), NO_ERROR);
    EXPECT_EQ(n, 10u);
    EXPECT_EQ(DosClose(h), NO_ERROR);
    EXPECT_EQ(DosClose(h), ERROR_INVALID_HANDLE);
    // Differs from new.dat in case alone, so the lookup finds the existing file and the
    // create-only action refuses it.
    EXPECT_EQ(DosOpen("C:\\NEW.DAT", &h, &action, 0, 0, create, rw, nullptr), ERROR_OPEN_FAILED);
    EXPECT_EQ(DosOpen("C:\\none.dat", &h, &action, 0, 0, OPEN_ACTION_OPEN_IF_EXISTS, rw, nullptr),
              ERROR_OPEN_FAILED);

    // The kernel query's way: read-only, existing only, then seek and read.
    ASSERT_EQ(DosOpen("C:\\OS2KRNL", &h, &action, 0, 0, OPEN_ACTION_OPEN_IF_EXISTS, 0x3140, nullptr), NO_ERROR);
    EXPECT_EQ(action, FILE_EXISTED);
    ULONG size = 0, pos = 0;
    // Moving 0 bytes from the end returns the file size as the new position.
    ASSERT_EQ(DosSetFilePtr(h, 0, FILE_END, &size), NO_ERROR);
    EXPECT_EQ(size, std::filesystem::file_size(drive('C') + "/OS2KRNL"));
    // The size is made signed before it is negated; moving back by the full size lands on 0.
    ASSERT_EQ(DosSetFilePtr(h, -LONG(size), FILE_END, &pos), NO_ERROR);
    EXPECT_EQ(pos, 0u);
    std::string data(size, 0);
    ASSERT_EQ(DosRead(h, data.data(), size, &n), NO_ERROR);
    EXPECT_EQ(n, size);
    EXPECT_NE(data.find("@#IBM:14.100#@"), std::string::npos);
    EXPECT_EQ(DosSetFilePtr(h, -1, FILE_BEGIN, &pos), ERROR_NEGATIVE_SEEK);
    EXPECT_EQ(DosClose(h), NO_ERROR);

    // Replacing empties the existing file: the 10 bytes written earlier become 0.
    ASSERT_EQ(DosOpen("C:\\new.dat", &h, &action, 0, 0, OPEN_ACTION_REPLACE_IF_EXISTS, rw, nullptr), NO_ERROR);
    EXPECT_EQ(action, FILE_TRUNCATED);
    DosClose(h);
    EXPECT_EQ(std::filesystem::file_size(drive('C') + "/new.dat"), 0u);
}

TEST_F(SystemTest, RestartRequestEndsTheProcess) {
    HFILE h = 0;
    ULONG action = 0;
    ASSERT_EQ(DosOpen("\\DEV\\DOS$", &h, &action, 0, 0, OPEN_ACTION_OPEN_IF_EXISTS,
                      OPEN_SHARE_DENYNONE | OPEN_ACCESS_READWRITE, nullptr),
              NO_ERROR);
    EXPECT_EQ(DosDevIOCtl(h, IOCTL_DOS, 0x01, nullptr, 0, nullptr, nullptr, 0, nullptr), ERROR_INVALID_FUNCTION);
    EXPECT_EQ(DosDevIOCtl(0, IOCTL_DOS, DSK_REBOOT, nullptr, 0, nullptr, nullptr, 0, nullptr), ERROR_INVALID_HANDLE);

    int out[2], err[2];
    ASSERT_EQ(::pipe(out), 0);
    ASSERT_EQ(::pipe(err), 0);
    // Empties the stdio buffers before the fork; otherwise the child would inherit pending text
    // and print it a second time.
    std::fflush(nullptr);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        // Buffered output written before the request must survive it.
        std::fputs("pending output", stdout);
        // Should not return. If it does, the exit code 42 below fails the check for 0.
        DosDevIOCtl(h, IOCTL_DOS, DSK_REBOOT, nullptr, 0, nullptr, nullptr, 0, nullptr);
        ::_exit(42);
    }
    ::close(out[1]);
    ::close(err[1]);
    // read reports the end once no write end is open, which is why the parent closed its own
    // copies first.
    auto drain = [](int fd) {
        std::string s;
        char buf[256];
        ssize_t n;
        while ((n = ::read(fd, buf, sizeof buf)) > 0) s.append(buf, size_t(n));
        ::close(fd);
        return s;
    };
    // Read one after the other, which works because the child's few bytes fit in the pipes.
    std::string o = drain(out[0]), e = drain(err[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(e, "System restart requested.\n");
    EXPECT_EQ(o, "pending output");
    EXPECT_EQ(DosClose(h), NO_ERROR);
}

}  // namespace
