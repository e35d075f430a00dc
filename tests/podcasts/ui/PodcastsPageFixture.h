/*
 * Builds the Podcasts page inside a page harness for each test and holds the table of controls the
 * page is expected to have. SetUp starts the station, makes the harness, constructs the page on it
 * and only then shows it. Tests reach widgets through page_ or look them up by name with
 * control(), and call showTab() before they measure something that depends on the front tab.
 * PodcastControls() is one shared read-only list that tests walk and compare with the live
 * widgets.
 */
#pragma once

#include <QApplication>
#include <QRect>
#include <QTabWidget>
#include <memory>
#include <vector>

#include "podcasts/ui/PodcastsPage.h"
#include "support/PageChecks.h"
#include "support/PageHarness.h"
#include "support/TestStation.h"
#include "ui/controls/Pages.h"

// The Podcasts page built on its page of the content area, that page shown at the design
// size, on a fresh station.
class PodcastsPageTest : public TestStation {
 protected:
  void SetUp() override {
    TestStation::SetUp();
    harness_ = std::make_unique<PageHarness>();
    // The index picks the parent widget here and the page to show on the next line, so both calls
    // must name the same page.
    page_ = new PodcastsPage(harness_->page(static_cast<int>(ui::Page::Podcasts)));
    harness_->showPage(static_cast<int>(ui::Page::Podcasts));
    harness_->show();
  }
  void TearDown() override {
    // The harness goes while the station still exists. page_ is a plain pointer that this leaves
    // unchanged, so it must not be used past this point.
    harness_.reset();
    TestStation::TearDown();
  }

  template <class T = QWidget>
  T* control(const char* name) const {
    // findChild searches all descendants, so controls on hidden tabs are found too. The result is
    // null when no object of type T has that name.
    return harness_->root()->findChild<T*>(QString::fromLatin1(name));
  }
  void showTab(int tab) {
    page_->PodcastTabPanel->setCurrentIndex(tab);
    // One pass can queue further layout or paint work, so several passes let the page settle
    // before the caller measures it.
    for (int i = 0; i < 4; ++i) QApplication::processEvents();
  }

  std::unique_ptr<PageHarness> harness_;
  PodcastsPage* page_ = nullptr;
};

// Where a control lies: on the page itself (-1) or on a tab of PodcastTabPanel.
constexpr int kOnPage = -1;

// Every control of the page, in creation order per container, with its kind, its
// container and its rect in window coordinates at the design size.
struct PodcastControl {
  const char* name;
  // Handed to page_checks::kindNamed() by the creation order test, so it has to be a name that
  // function knows.
  const char* kind;
  int tab;
  QRect rect;
};

