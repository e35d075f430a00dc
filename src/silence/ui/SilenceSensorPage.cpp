#include "silence/ui/SilenceSensorPage.h"

#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QSlider>

#include "ui/controls/AnchorLayout.h"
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

QLabel* label(QWidget* page, const QString& name, const QString& text, const QRect& rect,
              Qt::Alignment horizontal = Qt::AlignLeft) {
  auto* l = place(new QLabel(text, page), name, rect);
  l->setAlignment(horizontal | Qt::AlignVCenter);
  return l;
}

// The headings of the lower areas and their captions are at 11.
QLabel* smallLabel(QWidget* page, const QString& name, const QString& text, const QRect& rect) {
  return place(new QLabel(text, page), name, rect);
}

ui::BevelButton* button(QWidget* page, const QString& name, const QString& caption,
                        const QRect& rect, ui::Anchors anchors = ui::kLeftTop,
                        ui::BevelButton::Kind kind = ui::BevelButton::Push) {
  auto* b = new ui::BevelButton(page, kind);
  b->setText(caption);
  b->setFocusPolicy(Qt::TabFocus);
  return place(b, name, rect, anchors);
}

ui::PopupMenu* menu(QWidget* page, const QString& name, const QRect& rect) {
  auto* m = atControlSize(place(new ui::PopupMenu(page), name, rect));
  m->setEnabled(false);
  return m;
}

QSlider* slider(QWidget* page, const QString& name, const QRect& rect, int maximum, int value) {
  auto* s = place(new QSlider(Qt::Horizontal, page), name, rect);
  s->setRange(0, maximum);
  s->setSingleStep(1);
  s->setPageStep(20);
  s->setValue(value);
  s->setTracking(true);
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
  SilenceProfileListbox = atControlSize(
      place(new ui::Listbox(page_), QStringLiteral("SilenceProfileListbox"), QRect(0, 47, 209, 581),
            ui::Anchors(ui::AnchorLeft | ui::AnchorTop | ui::AnchorBottom)));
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
  NewSilenceProfileButton = button(page_, QStringLiteral("NewSilenceProfileButton"),
                                   QStringLiteral("+"), QRect(0, 627, 23, 23), kLeftBottom);
  DeleteSilenceProfileButton = button(page_, QStringLiteral("DeleteSilenceProfileButton"),
                                      QStringLiteral("-"), QRect(22, 627, 23, 23), kLeftBottom);
  for (ui::BevelButton* b : {NewSilenceProfileButton, DeleteSilenceProfileButton}) {
    b->setFont(ui::standardFont(true));
    b->setFocusPolicy(Qt::NoFocus);
  }
  DeleteSilenceProfileButton->setEnabled(false);
}

void SilenceSensorPage::createSettings() {
  SilenceButton =
      atControlSize(button(page_, QStringLiteral("SilenceButton"), QStringLiteral("Off"),
                           QRect(235, 50, 85, 22), ui::kLeftTop, ui::BevelButton::Toggle));
  SilenceButton->setEnabled(false);

  Label10 = atControlSize(label(page_, QStringLiteral("Label10"), QStringLiteral("Input:"),
                                QRect(235, 88, 85, 20), Qt::AlignRight));
  SilenceAudioInDevicesMenu =
      menu(page_, QStringLiteral("SilenceAudioInDevicesMenu"), QRect(329, 89, 243, 20));
  Label9 = atControlSize(label(page_, QStringLiteral("Label9"), QStringLiteral("Playthrough:"),
                               QRect(698, 88, 82, 20)));
  SilencePlaythroughSlider =
      slider(page_, QStringLiteral("SilencePlaythroughSlider"), QRect(781, 92, 150, 23), 100, 0);
  SilencePlaythroughSlider->setTickPosition(QSlider::NoTicks);

  // Meter and threshold share one scale: v from 0 to 600 is (v - 600) / 10 dB.
  Label11 = atControlSize(label(page_, QStringLiteral("Label11"), QStringLiteral("Level:"),
                                QRect(235, 123, 85, 20), Qt::AlignRight));
  audioLevelMeter =
      place(new QProgressBar(page_), QStringLiteral("audioLevelMeter"), QRect(329, 124, 600, 20));
  audioLevelMeter->setRange(0, 600);
  audioLevelMeter->setValue(0);
  audioLevelMeter->setTextVisible(false);
  dbLabel = atControlSize(label(page_, QStringLiteral("dbLabel"), QStringLiteral("-60.0dB"),
                                QRect(943, 123, 55, 20), Qt::AlignRight));

  Label12 = atControlSize(label(page_, QStringLiteral("Label12"), QStringLiteral("Threshold:"),
                                QRect(235, 158, 85, 20), Qt::AlignRight));
  SilenceThresholdSlider =
      slider(page_, QStringLiteral("SilenceThresholdSlider"), QRect(332, 162, 600, 23), 600, 300);
  SilenceThresholdSlider->setTickPosition(QSlider::TicksBelow);
  dbLabel1 = atControlSize(label(page_, QStringLiteral("dbLabel1"), QStringLiteral("-30.0dB"),
                                 QRect(943, 158, 55, 20), Qt::AlignRight));

  Label13 = atControlSize(label(page_, QStringLiteral("Label13"), QStringLiteral("Duration:"),
                                QRect(235, 193, 85, 20), Qt::AlignRight));
  SilenceDurationMenu = menu(page_, QStringLiteral("SilenceDurationMenu"), QRect(329, 193, 55, 20));
  // Row i stands for (i + 1) x 5 seconds.
  for (int seconds = 5; seconds <= 90; seconds += 5)
    SilenceDurationMenu->addRow(QString::number(seconds));
  SilenceDurationMenu->setListIndex(-1);
  Label14 = atControlSize(
      label(page_, QStringLiteral("Label14"), QStringLiteral("Seconds"), QRect(396, 193, 100, 20)));
  SilenceTimeCanvas =
      place(new ui::Canvas(page_), QStringLiteral("SilenceTimeCanvas"), QRect(481, 193, 450, 20));
  SilenceTimeCanvas->setFocusPolicy(Qt::NoFocus);
  silenceDurationLabel =
      atControlSize(label(page_, QStringLiteral("silenceDurationLabel"), QStringLiteral("0.0s"),
                          QRect(950, 193, 38, 20), Qt::AlignRight));
}

