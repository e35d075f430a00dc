#include "silence/ui/SilenceSensorPage.h"

#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QSlider>

#include "ui/controls/AnchorLayout.h"
#include "ui/controls/Builders.h"
#include "ui/controls/LogView.h"
#include "ui/controls/MenuFill.h"
#include "ui/controls/PaletteKeeper.h"
#include "ui/resources/Pictures.h"

namespace {

using ui::place;

using ui::kLeftBottom;
using ui::kLeftTopRight;

// The page's text is at the system's standard size unless a control says 11 (the
// window's default).
template <class W>
W* atControlSize(W* w) {
  w->setFont(ui::standardFont());
  return w;
}

QSlider* slider(QWidget* page, const QString& name, const QRect& rect, int maximum, int value) {
  auto* s = ui::makeSlider(page, name, rect, 0, maximum, value);
  s->setPageStep(20);
  s->setEnabled(false);
  return s;
}

ui::Shape* separator(QWidget* page, const QString& name, const QRect& rect) {
  return place(new ui::Shape(page, ui::Shape::Separator), name, rect, kLeftTopRight);
}

}  // namespace

SilenceSensorPage::SilenceSensorPage(QWidget* page) : QObject(page), page_(page) {
  createProfileList();
  createSettings();
  createOnError();
  createOnRestore();
  createLog();
  connectHandlers();
}

void SilenceSensorPage::createProfileList() {
  SilenceProfileListbox =
      atControlSize(place(new ui::Listbox(page_), QStringLiteral("SilenceProfileListbox"),
                          QRect(0, 47, 209, 581), ui::kLeftTopBottom));
  SilenceProfileListbox->setColumnCount(1);
  SilenceProfileListbox->setHeadings(QStringLiteral("Profile"));
  SilenceProfileListbox->setColumnWidths(QStringLiteral("*"));
  SilenceProfileListbox->setRowHeight(24);
  SilenceProfileListbox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  SilenceProfileListbox->header()->setSectionResizeMode(QHeaderView::Fixed);
  // Rows are reordered by dragging within the list, without a drop indicator.
  SilenceProfileListbox->setDragDropMode(QAbstractItemView::InternalMove);
  SilenceProfileListbox->setDefaultDropAction(Qt::MoveAction);
  SilenceProfileListbox->setDropIndicatorShown(false);

  // "+" and "-": bold captions, no keyboard focus.
  NewSilenceProfileButton =
      ui::withFocus(ui::makeBevelButton(page_, QStringLiteral("NewSilenceProfileButton"),
                                        QRect(0, 627, 23, 23), QStringLiteral("+"), kLeftBottom),
                    Qt::TabFocus);
  DeleteSilenceProfileButton =
      ui::withFocus(ui::makeBevelButton(page_, QStringLiteral("DeleteSilenceProfileButton"),
                                        QRect(22, 627, 23, 23), QStringLiteral("-"), kLeftBottom),
                    Qt::TabFocus);
  for (ui::BevelButton* b : {NewSilenceProfileButton, DeleteSilenceProfileButton}) {
    b->setFont(ui::standardFont(true));
    b->setFocusPolicy(Qt::NoFocus);
  }
  DeleteSilenceProfileButton->setEnabled(false);
}

