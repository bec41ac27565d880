// Threads, starting programs, the clock and what a program sees at its start.
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <set>

#include "../dos/emu_fixture.h"
#include "bsedos.h"
#include "os2crt.h"

namespace {

// Checks threads, the clock, child programs and the startup view of the runtime. A thread fills in
// a report held on the test's stack and posts its event, and the test reads the report after the
// wait. The spawn tests start a shell or the probe program with its output sent to a file, wait
// for it to end, then compare the text. Paths are expected in host form in a child's environment
// and in OS/2 form inside a program linked with the runtime.
struct ThreadReport {
    HEV done = 0;
    int tid = 0;
    size_t stack = 0;
    bool after_end = false;
    std::atomic<long> depth{0};
};

// Uses a good part of the stack, as a deep script call would.
long deep(int n) {
    // Volatile keeps the buffer from being optimised away, so each of the 401 nested calls really
    // takes its kilobyte.
    volatile char pad[1024];
    pad[0] = char(n);
    // Reading pad after the inner call keeps this frame alive until that call returns. The result
    // is a plain sum: deep(2) is 2 + 1 + 0 = 3.
    return n == 0 ? pad[0] : deep(n - 1) + pad[0];
}

void thread_body(void* p) {
    auto* r = static_cast<ThreadReport*>(p);
    r->tid = crt::_gettid();
    pthread_attr_t attr;
    // If the attributes cannot be read, the size stays 0 and the test's minimum check fails.
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        pthread_attr_getstacksize(&attr, &r->stack);
        pthread_attr_destroy(&attr);
    }
    r->depth = deep(400);  // about 400 KiB, far beyond the 4 KiB asked for
    // Posted after the results are stored, because the test reads them as soon as its wait ends.
    DosPostEventSem(r->done);
    crt::_endthread();
    // Reached only if _endthread returns.
    r->after_end = true;
}

TEST(CrtThreads, SmallStacksAreRaisedAndIdsAreSmall) {
    EXPECT_EQ(crt::_gettid(), 1);  // the test runs on the process's first thread
    // Holds the first thread's id from the start, so a new thread that got 1 would count as a
    // duplicate.
    std::set<int> ids{1};
    for (unsigned size : {4096u, 65536u, 3u << 20}) {
        SCOPED_TRACE(size);
        ThreadReport r;
        ASSERT_EQ(DosCreateEventSem(nullptr, &r.done, 0, FALSE), NO_ERROR);
        int tid = crt::_beginthread(thread_body, nullptr, size, &r);
        ASSERT_GT(tid, 1);
        ASSERT_EQ(DosWaitEventSem(r.done, 60000), NO_ERROR);
        DosSleep(20);  // let it reach _endthread
        EXPECT_EQ(r.tid, tid);
        // Requests of 4 KiB and 64 KiB must yield at least 1 MiB, and 3 MiB at least what was
        // asked.
        EXPECT_GE(r.stack, std::max<size_t>(size, 1u << 20));
        EXPECT_EQ(r.depth, deep(400));
        EXPECT_FALSE(r.after_end);
        EXPECT_TRUE(ids.insert(tid).second);
        EXPECT_LT(tid, 1000);
        DosCloseEventSem(r.done);
    }
    EXPECT_EQ(crt::_beginthread(nullptr, nullptr, 0, nullptr), -1);
}

TEST(CrtClock, CountsElapsedTime) {
    long before = crt::clock();
    DosSleep(120);  // sleeping uses no processor time, yet the clock moves on
    long after = crt::clock();
    // The bound is 0.12 seconds, the same as the sleep. Multiplying first matters, as 12 / 100
    // alone would be 0 in integers.
    EXPECT_GE(after - before, 12 * crt::CLOCKS_PER_SEC_OS2 / 100);
    EXPECT_GE(before, 0);
}

class CrtSpawn : public EmuTest {};

// The file is complete only once the child has ended, so the wait must come before the read.
std::string run_and_read(const std::string& host_file, int pid) {
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::ifstream in(host_file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(CrtSpawn, StartsWithoutWaitingAndHandsOnHostPaths) {
    ASSERT_EQ(os2emu::boot_drive(), 'C');
    std::string out = drive('C') + "/out.txt";
    ::setenv("TMP", "C:\\", 1);
    ::setenv("HOME", "Z:\\root", 1);
    std::string script = "echo \"$TMP|$HOME|$1\" > '" + out + "'";
    // After the script, "sh" becomes $0 and the next entry $1; the null ends the list.
    const char* argv[] = {"sh", "-c", script.c_str(), "sh", "C:\\ARG", nullptr};
    int pid = crt::spawnv(crt::P_NOWAIT, "Z:\\bin\\sh", argv);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(run_and_read(out, pid), drive('C') + "|/root|C:\\ARG\n");

    // A program that cannot be found is reported to the caller at once, not through a child's exit
    // status.
    EXPECT_EQ(crt::spawnv(crt::P_NOWAIT, "C:\\none.exe", argv), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(crt::spawnv(0, "Z:\\bin\\sh", argv), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(crt::spawnv(crt::P_NOWAIT, "Q:\\x", argv), -1);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(CrtSpawn, ProgramsSeeOs2PathsAtStart) {
    std::string out = base_ + "/probe.txt";
    // The host shell sets these variables, so the probe receives host paths and its own runtime
    // has to convert them.
    std::string cmd = "cd / && TMP=/var/tmp TEMP=relative HOME=/root '" + std::string(STARTUP_PROBE) + "' > '" +
                      out + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::string text = read_file(out);
    std::string exe = STARTUP_PROBE;
    std::string z = "Z:" + exe;
    std::replace(z.begin(), z.end(), '/', '\\');
    // The newline in the searched text makes sure the value ends there.
    EXPECT_NE(text.find("argv0=" + z + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("TMP=Z:\\var\\tmp\n"), std::string::npos) << text;
    EXPECT_NE(text.find("TEMP=relative\n"), std::string::npos) << text;  // not a host path: left alone
    EXPECT_NE(text.find("HOME=Z:\\root\n"), std::string::npos) << text;
    EXPECT_NE(text.find("tid=1\n"), std::string::npos) << text;

    // Without a Z: drive nothing can be shown as an OS/2 path.
    cmd = "OS2EMU_DRIVE_Z= TMP=/var/tmp '" + exe + "' > '" + out + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    text = read_file(out);
    EXPECT_NE(text.find("argv0=" + exe + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("TMP=/var/tmp\n"), std::string::npos) << text;
}

TEST_F(CrtSpawn, DefaultRootComesFromTheHostHome) {
    std::string home = base_ + "/home";
    make_dir(home);
    std::string out = base_ + "/probe.txt";
    // With both variables removed, the drive root has to be derived from HOME. The extra argument
    // makes the probe print that root.
    std::string cmd = "env -u OS2EMU_ROOT -u XDG_DATA_HOME HOME='" + home + "' '" + std::string(STARTUP_PROBE) +
                      "' root > '" + out + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::string z = "Z:" + home;
    std::replace(z.begin(), z.end(), '/', '\\');
    std::string text = read_file(out);
    // The program sees HOME as an OS/2 path, while the root on the next line is still built from
    // the host form.
    EXPECT_NE(text.find("HOME=" + z + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("root=" + home + "/.local/share/veltra/drives\n"), std::string::npos) << text;
    EXPECT_TRUE(std::filesystem::exists(home + "/.local/share/veltra/drives/C/CONFIG.SYS"));
}

}  // namespace
