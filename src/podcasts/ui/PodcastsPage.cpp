/*
 * Builds the Podcasts page from fixed design rectangles and connects its controls once they all
 * exist, so values set during building start no handler. The channel column has to be created
 * before the tabs, because it makes the tab panel whose pages they fill. The helpers for labels
 * and menus give the tabs a common look, with menus starting out disabled and empty. The timer
 * behind the preview player and the rows of the preset menu are handed in through setters and can
 * be replaced while the page lives.
 */
#include "podcasts/ui/PodcastsPage.h"

#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include "podcasts/PodcastModule.h"
#include "trackprep/Presets.h"
#include "ui/controls/AnchorLayout.h"
#include "ui/controls/Builders.h"

// Being a QObject child of the widget it fills, the page object is deleted together with that
// widget.
PodcastsPage::PodcastsPage(QWidget* page) : QObject(page), page_(page) {
  createChannelColumn();
  createStatusLine();
  createSettingsTab(PodcastTabPanel->widget(SettingsTab));
  createEpisodesTab(PodcastTabPanel->widget(EpisodesTab));
  createFeedXmlTab(PodcastTabPanel->widget(FeedXmlTab));
  connectHandlers();
}

QFont PodcastsPage::standardFont(bool bold) { return ui::systemFont(13, bold); }

