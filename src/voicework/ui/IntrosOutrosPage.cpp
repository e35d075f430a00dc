#include "voicework/ui/IntrosOutrosPage.h"

#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <optional>

#include "ui/controls/AnchorLayout.h"
#include "ui/resources/Pictures.h"

namespace {

using ui::kLeftTopRight;
using ui::kTopRight;
// How far left of the button's centre the cue and play buttons show their picture.
constexpr int kCuePlayPictureShift = 12;

// A label; font is set only where it differs from the page's 11-pixel default.
QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, const QRect& rect,
                  Qt::Alignment align, const std::optional<QFont>& font = std::nullopt,
                  ui::Anchors anchors = ui::kLeftTop) {
  auto* l = new QLabel(parent);
  l->setAlignment(align | Qt::AlignVCenter);
  if (font) l->setFont(*font);
  ui::place(l, name, rect, anchors);
  l->setText(text);
  return l;
}

QPushButton* makePush(QWidget* parent, const QString& name, const QString& caption,
                      const QRect& rect, ui::Anchors anchors) {
  auto* b = ui::place(new QPushButton(parent), name, rect, anchors);
  b->setText(caption);
  return b;
}

// A transport button: a picture only, no caption, never the keyboard focus. The icon is
// centred; shiftLeft moves the picture that many pixels left of the centre by giving it
// twice as many transparent columns on its right.
ui::BevelButton* makeTransport(QWidget* parent, const QString& name, const QPixmap& picture,
                               const QString& pictureName, const QRect& rect, int shiftLeft = 0) {
  auto* b = ui::place(new ui::BevelButton(parent), name, rect, ui::kLeftTop);
  QPixmap shown = ui::pictureOrEmpty(picture, rect.size(), pictureName);
  if (shiftLeft > 0) {
    QPixmap padded(shown.width() + 2 * shiftLeft, shown.height());
    padded.fill(Qt::transparent);
    QPainter painter(&padded);
    painter.drawPixmap(0, 0, shown);
    painter.end();
    shown = padded;
  }
  b->setToolButtonStyle(Qt::ToolButtonIconOnly);
  b->setIcon(shown);
  b->setIconSize(shown.size());
  b->setFocusPolicy(Qt::NoFocus);
  // The padded picture is wider than the button; the button keeps its size.
  if (auto* layout = dynamic_cast<ui::AnchorLayout*>(parent->layout()))
    layout->setGrowToFit(b, false, false);
  return b;
}

ui::PopupMenu* makeMenu(QWidget* parent, const QString& name, const QRect& rect,
                        const QStringList& rows, ui::Anchors anchors = ui::kLeftTop) {
  auto* m = ui::place(new ui::PopupMenu(parent), name, rect, anchors);
  m->addRows(rows);
  if (!rows.isEmpty()) m->setListIndex(0);
  return m;
}

}  // namespace

IntrosOutrosPage::IntrosOutrosPage(QWidget* page) : QObject(page), page_(page) {
  createTrackList();
  createHeaderAndSource();
  createTrackRow();
  createVoiceoverRow();
  createFooter();
  connectHandlers();
}

void IntrosOutrosPage::createTrackList() {
  VoiceworkList = ui::place(new ui::Listbox(page_), QStringLiteral("VoiceworkList"),
                            QRect(21, 172, 1011, 447), ui::kAllSides);
  VoiceworkList->setColumnCount(7);
  VoiceworkList->setColumnWidths(QStringLiteral("55,65,294,193,193,107,87"));
  VoiceworkList->setHeadings(
      QStringLiteral("Ramp\tLength\tArtist-Title\tArtist\tAlbum\tGenre\tYear"));
  VoiceworkList->setHasHeading(true);
  VoiceworkList->setRowHeight(18);
  VoiceworkList->setSelectionMode(QAbstractItemView::SingleSelection);
  VoiceworkList->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  VoiceworkList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // No column sorted at start; a click on a heading sorts by it.
  VoiceworkList->header()->setSortIndicator(-1, Qt::AscendingOrder);
  VoiceworkList->setSortingEnabled(true);

  // The wheel is a child of the list, placed near its middle; it keeps that place when
  // the list grows.
  ui::makeContainer(VoiceworkList);
  iTunesLibProgress = ui::place(new ui::ProgressWheel(VoiceworkList),
                                QStringLiteral("iTunesLibProgress"), QRect(510, 388, 32, 32));
  iTunesLibProgress->setEnabled(false);
  iTunesLibProgress->hide();
}

