// Loaded with LD_PRELOAD by end-to-end tests: logs the calls that change or sync a directory
// and can kill the process at one of them, to see what a kill at that moment leaves.
//   FILE_CALLS_LOG=<file>   a line a call: "rename A B", "unlink A", "link A", "fsync dir"
//   FILE_CALLS_KILL_AT=<n>  SIGKILL before the n-th rename, unlink or link (from 1)
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static int changes;

static void note(const char* what, const char* a, const char* b) {
    const char* log = getenv("FILE_CALLS_LOG");
    if (log) {
        // One write a line, appended, so that a kill right after leaves it whole.
        char line[8192];
        int n = snprintf(line, sizeof line, "%s%s%s%s%s\n", what, a ? " " : "", a ? a : "",
                         b ? " " : "", b ? b : "");
        int fd = open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd >= 0) {
            if (write(fd, line, (size_t)n) < 0) n = 0;
            close(fd);
        }
    }
}

// Counts a change of a directory and kills the process before the one asked for.
static void change(const char* what, const char* a, const char* b) {
    note(what, a, b);
    const char* at = getenv("FILE_CALLS_KILL_AT");
    if (at && ++changes == atoi(at)) raise(SIGKILL);
}

#define NEXT(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

int rename(const char* from, const char* to) {
    change("rename", from, to);
    return NEXT(rename)(from, to);
}

int renameat(int fd, const char* from, int to_fd, const char* to) {
    change("rename", from, to);
    return NEXT(renameat)(fd, from, to_fd, to);
}

int unlink(const char* path) {
    change("unlink", path, NULL);
    return NEXT(unlink)(path);
}

int unlinkat(int fd, const char* path, int flags) {
    change("unlink", path, NULL);
    return NEXT(unlinkat)(fd, path, flags);
}

int linkat(int from_fd, const char* from, int to_fd, const char* to, int flags) {
    change("link", to, NULL);
    return NEXT(linkat)(from_fd, from, to_fd, to, flags);
}

int fsync(int fd) {
    struct stat info;
    note(fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) ? "fsync dir" : "fsync file", NULL, NULL);
    return NEXT(fsync)(fd);
}
