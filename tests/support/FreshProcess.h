#pragma once

// Other tests of a process change the module globals, so a test of their start-up values
// runs again in a fresh process of its test program, on its own.
//   TEST(Suite, name) {
//     if (InFreshProcess()) { expectStartUpValues(); return; }
//     ExpectPassesInFreshProcess("Suite.name");
//   }

// True in the fresh process.
bool InFreshProcess();

// Runs the one test `name` ("Suite.test") in a fresh process and expects it to pass.
void ExpectPassesInFreshProcess(const char* name);