void IntrosOutrosPage::createHeaderAndSource() {
  Label27 = makeLabel(page_, QStringLiteral("Label27"),
                      QStringLiteral("Intro, outro and combo commands pick among the .aif files "
                                     "this page creates, tests and surveys, matched to a track's "
                                     "artist-title, artist, album, genre or year."),
                      QRect(21, 41, 1012, 20), Qt::AlignLeft);
  Label27->setWordWrap(true);

  Label21 = makeLabel(page_, QStringLiteral("Label21"), QStringLiteral("Playlist:"),
                      QRect(21, 68, 64, 20), Qt::AlignRight, ui::standardFont());
  VoiceworkPlaylistMenu =
      makeMenu(page_, QStringLiteral("VoiceworkPlaylistMenu"), QRect(93, 69, 218, 20), {});
  Label20 = makeLabel(page_, QStringLiteral("Label20"), QStringLiteral("DJ Voice:"),
                      QRect(380, 68, 61, 20), Qt::AlignLeft, ui::standardFont());
  VoiceworkDJVoiceMenu = makeMenu(page_, QStringLiteral("VoiceworkDJVoiceMenu"),
                                  QRect(445, 69, 188, 20), {QStringLiteral("Default")});
  VoiceworkIntroOutroMenu =
      makeMenu(page_, QStringLiteral("VoiceworkIntroOutroMenu"), QRect(645, 69, 80, 20),
               {QStringLiteral("Intros"), QStringLiteral("Outros")});
  VoiceworkInnerFolderMenu =
      makeMenu(page_, QStringLiteral("VoiceworkInnerFolderMenu"), QRect(737, 69, 182, 20),
               {QStringLiteral("/")}, kLeftTopRight);
  VoiceworkOpenButton = makePush(page_, QStringLiteral("VoiceworkOpenButton"),
                                 QStringLiteral("Show folder"), QRect(931, 69, 101, 20), kTopRight);
}

void IntrosOutrosPage::createTrackRow() {
  Label26 = makeLabel(page_, QStringLiteral("Label26"), QStringLiteral("Track:"),
                      QRect(21, 103, 64, 20), Qt::AlignRight, ui::standardFont());
  VoiceworkCueButton =
      makeTransport(page_, QStringLiteral("VoiceworkCueButton"), Pictures::cuedisbtn(),
                    QStringLiteral("cuedisbtn"), QRect(93, 99, 38, 29), kCuePlayPictureShift);
  VoiceworkPlayButton =
      makeTransport(page_, QStringLiteral("VoiceworkPlayButton"), Pictures::playdisbtn(),
                    QStringLiteral("playdisbtn"), QRect(138, 99, 38, 29), kCuePlayPictureShift);
  VoiceworkRWButton =
      makeTransport(page_, QStringLiteral("VoiceworkRWButton"), Pictures::back5disbtn(),
                    QStringLiteral("back5disbtn"), QRect(183, 99, 38, 29));
  VoiceworkFFButton =
      makeTransport(page_, QStringLiteral("VoiceworkFFButton"), Pictures::forward5disbtn(),
                    QStringLiteral("forward5disbtn"), QRect(228, 99, 38, 29));
  VoiceworkTPlayerRampLabel =
      makeLabel(page_, QStringLiteral("VoiceworkTPlayerRampLabel"), QStringLiteral("0.0"),
                QRect(257, 97, 54, 20), Qt::AlignRight, ui::standardFont());
  Label24 = makeLabel(page_, QStringLiteral("Label24"), QStringLiteral("Ramp"),
                      QRect(274, 114, 37, 17), Qt::AlignRight, ui::systemFont(10));

  VoiceworkSetRampButton = ui::place(
      new ui::BevelButton(page_), QStringLiteral("VoiceworkSetRampButton"), QRect(323, 99, 40, 29));
  VoiceworkSetRampButton->setText(QStringLiteral("Set"));
  VoiceworkSetRampButton->setFont(ui::standardFont());
  VoiceworkSetRampButton->setFocusPolicy(Qt::StrongFocus);

  VoiceworkTPlayerTimeLabel =
      makeLabel(page_, QStringLiteral("VoiceworkTPlayerTimeLabel"), QStringLiteral("0:00.0"),
                QRect(365, 97, 70, 20), Qt::AlignRight, ui::standardFont());
  Label23 = makeLabel(page_, QStringLiteral("Label23"), QStringLiteral("Remaining"),
                      QRect(381, 114, 54, 17), Qt::AlignRight, ui::systemFont(10));

  struct AddButton {
    int index;
    const char* caption;
    QRect rect;
  };
  const AddButton adds[] = {
      {2, "Add Artist-Title.aif", QRect(445, 104, 130, 20)},
      {3, "Add Artist.aif", QRect(587, 104, 105, 20)},
      {4, "Add (Album).aif", QRect(704, 104, 105, 20)},
      {5, "Add [Genre].aif", QRect(820, 104, 100, 20)},
      {6, "Add [Year].aif", QRect(932, 104, 100, 20)},
  };
  for (const AddButton& add : adds) {
    QPushButton* b = makePush(page_, QStringLiteral("AddAIFButton(%1)").arg(add.index),
                              QString::fromLatin1(add.caption), add.rect, kTopRight);
    b->setEnabled(false);
    AddAIFButton[static_cast<size_t>(add.index)] = b;
  }
}