void SilenceSensorPage::createSettings() {
  SilenceButton = atControlSize(ui::withFocus(
      ui::makeBevelButton(page_, QStringLiteral("SilenceButton"), QRect(235, 50, 85, 22),
                          QStringLiteral("Off"), ui::kLeftTop, ui::BevelButton::Toggle),
      Qt::TabFocus));
  SilenceButton->setEnabled(false);

  Label10 =
      atControlSize(ui::makeLabel(page_, QStringLiteral("Label10"), QRect(235, 88, 85, 20),
                                  QStringLiteral("Input:"), Qt::AlignRight | Qt::AlignVCenter));
  SilenceAudioInDevicesMenu = ui::startDisabled(atControlSize(
      ui::makeMenu(page_, QStringLiteral("SilenceAudioInDevicesMenu"), QRect(329, 89, 243, 20))));
  Label9 = atControlSize(ui::makeLabel(page_, QStringLiteral("Label9"), QRect(698, 88, 82, 20),
                                       QStringLiteral("Playthrough:")));
  SilencePlaythroughSlider =
      slider(page_, QStringLiteral("SilencePlaythroughSlider"), QRect(781, 92, 150, 23), 100, 0);
  SilencePlaythroughSlider->setTickPosition(QSlider::NoTicks);

  // Meter and threshold share one scale: v from 0 to 600 is (v - 600) / 10 dB.
  Label11 =
      atControlSize(ui::makeLabel(page_, QStringLiteral("Label11"), QRect(235, 123, 85, 20),
                                  QStringLiteral("Level:"), Qt::AlignRight | Qt::AlignVCenter));
  audioLevelMeter =
      place(new QProgressBar(page_), QStringLiteral("audioLevelMeter"), QRect(329, 124, 600, 20));
  audioLevelMeter->setRange(0, 600);
  audioLevelMeter->setValue(0);
  audioLevelMeter->setTextVisible(false);
  dbLabel =
      atControlSize(ui::makeLabel(page_, QStringLiteral("dbLabel"), QRect(943, 123, 55, 20),
                                  QStringLiteral("-60.0dB"), Qt::AlignRight | Qt::AlignVCenter));

  Label12 =
      atControlSize(ui::makeLabel(page_, QStringLiteral("Label12"), QRect(235, 158, 85, 20),
                                  QStringLiteral("Threshold:"), Qt::AlignRight | Qt::AlignVCenter));
  SilenceThresholdSlider =
      slider(page_, QStringLiteral("SilenceThresholdSlider"), QRect(332, 162, 600, 23), 600, 300);
  SilenceThresholdSlider->setTickPosition(QSlider::TicksBelow);
  dbLabel1 =
      atControlSize(ui::makeLabel(page_, QStringLiteral("dbLabel1"), QRect(943, 158, 55, 20),
                                  QStringLiteral("-30.0dB"), Qt::AlignRight | Qt::AlignVCenter));

  Label13 =
      atControlSize(ui::makeLabel(page_, QStringLiteral("Label13"), QRect(235, 193, 85, 20),
                                  QStringLiteral("Duration:"), Qt::AlignRight | Qt::AlignVCenter));
  SilenceDurationMenu = ui::startDisabled(atControlSize(
      ui::makeMenu(page_, QStringLiteral("SilenceDurationMenu"), QRect(329, 193, 55, 20))));
  // Row i stands for (i + 1) x 5 seconds.
  for (int seconds = 5; seconds <= 90; seconds += 5)
    SilenceDurationMenu->addRow(QString::number(seconds));
  SilenceDurationMenu->setListIndex(-1);
  Label14 = atControlSize(ui::makeLabel(page_, QStringLiteral("Label14"), QRect(396, 193, 100, 20),
                                        QStringLiteral("Seconds")));
  SilenceTimeCanvas =
      place(new ui::Canvas(page_), QStringLiteral("SilenceTimeCanvas"), QRect(481, 193, 450, 20));
  SilenceTimeCanvas->setFocusPolicy(Qt::NoFocus);
  silenceDurationLabel = atControlSize(
      ui::makeLabel(page_, QStringLiteral("silenceDurationLabel"), QRect(950, 193, 38, 20),
                    QStringLiteral("0.0s"), Qt::AlignRight | Qt::AlignVCenter));
}

void SilenceSensorPage::createOnError() {
  Label16 = ui::makeLabel(page_, QStringLiteral("Label16"), QRect(235, 231, 53, 20),
                          QStringLiteral("On Error"));
  Separator2 = separator(page_, QStringLiteral("Separator2"), QRect(291, 231, 707, 20));
  Label15 = atControlSize(ui::makeLabel(page_, QStringLiteral("Label15"), QRect(235, 258, 85, 20),
                                        QStringLiteral("AppleScript:"),
                                        Qt::AlignRight | Qt::AlignVCenter));
  SilenceOnErrorMenu = ui::startDisabled(atControlSize(
      ui::makeMenu(page_, QStringLiteral("SilenceOnErrorMenu"), QRect(329, 259, 243, 20))));
  SilenceOnErrEdit =
      ui::withFocus(ui::makeBevelButton(page_, QStringLiteral("SilenceOnErrEdit"),
                                        QRect(589, 259, 60, 22), QStringLiteral("Edit…")),
                    Qt::TabFocus);
  SilenceOnErrEdit->setEnabled(false);
  SilenceOnErrNew =
      ui::withFocus(ui::makeBevelButton(page_, QStringLiteral("SilenceOnErrNew"),
                                        QRect(661, 259, 60, 22), QStringLiteral("New…")),
                    Qt::TabFocus);
  SilenceOnErrNew->setEnabled(false);
  // The caution picture shows only while the profile is in alarm.
  SilenceErrCanvas =
      place(new ui::Canvas(page_), QStringLiteral("SilenceErrCanvas"), QRect(733, 260, 16, 16));
  SilenceErrCanvas->setFocusPolicy(Qt::NoFocus);
  SilenceErrCanvas->setBackdrop(
      ui::pictureOrEmpty(Pictures::cautionicon1(), QSize(16, 16), QStringLiteral("cautionicon1")));
  SilenceErrCanvas->setVisible(false);
  LastErrLabel = ui::makeLabel(page_, QStringLiteral("LastErrLabel"), QRect(755, 259, 243, 20),
                               QStringLiteral("Last Error: Never"));
}

