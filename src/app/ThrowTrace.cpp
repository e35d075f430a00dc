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

// One frame as a routine name: the demangled symbol, else what backtrace_symbols says.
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

[[noreturn]] void __real___cxa_throw(void* thrown, std::type_info* type, void (*destroy)(void*));

// Every throw of the program's own code comes here first (the link's --wrap option): the
// stack is kept before the unwinding loses it. Frame 0 is this wrapper, so it is dropped.
[[noreturn]] __attribute__((noinline)) void __wrap___cxa_throw(void* thrown, std::type_info* type,
                                                               void (*destroy)(void*)) {
  void* frames[kMaxFrames + 1];
  const int count = backtrace(frames, kMaxFrames + 1);
  kept.count = count > 1 ? count - 1 : 0;
  for (int k = 0; k < kept.count; ++k) kept.frames[k] = frames[k + 1];
  kept.object = thrown;
  __real___cxa_throw(thrown, type, destroy);
}
}

namespace app {

QStringList LastThrowStack(const void* thrownObject) {
  if (kept.count == 0) return {};
  if (thrownObject && thrownObject != kept.object) return {};
  return names(kept.frames, kept.count);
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
