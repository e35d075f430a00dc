#pragma once

#include <QLineEdit>
#include <QString>

// The flight search field: a line edit with a clear button that sends its text on every
// change the user makes, typing or clearing, so the flights list can follow as they type.
class FlightSearching : public QLineEdit {
  Q_OBJECT

 public:
  explicit FlightSearching(QWidget* parent);

 signals:
  // The field's whole text after each change by the user (empty after clearing).
  void searchTextChanged(const QString& text);
};
