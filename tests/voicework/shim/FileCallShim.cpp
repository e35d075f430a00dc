// A preload library for the tests of saves that must survive a kill or a file system
// without hard links. Set in the environment:
//   QS_SHIM_REFUSE_LINKS=EPERM, EXDEV or ENOTSUP  every hard link fails with that error, as
//                                                 on FAT, exFAT and many network mounts
//   QS_SHIM_REFUSE_NOREPLACE=1                    a rename that must not replace fails with
//                                                 EINVAL, as where the flag is not supported
//   QS_SHIM_KILL_AT=N                             once qs_shim_arm() was called, the process
//                                                 is killed at its Nth write, sync, rename,
//                                                 unlink or link, before the call is made
// Without them every call goes through unchanged.
#include <dlfcn.h>
#include <sys/types.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<bool> armed{false};
std::atomic<long> calls{0};

// Counts one file-system call once armed, and kills the process at the one asked for.
void countCall() {
  if (!armed.load()) return;
  static const long killAt = [] {
    const char* text = std::getenv("QS_SHIM_KILL_AT");
    return text ? std::atol(text) : 0L;
  }();
  if (killAt > 0 && calls.fetch_add(1) + 1 == killAt) ::raise(SIGKILL);
}

int refusedLinkError() {
  const char* asked = std::getenv("QS_SHIM_REFUSE_LINKS");
  if (!asked) return 0;
  if (std::strcmp(asked, "EPERM") == 0) return EPERM;
  if (std::strcmp(asked, "EXDEV") == 0) return EXDEV;
  if (std::strcmp(asked, "ENOTSUP") == 0) return ENOTSUP;
  return 0;
}

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

// Starts the count of QS_SHIM_KILL_AT: the calls before it (the test's own set-up) are
// not counted.
void qs_shim_arm() { armed.store(true); }

ssize_t write(int fd, const void* bytes, size_t size) {
  static const auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
  countCall();
  return real(fd, bytes, size);
}

ssize_t pwrite(int fd, const void* bytes, size_t size, off_t at) {
  static const auto real = next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  countCall();
  return real(fd, bytes, size, at);
}

ssize_t pwrite64(int fd, const void* bytes, size_t size, off64_t at) {
  static const auto real = next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
  countCall();
  return real(fd, bytes, size, at);
}

int fsync(int fd) {
  static const auto real = next<int (*)(int)>("fsync");
  countCall();
  return real(fd);
}

int fdatasync(int fd) {
  static const auto real = next<int (*)(int)>("fdatasync");
  countCall();
  return real(fd);
}

int rename(const char* from, const char* to) {
  static const auto real = next<int (*)(const char*, const char*)>("rename");
  countCall();
  return real(from, to);
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
  static const auto real = next<int (*)(int, const char*, int, const char*)>("renameat");
  countCall();
  return real(fromFolder, from, toFolder, to);
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
  static const auto real = next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
  countCall();
  if (flags != 0 && std::getenv("QS_SHIM_REFUSE_NOREPLACE")) {
    errno = EINVAL;
    return -1;
  }
  return real(fromFolder, from, toFolder, to, flags);
}

int unlink(const char* path) {
  static const auto real = next<int (*)(const char*)>("unlink");
  countCall();
  return real(path);
}

int unlinkat(int folder, const char* path, int flags) {
  static const auto real = next<int (*)(int, const char*, int)>("unlinkat");
  countCall();
  return real(folder, path, flags);
}

int link(const char* from, const char* to) {
  static const auto real = next<int (*)(const char*, const char*)>("link");
  countCall();
  if (const int error = refusedLinkError()) {
    errno = error;
    return -1;
  }
  return real(from, to);
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
  static const auto real = next<int (*)(int, const char*, int, const char*, int)>("linkat");
  countCall();
  if (const int error = refusedLinkError()) {
    errno = error;
    return -1;
  }
  return real(fromFolder, from, toFolder, to, flags);
}

}  // extern "C"
