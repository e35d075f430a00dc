#include "traffic/ui/FlightSearching.h"

FlightSearching::FlightSearching(QWidget* parent) : QLineEdit(parent) {
  setClearButtonEnabled(true);
  setPlaceholderText(QStringLiteral("Search Flights"));
  // textEdited covers typing, pasting and the clear button; text set by code is not a
  // search the user asked for.
  connect(this, &QLineEdit::textEdited, this, &FlightSearching::searchTextChanged);
}
