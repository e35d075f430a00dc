#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>

class QLabel;
class QPushButton;

namespace ui {
class ComboBox;
}

// What the find-and-replace window asks of the window whose program list it works on.
class SearchWindowHost {
 public:
  virtual ~SearchWindowHost() = default;
  // The selected rows of the program list, first to last; row i is program i of
  // Module1::FormatSet.
  virtual QList<int> SelectedProgramRows() const = 0;
  // Reloads the program editor from the selected program.
  virtual void ProgramListBoxSelChange() = 0;
};

// "Find & Replace Playlists": replaces one playlist name by another in the playlist and
// fallback fields of the selected programs' scripts, in memory (the program store's next
// save writes them). Not modal; one at a time, deleted when it closes.
class SearchWindow : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kWidth = 479;
  static constexpr int kHeight = 119;

  // The open window brought to the front (its rows unchanged), or a new one over `window`
  // working on `host`'s program list.
  static SearchWindow* Show(QWidget* window, SearchWindowHost* host);
  // The open window, or nullptr.
  static SearchWindow* Existing();

  ui::ComboBox* FindMenu = nullptr;
  ui::ComboBox* ReplaceMenu = nullptr;
  QLabel* HowManyField = nullptr;
  QPushButton* ReplaceButton = nullptr;

  // Fills both combo boxes: an empty row, then the known playlists.
  void Event_Open();
  // Replaces over the selected programs and shows the count.
  void ReplaceButton_Action();

 private:
  SearchWindow(QWidget* window, SearchWindowHost* host);
  // An empty Find would fill every empty playlist field, also of lines that take none.
  void enableReplace();

  SearchWindowHost* host_;
};