void SilenceSensorPage::createOnRestore() {
  Label18 = ui::makeLabel(page_, QStringLiteral("Label18"), QRect(235, 302, 60, 20),
                          QStringLiteral("On Restore"));
  Separator3 = separator(page_, QStringLiteral("Separator3"), QRect(308, 302, 690, 20));
  Label17 = atControlSize(ui::makeLabel(page_, QStringLiteral("Label17"), QRect(235, 329, 85, 20),
                                        QStringLiteral("AppleScript:"),
                                        Qt::AlignRight | Qt::AlignVCenter));
  SilenceOnRestoreMenu = ui::startDisabled(atControlSize(
      ui::makeMenu(page_, QStringLiteral("SilenceOnRestoreMenu"), QRect(329, 330, 243, 20))));
  SilenceOnRestoreEdit =
      ui::withFocus(ui::makeBevelButton(page_, QStringLiteral("SilenceOnRestoreEdit"),
                                        QRect(589, 330, 60, 22), QStringLiteral("Edit…")),
                    Qt::TabFocus);
  SilenceOnRestoreEdit->setEnabled(false);
  SilenceOnRestoreNew =
      ui::withFocus(ui::makeBevelButton(page_, QStringLiteral("SilenceOnRestoreNew"),
                                        QRect(661, 330, 60, 22), QStringLiteral("New…")),
                    Qt::TabFocus);
  SilenceOnRestoreNew->setEnabled(false);
  LastRestoreLabel = ui::makeLabel(page_, QStringLiteral("LastRestoreLabel"),
                                   QRect(755, 330, 243, 20), QStringLiteral("Last Restore:"));
}

void SilenceSensorPage::createLog() {
  Label19 = ui::makeLabel(page_, QStringLiteral("Label19"), QRect(235, 361, 28, 20),
                          QStringLiteral("Log"));
  Separator4 = separator(page_, QStringLiteral("Separator4"), QRect(268, 361, 663, 20));
  BevelButton1 = ui::withFocus(
      ui::makeBevelButton(page_, QStringLiteral("BevelButton1"), QRect(941, 359, 57, 20),
                          QStringLiteral("Clear"), ui::kTopRight),
      Qt::TabFocus);

  SilenceLogField = place(new ui::TextArea(page_), QStringLiteral("SilenceLogField"),
                          QRect(235, 386, 763, 242), ui::kAllSides);
  SilenceLogField->setReadOnly(true);
  SilenceLogField->setHorizontalScrolling(false);
  SilenceLogField->setTabChangesFocus(true);
  // White like the other fields, so its text is black on a dark desktop too.
  ui::setBlackOnWhite(SilenceLogField);
  ui::hideSelectionWithoutFocus(SilenceLogField);
}

// Connects the controls to the page's handlers.
void SilenceSensorPage::connectHandlers() {}

void SilenceSensorPage::FillScriptMenus(const MenuFill& fill) {
  ui::fillMenu(SilenceOnErrorMenu, fill);
  ui::fillMenu(SilenceOnRestoreMenu, fill);
}

void SilenceSensorPage::ShowSilenceLog(const Logging::LogChange& change) {
  ShowLogChange(SilenceLogField, change);
}

QStringList SilenceSensorPage::ProfileNames() const {
  QStringList names;
  const int count = SilenceProfileListbox->listCount();
  names.reserve(count);
  for (int row = 0; row < count; ++row) names.append(SilenceProfileListbox->cell(row, 0));
  return names;
}