QLabel* PodcastsPage::label(QWidget* parent, const QString& name, const QRect& design,
                            const QString& text, Size size, bool rightAligned) {
  auto* label = ui::makeLabel(
      parent, name, design, text,
      rightAligned ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
  // A small label keeps the font it got from makeLabel.
  if (size == Size::Standard) label->setFont(standardFont());
  return label;
}

ui::PopupMenu* PodcastsPage::menu(QWidget* parent, const QString& name, const QRect& design,
                                  Size size, const QStringList& rows) {
  auto* menu = ui::makeMenu(parent, name, design, rows);
  if (size == Size::Standard) menu->setFont(standardFont());
  // A combo box selects its first row as soon as rows are added. Without this line a menu would
  // show a choice before any channel has supplied one.
  menu->setListIndex(-1);
  menu->setEnabled(false);
  return menu;
}

void PodcastsPage::createChannelColumn() {
  using namespace ui;
  PodcastListbox = place(new Listbox(page_), QStringLiteral("PodcastListbox"),
                         QRect(0, 47, 209, 581), ui::kLeftTopBottom);
  PodcastListbox->setFont(standardFont());
  PodcastListbox->setColumnCount(1);
  PodcastListbox->setHeadings(QStringLiteral("Podcast"));
  PodcastListbox->setColumnWidths(QStringLiteral("*"));
  PodcastListbox->setRowHeight(24);
  PodcastListbox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  PodcastListbox->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  PodcastListbox->setSelectionMode(QAbstractItemView::SingleSelection);
  // The list moves a dragged row itself; keeping the channels in the same order is the
  // reorder handler's work.
  PodcastListbox->setDragEnabled(true);
  PodcastListbox->setDragDropMode(QAbstractItemView::InternalMove);
  PodcastListbox->setDefaultDropAction(Qt::MoveAction);
  PodcastListbox->setAttribute(Qt::WA_MacShowFocusRect, false);

  NewPodcastButton = place(new BevelButton(page_), QStringLiteral("NewPodcastButton"),
                           QRect(0, 627, 23, 23), ui::kLeftBottom);
  NewPodcastButton->setText(QStringLiteral("+"));
  NewPodcastButton->setFont(standardFont(true));

  // One pixel over "+", as the pair of buttons is drawn.
  DeletePodcastButton = place(new BevelButton(page_), QStringLiteral("DeletePodcastButton"),
                              QRect(22, 627, 23, 23), ui::kLeftBottom);
  DeletePodcastButton->setText(QStringLiteral("-"));
  DeletePodcastButton->setFont(standardFont(true));
  DeletePodcastButton->setEnabled(false);

  PodcastTabPanel = place(new QTabWidget(page_), QStringLiteral("PodcastTabPanel"),
                          QRect(221, 30, 831, 598), kAllSides);
  PodcastTabPanel->tabBar()->setFont(standardFont());
  // The tabs' order has to match SettingsTab, EpisodesTab and FeedXmlTab, since the constructor
  // fetches the pages by these numbers.
  addTabPage(PodcastTabPanel, QStringLiteral("Settings"), QStringLiteral("PodcastTabPanelPage0"));
  addTabPage(PodcastTabPanel, QStringLiteral("Episodes"), QStringLiteral("PodcastTabPanelPage1"));
  addTabPage(PodcastTabPanel, QStringLiteral("Feed XML"), QStringLiteral("PodcastTabPanelPage2"));
  PodcastTabPanel->setCurrentIndex(SettingsTab);
}

void PodcastsPage::createStatusLine() {
  using namespace ui;
  PodcastDownloadLabel = place(new QLabel(page_), QStringLiteral("PodcastDownloadLabel"),
                               QRect(221, 627, 599, 20), ui::kLeftRightBottom);
  PodcastDownloadLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  PodcastDownloadLabel->hide();

  PodCastDownloadProgressBar =
      place(new QProgressBar(page_), QStringLiteral("PodCastDownloadProgressBar"),
            QRect(832, 627, 200, 20), ui::kRightBottom);
  // The range equals the bar's design width of 200 pixels, so one step is about one pixel and a
  // value of 50 fills a quarter.
  PodCastDownloadProgressBar->setRange(0, 200);
  PodCastDownloadProgressBar->setValue(0);
  PodCastDownloadProgressBar->setTextVisible(false);
  PodCastDownloadProgressBar->hide();
}

void PodcastsPage::createFeedXmlTab(QWidget* tab) {
  using namespace ui;
  PodcastXMLField = place(new TextArea(tab), QStringLiteral("PodcastXMLField"),
                          QRect(241, 68, 791, 540), kAllSides);
  PodcastXMLField->setReadOnly(true);
  PodcastXMLField->setFont(fixedFont(11));
}

// The controls' handlers are connected here, after every setting is applied.
void PodcastsPage::connectHandlers() {
  connectChannelList();
  connectSettingsTab();
  connectEpisodesTab();
}

void PodcastsPage::setPlayerTimer(QTimer* timer) {
  // The old timer loses its link to this page alone; its other connections stay. Handing in the
  // same timer twice therefore does not double the ticks, and a null timer leaves the page without
  // any.
  if (playerTimer_) disconnect(playerTimer_, nullptr, this, nullptr);
  playerTimer_ = timer;
  if (timer) connect(timer, &QTimer::timeout, this, &PodcastsPage::PodcastPlayerTimer_Action);
}

void PodcastsPage::setTrackPrepPresetRows(const std::vector<trackprep::MenuRow>& rows) {
  ui::PopupMenu* menu = PodcastTrackPrepMenu;
  // Remembered as text, because the row numbers may shift with the new rows.
  const QString shown = menu->listIndex() >= 0 ? menu->rowText(menu->listIndex()) : QString();
  // Clearing and refilling change the current row several times, and none of these steps is a
  // choice by the user.
  const QSignalBlocker blocker(menu);
  menu->clear();
  int chosen = -1;
  for (const trackprep::MenuRow& row : rows) {
    if (row.separator) {
      menu->insertSeparator(menu->count());
      continue;
    }
    // The first match wins, whatever its case. The count before addItem is the row the preset is
    // about to get, separators included: after one preset and a separator the next one becomes row
    // 2.
    if (chosen < 0 && !shown.isEmpty() && row.text.compare(shown, Qt::CaseInsensitive) == 0)
      chosen = menu->count();
    menu->addItem(row.text);
  }
  // Without a match this sets -1 and the menu shows no preset. It also undoes the selection the
  // combo box made by itself when the first row was added.
  menu->setListIndex(chosen);
  // The blocker hides the change from the handler: a shown preset that is gone is stored in
  // the shown channel here, so it never keeps a name the menu no longer offers.
  if (!shown.isEmpty() && chosen < 0) PodcastModule::PodcastInterfaceChange();
}
