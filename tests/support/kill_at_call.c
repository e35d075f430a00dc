// A preload library for the crash tests: kills its process with SIGKILL at the Nth call
// (QS_KILL_AT) that changes a file under one folder (QS_KILL_UNDER): a write, a sync, a
// rename, a link or an unlink. Before it kills it appends what the call was to
// QS_KILL_NOTE, when set. Calls elsewhere (the log, the library) are not counted.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

// Wrappers with the C library's own names receive the calls first, decide from the path or
// descriptor whether a call touches the folder, hand that verdict to count() and then forward to
// the real function. One atomic total serves all threads and all kinds of call, so a number picks
// one point in the whole sequence. Since count() runs before the forwarding, the fatal call itself
// never takes effect: with QS_KILL_AT=3 two calls go through and the third does not.
static long counted;

// Compares text only, after making a relative path absolute: symbolic links and ".." are not
// resolved, so QS_KILL_UNDER has to be absolute, spelled as the callers spell it, with no slash at
// its end.
static int inFolder(const char* path) {
  const char* under = getenv("QS_KILL_UNDER");
  if (!under || !path) return 0;
  char absolute[PATH_MAX * 2];
  if (path[0] != '/') {
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return 0;
    snprintf(absolute, sizeof absolute, "%s/%s", cwd, path);
    path = absolute;
  }
  const size_t n = strlen(under);
  // The prefix must stop at a component's end: for /tmp/a, both /tmp/a and /tmp/a/x match but
  // /tmp/ab does not.
  return strncmp(path, under, n) == 0 && (path[n] == '/' || path[n] == '\0');
}

static int fdInFolder(int fd) {
  char link[64], path[PATH_MAX];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  // readlink adds no terminator, so one byte is kept free for it.
  const ssize_t n = readlink(link, path, sizeof path - 1);
  if (n <= 0) return 0;
  path[n] = '\0';
  return inFolder(path);
}

static int atInFolder(int dirfd, const char* path) {
  if (!path) return 0;
  if (path[0] == '/' || dirfd == AT_FDCWD) return inFolder(path);
  char link[64], dir[PATH_MAX], joined[PATH_MAX * 2];
  snprintf(link, sizeof link, "/proc/self/fd/%d", dirfd);
  const ssize_t n = readlink(link, dir, sizeof dir - 1);
  if (n <= 0) return 0;
  dir[n] = '\0';
  snprintf(joined, sizeof joined, "%s/%s", dir, path);
  return inFolder(joined);
}

static void count(int matters, const char* call, const char* what) {
  if (!matters) return;
  const char* at = getenv("QS_KILL_AT");
  const long n = __atomic_add_fetch(&counted, 1, __ATOMIC_SEQ_CST);
  if (!at || n != atol(at)) return;
  const char* note = getenv("QS_KILL_NOTE");
  if (note) {
    char line[PATH_MAX + 64];
    const int length = snprintf(line, sizeof line, "%ld %s %s\n", n, call, what ? what : "");
    // Raw system calls go past the wrappers below, so writing the note is never counted itself.
    const int fd = (int)syscall(SYS_openat, AT_FDCWD, note, O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd >= 0) {
      syscall(SYS_write, fd, line, (size_t)length);
      syscall(SYS_close, fd);
    }
  }
  kill(getpid(), SIGKILL);
}

// A plain call by name would come back to the wrapper without end; RTLD_NEXT looks only in the
// libraries after this one.
#define NEXT(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

ssize_t write(int fd, const void* buffer, size_t size) {
  count(fdInFolder(fd), "write", "");
  return NEXT(write)(fd, buffer, size);
}
int fsync(int fd) {
  count(fdInFolder(fd), "fsync", "");
  return NEXT(fsync)(fd);
}
int fdatasync(int fd) {
  count(fdInFolder(fd), "fdatasync", "");
  return NEXT(fdatasync)(fd);
}
int rename(const char* from, const char* to) {
  // A move counts once, whether it goes into, out of or within the folder.
  count(inFolder(from) || inFolder(to), "rename", to);
  return NEXT(rename)(from, to);
}
int renameat(int fromDir, const char* from, int toDir, const char* to) {
  count(atInFolder(fromDir, from) || atInFolder(toDir, to), "renameat", to);
  return NEXT(renameat)(fromDir, from, toDir, to);
}
int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
  count(atInFolder(fromDir, from) || atInFolder(toDir, to), "renameat2", to);
  return NEXT(renameat2)(fromDir, from, toDir, to, flags);
}
int unlink(const char* path) {
  count(inFolder(path), "unlink", path);
  return NEXT(unlink)(path);
}
int unlinkat(int dir, const char* path, int flags) {
  count(atInFolder(dir, path), "unlinkat", path);
  return NEXT(unlinkat)(dir, path, flags);
}
int link(const char* from, const char* to) {
  // Only the new name's place matters, as that is where the entry is added.
  count(inFolder(to), "link", to);
  return NEXT(link)(from, to);
}
int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
  count(atInFolder(toDir, to), "linkat", to);
  return NEXT(linkat)(fromDir, from, toDir, to, flags);
}
int rmdir(const char* path) {
  count(inFolder(path), "rmdir", path);
  return NEXT(rmdir)(path);
}
