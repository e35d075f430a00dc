/*
 * Defines the guard flag and registers, during static initialisation, a reset function that puts
 * it back to false.
 */
#include "ui/programs/EditorFlags.h"

#include "store/StateReset.h"

namespace Module1 {

bool SettingUpProgramSegmentInterface = false;

namespace {

void resetEditorFlags() { SettingUpProgramSegmentInterface = false; }

[[maybe_unused]] const bool kRegistered =
    store::RegisterReset(store::ResetRank::Window, "program editor flags", &resetEditorFlags);

}  // namespace

}  // namespace Module1
