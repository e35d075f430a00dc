#pragma once

#include <QString>

// Notes of a record as a text area shows them: stored with CR line ends (the line end of
// the record files and the reports), shown with line breaks.
namespace ui {

// Each CR (and a CR LF pair) becomes "\n".
QString NotesToShow(const QString& stored);
// Each line or paragraph break of the shown text ("\n", U+2028, U+2029) becomes CR. A text
// with CR line ends goes and comes back unchanged.
QString NotesToRecord(const QString& shown);

}  // namespace ui
