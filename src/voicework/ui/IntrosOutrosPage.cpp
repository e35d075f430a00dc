#include "voicework/ui/IntrosOutrosPage.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSet>

#include "store/LogHook.h"
#include "ui/controls/AnchorLayout.h"
#include "ui/resources/Pictures.h"

namespace {

constexpr ui::Anchors kTopRight = ui::Anchors(ui::AnchorTop | ui::AnchorRight);
constexpr ui::Anchors kLeftTopRight = ui::Anchors(ui::AnchorLeft | ui::AnchorTop | ui::AnchorRight);

enum class Size { Eleven, Ten, SystemDefault };

QFont fontOf(Size size, bool bold = false) {
  switch (size) {
    case Size::Ten: return ui::systemFont(10, bold);
    case Size::SystemDefault: {
      // The system's default size: the application font as the desktop gives it.
      QFont font = QApplication::font();
      font.setBold(bold);
      return font;
    }
    case Size::Eleven: break;
  }
  return ui::systemFont(11, bold);
}

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, const QRect& rect,
                  Qt::Alignment align, Size size, ui::Anchors anchors = ui::kLeftTop) {
  auto* l = new QLabel(parent);
  l->setAlignment(align | Qt::AlignVCenter);
  if (size != Size::Eleven) l->setFont(fontOf(size));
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

// A transport button: a picture only, no caption, never the keyboard focus. A missing
// picture is an empty one of the button's size, logged once per name.
ui::BevelButton* makeTransport(QWidget* parent, const QString& name, const QPixmap& picture,
                               const QString& pictureName, const QRect& rect) {
  auto* b = ui::place(new ui::BevelButton(parent), name, rect, ui::kLeftTop);
  QPixmap shown = picture;
  if (shown.isNull()) {
    static QSet<QString> logged;
    if (!logged.contains(pictureName)) {
      logged.insert(pictureName);
      LogHook::LogError(
          QStringLiteral("The picture \"%1\" is missing; its button shows none").arg(pictureName));
    }
    shown = QPixmap(rect.size());
    shown.fill(Qt::transparent);
  }
  b->setToolButtonStyle(Qt::ToolButtonIconOnly);
  b->setIcon(shown);
  b->setIconSize(shown.size());
  b->setFocusPolicy(Qt::NoFocus);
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
                      QRect(21, 41, 1012, 20), Qt::AlignLeft, Size::Eleven);
  Label27->setWordWrap(true);

  Label21 = makeLabel(page_, QStringLiteral("Label21"), QStringLiteral("Playlist:"),
                      QRect(21, 68, 64, 20), Qt::AlignRight, Size::SystemDefault);
  VoiceworkPlaylistMenu =
      makeMenu(page_, QStringLiteral("VoiceworkPlaylistMenu"), QRect(93, 69, 218, 20), {});
  Label20 = makeLabel(page_, QStringLiteral("Label20"), QStringLiteral("DJ Voice:"),
                      QRect(380, 68, 61, 20), Qt::AlignLeft, Size::SystemDefault);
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
                      QRect(21, 103, 64, 20), Qt::AlignRight, Size::SystemDefault);
  VoiceworkCueButton =
      makeTransport(page_, QStringLiteral("VoiceworkCueButton"), Pictures::cuedisbtn(),
                    QStringLiteral("cuedisbtn"), QRect(93, 99, 38, 29));
  VoiceworkPlayButton =
      makeTransport(page_, QStringLiteral("VoiceworkPlayButton"), Pictures::playdisbtn(),
                    QStringLiteral("playdisbtn"), QRect(138, 99, 38, 29));
  VoiceworkRWButton =
      makeTransport(page_, QStringLiteral("VoiceworkRWButton"), Pictures::back5disbtn(),
                    QStringLiteral("back5disbtn"), QRect(183, 99, 38, 29));
  VoiceworkFFButton =
      makeTransport(page_, QStringLiteral("VoiceworkFFButton"), Pictures::forward5disbtn(),
                    QStringLiteral("forward5disbtn"), QRect(228, 99, 38, 29));
  VoiceworkTPlayerRampLabel =
      makeLabel(page_, QStringLiteral("VoiceworkTPlayerRampLabel"), QStringLiteral("0.0"),
                QRect(257, 97, 54, 20), Qt::AlignRight, Size::SystemDefault);
  Label24 = makeLabel(page_, QStringLiteral("Label24"), QStringLiteral("Ramp"),
                      QRect(274, 114, 37, 17), Qt::AlignRight, Size::Ten);

  VoiceworkSetRampButton = ui::place(
      new ui::BevelButton(page_), QStringLiteral("VoiceworkSetRampButton"), QRect(323, 99, 40, 29));
  VoiceworkSetRampButton->setText(QStringLiteral("Set"));
  VoiceworkSetRampButton->setFont(fontOf(Size::SystemDefault));
  VoiceworkSetRampButton->setFocusPolicy(Qt::StrongFocus);

  VoiceworkTPlayerTimeLabel =
      makeLabel(page_, QStringLiteral("VoiceworkTPlayerTimeLabel"), QStringLiteral("0:00.0"),
                QRect(365, 97, 70, 20), Qt::AlignRight, Size::SystemDefault);
  Label23 = makeLabel(page_, QStringLiteral("Label23"), QStringLiteral("Remaining"),
                      QRect(381, 114, 54, 17), Qt::AlignRight, Size::Ten);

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
                      QRect(21, 139, 64, 20), Qt::AlignRight, Size::SystemDefault);
  VoiceworkVCueButton =
      makeTransport(page_, QStringLiteral("VoiceworkVCueButton"), Pictures::cuedisbtn(),
                    QStringLiteral("cuedisbtn"), QRect(93, 135, 38, 29));
  VoiceworkVPlayButton =
      makeTransport(page_, QStringLiteral("VoiceworkVPlayButton"), Pictures::playdisbtn(),
                    QStringLiteral("playdisbtn"), QRect(138, 135, 38, 29));
  VoiceworkVPlayerTimeLabel =
      makeLabel(page_, QStringLiteral("VoiceworkVPlayerTimeLabel"), QStringLiteral("0.0"),
                QRect(257, 132, 54, 20), Qt::AlignRight, Size::SystemDefault);
  Label22 = makeLabel(page_, QStringLiteral("Label22"), QStringLiteral("Remaining"),
                      QRect(257, 149, 54, 17), Qt::AlignRight, Size::Ten);

  VoiceworkPreviewMixButton =
      ui::place(new ui::BevelButton(page_, ui::BevelButton::Toggle),
                QStringLiteral("VoiceworkPreviewMixButton"), QRect(323, 135, 113, 29));
  VoiceworkPreviewMixButton->setText(QStringLiteral("Preview Mix"));
  VoiceworkPreviewMixButton->setFont(fontOf(Size::SystemDefault, true));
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
                                 QRect(20, 624, 862, 20), Qt::AlignLeft, Size::Eleven,
                                 ui::Anchors(ui::AnchorLeft | ui::AnchorRight | ui::AnchorBottom));
  VoiceworkTrackCountLabel =
      makeLabel(page_, QStringLiteral("VoiceworkTrackCountLabel"), QStringLiteral("0/0 (0.0%)"),
                QRect(888, 624, 144, 20), Qt::AlignRight, Size::Eleven,
                ui::Anchors(ui::AnchorRight | ui::AnchorBottom));
}

// Handlers of the voicework page are connected here by its own issue.
void IntrosOutrosPage::connectHandlers() {}
