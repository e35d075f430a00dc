/*
 * Gives the library its display, the registered one or a plain fallback, and its one list of rows;
 * the fallback and the rows are built on first use.
 */
#include "voicework/VoiceworkDisplay.h"

#include "voicework/ListRows.h"

namespace Voicework {

namespace {

VoiceworkDisplay*& registered() {
  static VoiceworkDisplay* display = nullptr;
  return display;
}

}  // namespace

void SetDisplay(VoiceworkDisplay* display) { registered() = display; }

VoiceworkDisplay& Display() { return registered() ? *registered() : DefaultDisplay(); }

PlainVoiceworkDisplay& DefaultDisplay() {
  static PlainVoiceworkDisplay display;
  return display;
}

ListRows& Rows() {
  static ListRows rows;
  return rows;
}

}  // namespace Voicework
