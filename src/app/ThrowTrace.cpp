#include "app/ThrowTrace.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <QFileInfo>
#include <algorithm>
#include <cstdlib>
#include <typeinfo>

namespace {

constexpr int kMaxFrames = 48;

struct KeptStack {
  void* frames[kMaxFrames];
  int count = 0;
  const void* object = nullptr;
};

thread_local KeptStack kept;

// One frame as a routine name: the demangled symbol, else its file and offset.
QString frameName(void* address) {
  Dl_info info{};
  if (dladdr(address, &info) && info.dli_sname) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
    const QString name = QString::fromUtf8(status == 0 && demangled ? demangled : info.dli_sname);
    std::free(demangled);
    return name;
  }
  // A routine without an exported name (internal linkage): its file and offset, which
  // addr2line turns into a name.
  if (info.dli_fname) {
    const auto offset = quintptr(address) - quintptr(info.dli_fbase);
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).fileName() + QStringLiteral("+0x") +
           QString::number(offset, 16);
  }
  return QStringLiteral("0x") + QString::number(quintptr(address), 16);
}

QStringList names(void* const* frames, int count) {
  QStringList list;
  for (int k = 0; k < count; ++k) list << frameName(frames[k]);
  return list;
}

}  // namespace

extern "C" {
[[noreturn]] void __wrap___cxa_throw(void* thrown, std::type_info* type, void (*destroy)(void*));
}

namespace {

bool inWrapper(void* address) {
  Dl_info info{};
  return dladdr(address, &info) && info.dli_saddr == reinterpret_cast<void*>(&__wrap___cxa_throw);
}

}  // namespace

extern "C" {

[[noreturn]] void __real___cxa_throw(void* thrown, std::type_info* type, void (*destroy)(void*));

// Every throw of the program's own code comes here first (the link's --wrap option): the
// stack is kept before the unwinding loses it. The frames up to this wrapper (a sanitizer
// adds one of its own) are dropped when the stack is named.
[[noreturn]] __attribute__((noinline)) void __wrap___cxa_throw(void* thrown, std::type_info* type,
                                                               void (*destroy)(void*)) {
  kept.count = backtrace(kept.frames, kMaxFrames);
  kept.object = thrown;
  __real___cxa_throw(thrown, type, destroy);
}
}

namespace app {

QStringList LastThrowStack(const void* thrownObject) {
  if (kept.count == 0) return {};
  if (thrownObject && thrownObject != kept.object) return {};
  int first = 0;
  while (first < kept.count && !inWrapper(kept.frames[first])) ++first;
  first = first < kept.count ? first + 1 : 1;
  return names(kept.frames + first, std::max(kept.count - first, 0));
}

void ClearThrowStack() {
  kept.count = 0;
  kept.object = nullptr;
}

QStringList CurrentStack(int skip) {
  void* frames[kMaxFrames];
  const int count = backtrace(frames, kMaxFrames);
  const int first = std::min(count, skip + 1);
  return names(frames + first, count - first);
}

}  // namespace app
