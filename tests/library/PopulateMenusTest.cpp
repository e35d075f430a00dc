/*
 * Checks which rows Module1::PopulateMenus hands to the menus' view and when it leaves the
 * parameter menus alone. A recording view supplies the command text, the selection count and the
 * voices, and stores each refill it is shown. The command decides the kind of rows, and
 * Module1::populateMenusState marks the kind last filled. Setting the marker to 0 forces the next
 * call to fill again.
 */
#include <stdexcept>

#include "library/MenuLists.h"
#include "library/PopulateMenus.h"
#include "store/LogHook.h"
#include "store/Module1.h"
#include "support/TestStation.h"

namespace {

// A view that records the rows it is handed, and can fail once.
class RecordingView : public Module1::MenusView {
 public:
  QString command;
  int selected = 1;
  QStringList voices = {"Default", "Anna"};
  std::vector<Module1::MenuRefill> shown;
  bool failNext = false;

  QString CommandText() const override { return command; }
  int SelectedProgramCount() const override { return selected; }
  QStringList VoiceMenuRows() const override { return voices; }
  // The flag is cleared before the throw, so only one call fails, and a failed refill is never
  // recorded.
  void ShowMenuRows(const Module1::MenuRefill& refill) override {
    if (failNext) {
      failNext = false;
      throw std::runtime_error("menu gone");
    }
    shown.push_back(refill);
  }
};

class PopulateMenus : public TestStation {
 protected:
  void SetUp() override {
    TestStation::SetUp();
    Module1::SetMenusView(&view);
  }
  void TearDown() override {
    // The view is a member of the fixture, so it is withdrawn before it is destroyed; otherwise
    // the registered pointer would outlive it.
    Module1::SetMenusView(nullptr);
    TestStation::TearDown();
  }
  // The reference points into view.shown, which may move when it grows, so it is good only until
  // the next refill.
  const Module1::MenuRefill& refill() {
    Module1::PopulateMenus();
    EXPECT_FALSE(view.shown.empty());
    return view.shown.back();
  }
  RecordingView view;
};

TEST_F(PopulateMenus, theParameterMenusAreFilledOnlyWhenTheyNeedAnotherKind) {
  Module1::ITPlaylists = {"\u2022Break (silence)", "\u2022Rotated Playlist", "Rock [2]"};
  Module1::ExistingPlaylists = {"\u2022Break (silence)", "\u2022Rotated Playlist", "Rock"};
  view.command = "pick";
  const Module1::MenuRefill& playlists = refill();
  ASSERT_TRUE(playlists.playlist.has_value());
  // A row pairs the text shown with the plain name, "Rock [2]" with "Rock". The two pseudo
  // playlists are left out here, and an empty row leads.
  EXPECT_EQ(playlists.voiceworkPlaylists->rows, MenuRowList({{"", ""}, {"Rock [2]", "Rock"}}));
  // "fill" needs the same rows; the script menus are filled at every call all the same.
  view.command = "FILL";
  EXPECT_FALSE(refill().playlist.has_value());
  EXPECT_EQ(view.shown.back().scripts.rows.size(), 1);
  view.command = "intro";
  const Module1::MenuRefill& voices = refill();
  ASSERT_TRUE(voices.playlist.has_value());
  EXPECT_EQ(voices.playlist->rows.size(), 3);
  EXPECT_TRUE(voices.fallback->rows.isEmpty());
  EXPECT_FALSE(voices.playlist->keepExtra);  // the rows were playlists before
  EXPECT_EQ(Module1::populateMenusState, 3);
  // New lists: the same kind again, and a kept extra row stays.
  Module1::populateMenusState = 0;
  EXPECT_TRUE(refill().playlist->keepExtra);
}

TEST_F(PopulateMenus, theChoiceIsLookedForWithExactlyOneProgramSelected) {
  view.selected = 2;
  // Each command needs another kind of rows than the one before it, so every call fills the
  // playlist menu and the optional holds a value.
  for (const char* command : {"pick", "load", "time", "podcast"}) {
    view.command = command;
    EXPECT_FALSE(refill().playlist->keepChoice) << command;
  }
  // A spot choice does not depend on the selection.
  view.command = "spot";
  EXPECT_TRUE(refill().playlist->keepChoice);
  EXPECT_EQ(view.shown.back().playlist->fallback, 0);
}

TEST_F(PopulateMenus, aFailedFillKeepsTheMarkerSoTheNextCallRepeatsIt) {
  view.command = "load";
  view.failNext = true;
  QStringList errors;
  LogHook::Install({}, [&](const QString& line) { errors.append(line); });
  Module1::PopulateMenus();
  // The hook captures the local list by reference, so it is removed before that list goes out of
  // scope.
  LogHook::Install({}, {});
  EXPECT_TRUE(view.shown.empty());
  EXPECT_EQ(Module1::populateMenusState, 0);
  // The failure is logged once, with its reason.
  EXPECT_EQ(errors, QStringList{"The menus could not be refilled: menu gone"});
  EXPECT_TRUE(refill().playlist.has_value());
  EXPECT_EQ(Module1::populateMenusState, 2);
}

TEST_F(PopulateMenus, thePodcastRowsComeFromTheRegisteredList) {
  view.command = "podcast";
  EXPECT_TRUE(refill().playlist->rows.isEmpty());
  // The marker moves to 5 even though there were no rows, so a list registered later shows only
  // once the marker is set back to 0.
  EXPECT_EQ(Module1::populateMenusState, 5);
  Module1::SetPodcastChannelNames([] { return QStringList({"News & Views", "-"}); });
  Module1::populateMenusState = 0;
  EXPECT_EQ(refill().playlist->rows, MenuRowList({{"News & Views", "News & Views"}, {"-", "-"}}));
  // The registration is global, so it is cleared to keep these names out of later tests.
  Module1::SetPodcastChannelNames({});
}

}  // namespace
