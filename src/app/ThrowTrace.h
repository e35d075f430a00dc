#pragma once

#include <QStringList>

// The call stack of the last exception thrown on this thread, taken where it was thrown.
// The executable links with -Wl,--wrap=__cxa_throw, so every throw of the program's own
// code passes through a wrapper that keeps the stack before the exception unwinds it.
namespace app {

// The routines from the thrower outward, innermost first, demangled where the symbol is
// known. `thrownObject`, when given, must be the exception object the stack was taken
// for; an older stack is not returned then. Empty when no stack was kept.
QStringList LastThrowStack(const void* thrownObject = nullptr);
// Forgets the kept stack of this thread.
void ClearThrowStack();
// The current call stack, innermost first, skipping `skip` frames of the caller.
QStringList CurrentStack(int skip = 0);

}  // namespace app
