// The runtime library as an OS/2 program sees it: every call that takes a path
// takes an OS/2 path ("C:\OS2\INSTALL\VLINST.LOG", relative paths against the
// current directory of their drive) and answers as the runtime library does,
// with errno set. Streams and descriptors are the host's, so fread, fwrite,
// fgets, fclose, read, write and close are used as they are.
#pragma once

#include <cstdio>
#include <ctime>
#include <sys/stat.h>
#include <sys/types.h>

namespace crt {

FILE* fopen(const char* path, const char* mode);
int open(const char* path, int flags, int mode = 0666);
// The mode is applied as the host applies it (with the umask).
int mkdir(const char* path, unsigned mode = 0777);
int rmdir(const char* path);
int remove(const char* path);
int rename(const char* from, const char* to);
int access(const char* path, int mode);
int stat(const char* path, struct ::stat* st);

// Directory listing; names are the host entries' names as they are stored.
// A drive's root lists neither "." nor "..", as on OS/2.
struct DIR;
struct dirent {
    char d_name[256];
};
DIR* opendir(const char* path);
dirent* readdir(DIR* dir);
int closedir(DIR* dir);

const char* getenv(const char* name);
// Takes "NAME=value"; the text is copied, so the caller's buffer may go away.
// "NAME=" removes the variable. Returns 0, or -1 with errno EINVAL.
int putenv(const char* assignment);

// Starts a program without waiting. `program` is an OS/2 path; argv ends with
// nullptr and argv[0] is the program. Returns the process id, -1 on failure.
// The child gets TMP, TEMP and HOME back in host form, so that host programs
// (a web browser) understand them; a Veltra program turns them into OS/2
// paths again as it starts.
inline constexpr int P_NOWAIT = 1;
int spawnv(int mode, const char* program, const char* const* argv);

// Threads. The stack size is a minimum (the host may need more); the stack
// argument is ignored as the runtime allocates the stack. Returns the new
// thread's id, -1 on failure.
int _beginthread(void (*start)(void*), void* stack, unsigned stack_size, void* arg);
[[noreturn]] void _endthread();
// Id of the calling thread; the first thread is 1.
int _gettid();

// Time since the process started in the runtime's units. As with the OS/2
// runtime, this is elapsed time, not processor time: callers measure waits
// with it.
inline constexpr long CLOCKS_PER_SEC_OS2 = 100;
long clock();

}  // namespace crt
