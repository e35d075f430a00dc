#include "engine/builder/BuildPhases.h"

// Placeholder phases, replaced by the interpreter and the spot pre-pass.
namespace engine::builder {

void SpotPrePass(BuildRun&) {}
void RunInterpreter(BuildRun&) {}

}  // namespace engine::builder
