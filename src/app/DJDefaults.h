#pragma once

namespace app {

// Quillstone DJ's settings domain.
inline constexpr auto kDJDefaultsDomain = "com.hollowbay.quillstonedj";

// Tells Quillstone DJ not to reopen its windows when it is launched
// (NSQuitAlwaysKeepsWindows = false in its domain). A failure is logged and changes
// nothing else.
void KeepDJFromRestoringWindows();

}  // namespace app
