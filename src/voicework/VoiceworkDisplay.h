#pragma once

#include <QString>
#include <QStringList>

// What the voicework library shows on the Intros & Outros page and reads of its menus.
// The page implements it and registers itself; without a page a plain display keeps the
// values (qs-drive prints them, tests read them).
namespace Voicework {

class VoiceworkDisplay {
 public:
  virtual ~VoiceworkDisplay() = default;

  // The list: its rows (Voicework::Rows()) were replaced, or cells of rows firstRow to
  // lastRow changed in place (coverage tags, bold, a ramp text).
  virtual void ListReset() = 0;
  virtual void ListCellsChanged(int firstRow, int lastRow) = 0;
  virtual void SetListVisible(bool visible) = 0;
  // The selected row (-1: none); selecting a row runs the list's selection handler.
  virtual int SelectedRow() const = 0;
  virtual void SelectRow(int row) = 0;
  virtual void FocusList() = 0;

  // The heading of a list column (2 to 6 carry the coverage counts), the track-count
  // label and the progress wheel over the list.
  virtual void SetHeading(int column, const QString& text) = 0;
  virtual void SetTrackCountLabel(const QString& text) = 0;
  virtual void SetProgressVisible(bool visible) = 0;

  // True while the main window shows the Intros & Outros page.
  virtual bool PageShown() const = 0;

  // The folder menus: the DJ voice menu's text ("Default" or a voice), the intro/outro
  // menu's selected row (0 "Intros", 1 "Outros") and text, the inner-folder menu's
  // selected row and text ("/" for the folder itself), and its refill: "/" and the
  // subfolder names, `selected` chosen, without running its change handler.
  virtual QString DJVoiceText() const = 0;
  virtual int IntroOutroRow() const = 0;
  virtual QString IntroOutroText() const = 0;
  virtual int InnerFolderRow() const = 0;
  virtual QString InnerFolderText() const = 0;
  virtual void SetInnerFolderRows(const QStringList& rows, int selected) = 0;
};

// Keeps what it is shown; its menus are set by the caller.
class PlainVoiceworkDisplay : public VoiceworkDisplay {
 public:
  void ListReset() override { ++resets; }
  void ListCellsChanged(int, int) override { ++cellChanges; }
  void SetListVisible(bool visible) override { listVisible = visible; }
  int SelectedRow() const override { return selectedRow; }
  void SelectRow(int row) override { selectedRow = row; }
  void FocusList() override {}
  void SetHeading(int column, const QString& text) override {
    if (column >= 0 && column < headings.size()) headings[column] = text;
  }
  void SetTrackCountLabel(const QString& text) override { trackCountLabel = text; }
  void SetProgressVisible(bool visible) override { progressVisible = visible; }
  bool PageShown() const override { return pageShown; }
  QString DJVoiceText() const override { return djVoice; }
  int IntroOutroRow() const override { return introOutroRow; }
  QString IntroOutroText() const override {
    return introOutroRow == 1 ? QStringLiteral("Outros") : QStringLiteral("Intros");
  }
  int InnerFolderRow() const override { return innerFolderRow; }
  QString InnerFolderText() const override {
    return innerFolderRow >= 0 && innerFolderRow < innerFolderRows.size()
               ? innerFolderRows[innerFolderRow]
               : QString();
  }
  void SetInnerFolderRows(const QStringList& rows, int selected) override {
    innerFolderRows = rows;
    innerFolderRow = selected;
  }

  int resets = 0, cellChanges = 0;
  bool listVisible = true, progressVisible = false, pageShown = true;
  int selectedRow = -1;
  QStringList headings = QStringList(9);
  QString trackCountLabel;
  QString djVoice = QStringLiteral("Default");
  int introOutroRow = 0;
  QStringList innerFolderRows{QStringLiteral("/")};
  int innerFolderRow = 0;
};

// The display the library uses: the registered one, else a plain one of its own. The
// page keeps ownership of what it registers; nullptr goes back to the plain one.
void SetDisplay(VoiceworkDisplay* display);
VoiceworkDisplay& Display();
PlainVoiceworkDisplay& DefaultDisplay();

}  // namespace Voicework
