#pragma once

// The program editor's guard flags, read and written on the main thread.
namespace Module1 {

// Raised while the editor fills its controls from a program, so their change handlers
// do not write the fill back into the program.
extern bool SettingUpProgramSegmentInterface;

}  // namespace Module1