void IntrosOutrosPage::createVoiceoverRow() {
  Label25 = makeLabel(page_, QStringLiteral("Label25"), QStringLiteral("Voiceover:"),
                      QRect(21, 139, 64, 20), Qt::AlignRight, ui::standardFont());
  VoiceworkVCueButton =
      makeTransport(page_, QStringLiteral("VoiceworkVCueButton"), Pictures::cuedisbtn(),
                    QStringLiteral("cuedisbtn"), QRect(93, 135, 38, 29), kCuePlayPictureShift);
  VoiceworkVPlayButton =
      makeTransport(page_, QStringLiteral("VoiceworkVPlayButton"), Pictures::playdisbtn(),
                    QStringLiteral("playdisbtn"), QRect(138, 135, 38, 29), kCuePlayPictureShift);
  VoiceworkVPlayerTimeLabel =
      makeLabel(page_, QStringLiteral("VoiceworkVPlayerTimeLabel"), QStringLiteral("0.0"),
                QRect(257, 132, 54, 20), Qt::AlignRight, ui::standardFont());
  Label22 = makeLabel(page_, QStringLiteral("Label22"), QStringLiteral("Remaining"),
                      QRect(257, 149, 54, 17), Qt::AlignRight, ui::systemFont(10));

  VoiceworkPreviewMixButton =
      ui::place(new ui::BevelButton(page_, ui::BevelButton::Toggle),
                QStringLiteral("VoiceworkPreviewMixButton"), QRect(323, 135, 113, 29));
  VoiceworkPreviewMixButton->setText(QStringLiteral("Preview Mix"));
  VoiceworkPreviewMixButton->setFont(ui::standardFont(true));
  VoiceworkPreviewMixButton->setFocusPolicy(Qt::StrongFocus);

  VoiceFilesMenu = makeMenu(page_, QStringLiteral("VoiceFilesMenu"), QRect(445, 139, 364, 20), {},
                            kLeftTopRight);
  VoiceFileEditButton = makePush(page_, QStringLiteral("VoiceFileEditButton"),
                                 QStringLiteral("Edit"), QRect(821, 138, 98, 20), kTopRight);
  VoiceFileRevealButton =
      makePush(page_, QStringLiteral("VoiceFileRevealButton"), QStringLiteral("Show in Finder"),
               QRect(932, 139, 100, 20), kTopRight);

  // No track and no voice file yet: the players and Preview Mix wait for one.
  for (QWidget* w : std::initializer_list<QWidget*>{
           VoiceworkCueButton, VoiceworkPlayButton, VoiceworkRWButton, VoiceworkFFButton,
           VoiceworkVCueButton, VoiceworkVPlayButton, VoiceworkPreviewMixButton})
    w->setEnabled(false);
}

void IntrosOutrosPage::createFooter() {
  VoiceworkPathLabel = makeLabel(page_, QStringLiteral("VoiceworkPathLabel"), QString(),
                                 QRect(20, 624, 862, 20), Qt::AlignLeft, std::nullopt,
                                 ui::Anchors(ui::AnchorLeft | ui::AnchorRight | ui::AnchorBottom));
  VoiceworkTrackCountLabel =
      makeLabel(page_, QStringLiteral("VoiceworkTrackCountLabel"), QStringLiteral("0/0 (0.0%)"),
                QRect(888, 624, 144, 20), Qt::AlignRight, std::nullopt,
                ui::Anchors(ui::AnchorRight | ui::AnchorBottom));
}

void IntrosOutrosPage::connectHandlers() {}
