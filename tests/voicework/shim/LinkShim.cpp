// A preload library for the voice file tests: hard links as a file system that refuses
// them answers (QS_LINK_SHIM=EPERM, EXDEV or ENOTSUP), or the process killed just before
// or just after a link to a name that is not hidden (KILL_BEFORE, KILL_AFTER), the link
// that makes a new file visible. Unset, links work as usual.
#include <dlfcn.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace {

// What to do instead of a plain link: an errno to fail with, or a kill around it.
enum class Kill { None, Before, After };

struct Answer {
  int error = 0;
  Kill kill = Kill::None;
};

Answer answer() {
  const char* asked = std::getenv("QS_LINK_SHIM");
  if (!asked) return {};
  if (std::strcmp(asked, "EPERM") == 0) return {EPERM};
  if (std::strcmp(asked, "EXDEV") == 0) return {EXDEV};
  if (std::strcmp(asked, "ENOTSUP") == 0) return {ENOTSUP};
  if (std::strcmp(asked, "KILL_BEFORE") == 0) return {0, Kill::Before};
  if (std::strcmp(asked, "KILL_AFTER") == 0) return {0, Kill::After};
  return {};
}

bool hidden(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return (slash ? slash[1] : path[0]) == '.';
}

template <typename Call>
int around(const char* to, Call call) {
  Answer a = answer();
  if (hidden(to)) a.kill = Kill::None;
  if (a.error != 0) {
    errno = a.error;
    return -1;
  }
  if (a.kill == Kill::Before) ::raise(SIGKILL);
  const int result = call();
  if (a.kill == Kill::After) ::raise(SIGKILL);
  return result;
}

}  // namespace

extern "C" int link(const char* from, const char* to) {
  using Link = int (*)(const char*, const char*);
  static const auto real = reinterpret_cast<Link>(::dlsym(RTLD_NEXT, "link"));
  return around(to, [&] { return real(from, to); });
}

extern "C" int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
  using LinkAt = int (*)(int, const char*, int, const char*, int);
  static const auto real = reinterpret_cast<LinkAt>(::dlsym(RTLD_NEXT, "linkat"));
  return around(to, [&] { return real(fromFolder, from, toFolder, to, flags); });
}
