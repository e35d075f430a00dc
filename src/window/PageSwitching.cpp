// The toolbar's clicks, HitToolbar and the page panel's change.
#include <QAction>
#include <QApplication>
#include <QStackedWidget>
#include <QTimer>

#include "clock/ClockTimers.h"
#include "log/Logging.h"
#include "ui/controls/Pages.h"
#include "voicework/ui/IntrosOutrosPage.h"
#include "window/ProgramList.h"
#include "window/Toolbar1.h"

namespace {

const char* const kDateChooserTitle = "Choose Date";
// A refresh of the week view and the flights on the clock's next tick.
constexpr int kRefreshOnNextTick = 13;

}  // namespace

// The item's position finds both its button kind and its entry in ToolbarEntries; an entry with a
// negative page switches nothing.
void ProgramList::ProgramToolbar_Action(QAction* item) {
  // The date chooser in front closes; the click goes on.
  if (QWidget* front = QApplication::activeWindow();
      front && front != this && front->windowTitle() == QLatin1String(kDateChooserTitle))
    front->close();
  const int position = ProgramToolbar->position(item);
  if (position < 0) return;
  if (ProgramToolbar->isPageButton(position)) item->setChecked(true);
  const int page = ui::ToolbarEntries()[std::size_t(position)].page;
  if (page < 0) return;
  // The panel signals only a real change of page, so a click on the current page's button does not
  // run PagePanel1_Change again.
  PagePanel1->setCurrentIndex(page);
  if (item == ProgramToolbar->ToolItem2 && Module1::Timer1)
    Module1::Timer1->minuteInterleve = kRefreshOnNextTick;
}

// Item and page are given separately. A wrong item is logged and leaves the page as it is.
void ProgramList::HitToolbar(int item, int page) {
  if (item < 0 || item >= ui::kToolbarItemCount) {
    Logging::LogError(
        QStringLiteral("The toolbar has no item %1; page %2 is not shown").arg(item).arg(page));
    return;
  }
  if (ProgramToolbar->isPageButton(item)) ProgramToolbar->item(item)->setChecked(true);
  PagePanel1->setCurrentIndex(page);
}

void ProgramList::SetToolbarCaption(int position, const QString& caption) {
  ProgramToolbar->setCaption(position, caption);
}

// The player timer runs only while the Intros & Outros page is in front. PageLeft is called at
// each change to another page, even from a third one, so it must bear calls when its page was not
// showing.
void ProgramList::PagePanel1_Change() {
  if (PagePanel1->currentIndex() == int(ui::Page::IntrosOutros)) {
    VoiceworkPlayerTimer->start();
    introsOutrosPage_->PageShown();
    return;
  }
  introsOutrosPage_->PageLeft();
  VoiceworkPlayerTimer->stop();
}
