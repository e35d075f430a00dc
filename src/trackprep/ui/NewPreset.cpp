/*
 * Asks for a preset name and, on OK, writes the page's current settings under it, either into the
 * selected user preset or into a new one added to the list. The prompt label doubles as the mode
 * switch, since the code reads back from its text whether this is a renaming. A name already in
 * use changes the prompt and leaves the dialog open. Otherwise the list is changed first and the
 * menus are rebuilt from it afterwards, so that the preset's row can be found and selected.
 */
#include "trackprep/ui/NewPreset.h"

#include <QLabel>
#include <QPushButton>

#include "trackprep/Presets.h"
#include "trackprep/ui/TrackPrepPage.h"
#include "ui/controls/Controls.h"

namespace {

constexpr int kWidth = 310;
constexpr int kHeight = 130;

}  // namespace

NewPreset::NewPreset(TrackPrepPage& page) : QDialog(page.page()->window()), page_(page) {
  setObjectName(QStringLiteral("NewPreset"));
  setWindowModality(Qt::WindowModal);
  setFixedSize(kWidth, kHeight);

  TextField1 = new ui::TextField(this);
  TextField1->setObjectName(QStringLiteral("TextField1"));
  TextField1->setGeometry(20, 51, 270, 22);
  Label1 = new QLabel(QStringLiteral("Type a name and click OK."), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setTextFormat(Qt::PlainText);
  Label1->setGeometry(20, 19, 270, 20);
  CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  CancelButton->setObjectName(QStringLiteral("CancelButton"));
  CancelButton->setGeometry(20, 90, 80, 20);
  // An auto-default Cancel would become the default button while it has the focus, and Enter would
  // then press it instead of OK.
  CancelButton->setAutoDefault(false);
  OKButton = new QPushButton(QStringLiteral("OK"), this);
  OKButton->setObjectName(QStringLiteral("OKButton"));
  OKButton->setGeometry(210, 90, 80, 20);
  OKButton->setDefault(true);
  // The field starts empty; its first text change enables the button.
  OKButton->setEnabled(false);
  setTabOrder(TextField1, CancelButton);
  setTabOrder(CancelButton, OKButton);

  connect(TextField1, &QLineEdit::textChanged, this, [this] { TextField1_TextChange(); });
  // Escape rejects a dialog by itself.
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(OKButton, &QPushButton::clicked, this, [this] { OKButton_Action(); });
}

void NewPreset::TextField1_TextChange() { OKButton->setEnabled(!TextField1->text().isEmpty()); }

// Both renaming prompts, the opening one and the one asking for a unique name, begin with these
// six letters, so the mode survives a refused name. Any new wording must keep that beginning.
bool NewPreset::renaming() const {
  return Label1->text().left(6).compare(QLatin1String("Rename"), Qt::CaseInsensitive) == 0;
}

QString NewPreset::typedName() const {
  QString name = TextField1->text();
  for (QChar& c : name)
    if (c == u'\t' || c == u'\r' || c == u'\n') c = u' ';
  return name;
}

bool NewPreset::nameTaken(const QString& name) {
  return trackprep::FindPreset(Module1::TrackPrepPresets, name) != nullptr;
}

void NewPreset::OKButton_Action() {
  const QString name = typedName();
  if (name.isEmpty()) return;
  // The test uses the cleaned name, the same text that is stored: "My", a TAB and "Mix" is looked
  // up and kept as "My Mix".
  if (nameTaken(name)) {
    Label1->setText(renaming() ? QStringLiteral("Rename to a unique name and click OK.")
                               : QStringLiteral("Type a unique name and click OK."));
    return;
  }
  if (renaming()) {
    // No user preset under the selected row's name: nothing changes, the menus are rebuilt.
    if (Module1::TPPreset* preset = page_.selectedPreset()) {
      preset->pname = name;
      page_.storeCurrentSettings(*preset);
    }
  } else {
    Module1::TPPreset preset = page_.CurrentPresetSettings();
    preset.pname = name;
    Module1::TrackPrepPresets.push_back(preset);
  }
  finish(name);
}

void NewPreset::finish(const QString& name) {
  page_.RebuildTrackPrepPresetMenu();
  ui::PopupMenu* menu = page_.TrackPrepPresetMenu;
  // The search needs the rebuilt rows, because a new or renamed preset has no row under its name
  // before that.
  for (int row = trackprep::kPresetSeparatorRow; row < menu->listCount(); ++row) {
    if (menu->rowText(row).compare(name, Qt::CaseInsensitive) == 0) {
      page_.selectPresetRow(row);
      break;
    }
  }
  page_.TrackPrepPresetRemoveButton->setEnabled(true);
  page_.TrackPrepPresetRenameButton->setEnabled(true);
  accept();
}