void SilenceSensorPage::createOnError() {
  Label16 = smallLabel(page_, QStringLiteral("Label16"), QStringLiteral("On Error"),
                       QRect(235, 231, 53, 20));
  Separator2 = separator(page_, QStringLiteral("Separator2"), QRect(291, 231, 707, 20));
  Label15 = atControlSize(label(page_, QStringLiteral("Label15"), QStringLiteral("AppleScript:"),
                                QRect(235, 258, 85, 20), Qt::AlignRight));
  SilenceOnErrorMenu = menu(page_, QStringLiteral("SilenceOnErrorMenu"), QRect(329, 259, 243, 20));
  SilenceOnErrEdit = button(page_, QStringLiteral("SilenceOnErrEdit"), QStringLiteral("Edit…"),
                            QRect(589, 259, 60, 22));
  SilenceOnErrEdit->setEnabled(false);
  SilenceOnErrNew = button(page_, QStringLiteral("SilenceOnErrNew"), QStringLiteral("New…"),
                           QRect(661, 259, 60, 22));
  SilenceOnErrNew->setEnabled(false);
  // The caution picture shows only while the profile is in alarm.
  SilenceErrCanvas =
      place(new ui::Canvas(page_), QStringLiteral("SilenceErrCanvas"), QRect(733, 260, 16, 16));
  SilenceErrCanvas->setFocusPolicy(Qt::NoFocus);
  SilenceErrCanvas->setBackdrop(
      ui::pictureOrEmpty(Pictures::cautionicon1(), QSize(16, 16), QStringLiteral("cautionicon1")));
  SilenceErrCanvas->setVisible(false);
  LastErrLabel = smallLabel(page_, QStringLiteral("LastErrLabel"),
                            QStringLiteral("Last Error: Never"), QRect(755, 259, 243, 20));
}

void SilenceSensorPage::createOnRestore() {
  Label18 = smallLabel(page_, QStringLiteral("Label18"), QStringLiteral("On Restore"),
                       QRect(235, 302, 60, 20));
  Separator3 = separator(page_, QStringLiteral("Separator3"), QRect(308, 302, 690, 20));
  Label17 = atControlSize(label(page_, QStringLiteral("Label17"), QStringLiteral("AppleScript:"),
                                QRect(235, 329, 85, 20), Qt::AlignRight));
  SilenceOnRestoreMenu =
      menu(page_, QStringLiteral("SilenceOnRestoreMenu"), QRect(329, 330, 243, 20));
  SilenceOnRestoreEdit = button(page_, QStringLiteral("SilenceOnRestoreEdit"),
                                QStringLiteral("Edit…"), QRect(589, 330, 60, 22));
  SilenceOnRestoreEdit->setEnabled(false);
  SilenceOnRestoreNew = button(page_, QStringLiteral("SilenceOnRestoreNew"), QStringLiteral("New…"),
                               QRect(661, 330, 60, 22));
  SilenceOnRestoreNew->setEnabled(false);
  LastRestoreLabel = smallLabel(page_, QStringLiteral("LastRestoreLabel"),
                                QStringLiteral("Last Restore:"), QRect(755, 330, 243, 20));
}

void SilenceSensorPage::createLog() {
  Label19 =
      smallLabel(page_, QStringLiteral("Label19"), QStringLiteral("Log"), QRect(235, 361, 28, 20));
  Separator4 = separator(page_, QStringLiteral("Separator4"), QRect(268, 361, 663, 20));
  BevelButton1 = button(page_, QStringLiteral("BevelButton1"), QStringLiteral("Clear"),
                        QRect(941, 359, 57, 20), ui::Anchors(ui::AnchorTop | ui::AnchorRight));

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
