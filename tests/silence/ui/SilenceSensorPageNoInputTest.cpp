// The Silence Sensor page on the system's real capture where there is nothing to capture:
// no sound server at all, or a real PulseAudio daemon with no source, each in a fresh
// process pointed at its server.
#include <gtest/gtest.h>

#include <QLabel>

#include "log/Logging.h"
#include "silence/SilenceProfileClass.h"
#include "silence/SilenceSense.h"
#include "silence/ui/SilenceSensorPage.h"
#include "support/FreshProcess.h"
#include "support/PageHarness.h"
#include "support/SoundServerProcess.h"
#include "support/TestStation.h"

namespace {

class SilencePageNoInput : public TestStation {
 protected:
  // In the fresh process: the page with one profile selected, the real capture listing
  // its inputs; the notice must say `reason`, and On must refuse saying why.
  void expectNoInputAndARefusedOn(const QString& reason) {
    showPage(reason);
    expectRefusedOn(reason);
    SilenceSense::SetDisplay(nullptr);
  }
  // The page shown with one profile selected: no input, the notice saying `reason`.
  void showPage(const QString& reason) {
    page = new SilenceSensorPage(harness.page(8));
    harness.showPage(8);
    auto profile = std::make_shared<SilenceProfileClass>();
    profile->Name = "Studio";
    profile->InputName = "Studio";
    profile->InputDevice = "studio";
    SilenceSense::Profiles.push_back(profile);
    page->Init(nullptr);
    page->ShowProfiles();
    page->SelectProfileRow(0);
    EXPECT_EQ(page->SilenceAudioInDevicesMenu->listCount(), 0);
    EXPECT_TRUE(page->InputNoticeLabel->isVisibleTo(harness.root()));
    EXPECT_EQ(page->InputNoticeLabel->text(), "No audio input: " + reason + ".");
  }
  // On pressed: it goes back up and the page and the error log say why, naming `reason`.
  void expectRefusedOn(const QString& reason) {
    ASSERT_TRUE(page->SilenceButton->isEnabled());
    page->SilenceButton->click();
    EXPECT_FALSE(page->SilenceButton->isChecked());
    EXPECT_EQ(page->SilenceButton->text(), "Off");
    EXPECT_FALSE(SilenceSense::IsRunning());
    EXPECT_EQ(page->InputNoticeLabel->text(),
              "On cannot start: there is no audio input (" + reason + ").");
    EXPECT_TRUE(QString::fromUtf8(readFile(Logging::ErrorLogPath()))
                    .contains("The silence sensor cannot watch profile Studio: there is no "
                              "audio input (" +
                              reason + ")"));
  }

  PageHarness harness;
  SilenceSensorPage* page = nullptr;
};

TEST_F(SilencePageNoInput, withoutASoundServerThePageSaysSoAndOnSaysWhyItCannotStart) {
  if (InFreshProcess()) return expectNoInputAndARefusedOn("no sound server is reachable");
  ExpectPassesWithoutSoundServer(
      "SilencePageNoInput.withoutASoundServerThePageSaysSoAndOnSaysWhyItCannotStart");
}

TEST_F(SilencePageNoInput, aSoundServerWithoutASourceIsNamedAsSuch) {
  if (InFreshProcess()) return expectNoInputAndARefusedOn("the sound server lists no audio input");
  ExpectPassesWithBareSoundServer("SilencePageNoInput.aSoundServerWithoutASourceIsNamedAsSuch");
}

// A server that starts after the page listed no input: Qt never reaches it in this
// process, and On says so rather than that the server has no input.
TEST_F(SilencePageNoInput, aSoundServerStartedLaterIsNamedAsNeedingARestart) {
  if (InFreshProcess()) {
    showPage("no sound server is reachable");
    const PulseServer pulse({"module-sine-source source_name=sine"});
    ASSERT_TRUE(pulse.started());
    qputenv("PULSE_SERVER", pulse.address());
    expectRefusedOn(
        "the sound server started after Quillstone Scheduler; restart Quillstone Scheduler to "
        "use it");
    SilenceSense::SetDisplay(nullptr);
    return;
  }
  ExpectPassesWithoutSoundServer(
      "SilencePageNoInput.aSoundServerStartedLaterIsNamedAsNeedingARestart");
}

}  // namespace