// The static is built on the first call and, as the function is inline, is the same object in
// every source file that includes this header. begin() and end() from two separate calls therefore
// belong to one vector, and pointers to its elements stay valid between calls.
inline const std::vector<PodcastControl>& PodcastControls() {
  // Each rect is x, y, width, height. PodcastDescriptionField ends at 365 + 667 = 1032, the same
  // right edge as PodcastArtCanvas at 882 + 150. Keep each container's entries in creation order,
  // since the order test passes them on as they stand.
  static const std::vector<PodcastControl> controls = {
      {"PodcastListbox", "Listbox", kOnPage, {0, 47, 209, 581}},
      {"NewPodcastButton", "BevelButton", kOnPage, {0, 627, 23, 23}},
      {"DeletePodcastButton", "BevelButton", kOnPage, {22, 627, 23, 23}},
      {"PodcastTabPanel", "TabPanel", kOnPage, {221, 30, 831, 598}},
      {"PodcastDownloadLabel", "Label", kOnPage, {221, 627, 599, 20}},
      {"PodCastDownloadProgressBar", "ProgressBar", kOnPage, {832, 627, 200, 20}},

      {"PodcastURLLabel", "Label", 0, {229, 76, 114, 20}},
      {"PodcastURLField", "TextField", 0, {365, 75, 568, 22}},
      {"PodcastURLGetButton", "PushButton", 0, {952, 75, 80, 20}},
      {"PodcastLinkLabel", "Label", 0, {241, 105, 102, 20}},
      {"PodcastLinkField", "TextField", 0, {365, 104, 568, 22}},
      {"PodcastLinkButton", "PushButton", 0, {952, 105, 80, 20}},
      {"PodcastTitleLabel", "Label", 0, {241, 134, 102, 20}},
      {"PodcastTitleField", "TextField", 0, {365, 133, 667, 22}},
      {"PodcastSummaryLabel", "Label", 0, {241, 163, 102, 20}},
      // As wide as the title field while no artwork shows beside it.
      {"PodcastDescriptionField", "TextArea", 0, {365, 162, 667, 150}},
      {"PodcastArtCanvas", "Canvas", 0, {882, 162, 150, 150}},
      {"PodcastCheckEveryLabel", "Label", 0, {251, 322, 102, 20}},
      {"PodcastCheckEveryMenu", "PopupMenu", 0, {365, 324, 120, 20}},
      {"Label34", "Label", 0, {497, 322, 142, 20}},
      {"Label37", "Label", 0, {651, 320, 381, 31}},
      {"PodcastLastCheckedLabel", "Label", 0, {378, 348, 250, 20}},
      {"PodcastLatestDownloadStatic", "Label", 0, {243, 382, 110, 20}},
      {"PodcastLatestDownloadLabel", "Label", 0, {365, 382, 667, 20}},
      {"PodcastLastDownloadedLabel", "Label", 0, {378, 405, 250, 20}},
      {"PodcastKeepDownloadsMenu", "PopupMenu", 0, {365, 437, 120, 20}},
      {"PodcastKeepDownloadsLabel", "Label", 0, {497, 435, 305, 20}},
      {"PodcastSelectedEpisodeStatic", "Label", 0, {243, 472, 110, 20}},
      {"PodcastSelectedEpisodeCanvas", "Canvas", 0, {365, 471, 667, 24}},
      {"PodcastTrackPrepStatic", "Label", 0, {237, 514, 116, 20}},
      {"PodcastTrackPrepMenu", "PopupMenu", 0, {365, 516, 120, 20}},

      {"PodcastKeepDownloadsLabel1", "Label", 1, {241, 75, 37, 20}},
      {"PodcastLimitEpisodesMenu", "PopupMenu", 1, {279, 75, 100, 20}},
      {"PodcastReverseCheckbox", "CheckBox", 1, {398, 75, 67, 20}},
      {"Separator5", "Separator", 1, {469, 68, 13, 65}},
      {"PodcastSelectLabel", "Label", 1, {486, 75, 40, 20}},
      {"PodcastSelectOrderMenu", "PopupMenu", 1, {530, 75, 60, 20}},
      {"PodcastSelectDurationLabel", "Label", 1, {602, 75, 72, 20}},
      {"PodcastSelectDurationMenu", "PopupMenu", 1, {686, 75, 100, 20}},
      {"PodcastSelectDurationField", "TextField", 1, {798, 74, 50, 20}},
      {"PodcastSelectPlaycountLabel", "Label", 1, {860, 75, 108, 20}},
      {"PodcastSelectPlaysMenu", "PopupMenu", 1, {972, 75, 60, 20}},
      {"PodcastHelpLabel", "Label", 1, {241, 102, 208, 31}},
      {"PodcastSelectTitleLabel", "Label", 1, {486, 108, 50, 20}},
      {"PodcastSelectTitleMenu", "PopupMenu", 1, {543, 108, 114, 20}},
      {"PodcastSelectTitleField", "TextField", 1, {669, 107, 363, 20}},
      {"PodcastEpisodeListbox", "Listbox", 1, {241, 140, 791, 322}},
      {"PodcastCueButton", "BevelButton", 1, {241, 474, 38, 29}},
      {"PodcastPlayButton", "BevelButton", 1, {286, 474, 38, 29}},
      {"PodcastElapsedLabel", "Label", 1, {336, 474, 50, 28}},
      {"PodcastPlayerSlider", "Slider", 1, {398, 480, 575, 23}},
      {"PodcastPlayerNotice", "Label", 1, {398, 474, 575, 28}},
      {"PodcastRemainingLabel", "Label", 1, {982, 474, 50, 28}},
      {"PodcastEpisodeDescField", "TextArea", 1, {241, 514, 791, 95}},

      {"PodcastXMLField", "TextArea", 2, {241, 68, 791, 540}},
  };
  return controls;
}
