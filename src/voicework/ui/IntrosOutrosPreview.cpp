// The Intros & Outros page's preview players: their buttons, the space bar on the list
// and the players' timer, worked by the voicework core's preview on what the controls
// show.
#include <QKeyEvent>
#include <QLabel>

#include "voicework/MixPreview.h"
#include "voicework/ui/IntrosOutrosPage.h"

namespace {

// The same two values that showPreviewControls compares on the way back, so a button that a step
// leaves as it was is not drawn again.
Voicework::PreviewButton previewButton(const ui::BevelButton* button) {
  return {button->isEnabled(), IntrosOutrosPage::pictureOf(button)};
}

}  // namespace

// Copies the widgets into the preview's own controls, which the core then works on, so a step
// starts from what the page shows now, not from what the last step left. The notice is not read:
// it goes one way, from the core to the page.
void IntrosOutrosPage::readPreviewControls() {
  Voicework::PreviewControls& shown = Voicework::Preview().controls();
  shown.cue = previewButton(VoiceworkCueButton);
  shown.play = previewButton(VoiceworkPlayButton);
  shown.rw = previewButton(VoiceworkRWButton);
  shown.ff = previewButton(VoiceworkFFButton);
  shown.vcue = previewButton(VoiceworkVCueButton);
  shown.vplay = previewButton(VoiceworkVPlayButton);
  shown.mixEnabled = VoiceworkPreviewMixButton->isEnabled();
  shown.mixDown = VoiceworkPreviewMixButton->isChecked();
  shown.rampLabel = VoiceworkTPlayerRampLabel->text();
  shown.timeLabel = VoiceworkTPlayerTimeLabel->text();
  shown.voiceTimeLabel = VoiceworkVPlayerTimeLabel->text();
}

// Writes the controls back after a step. The mix button and the three labels are set at every
// call; the six transport buttons and the notice are compared first.
void IntrosOutrosPage::showPreviewControls() {
  const Voicework::PreviewControls& shown = Voicework::Preview().controls();
  const std::pair<ui::BevelButton*, const Voicework::PreviewButton*> buttons[] = {
      {VoiceworkCueButton, &shown.cue},   {VoiceworkPlayButton, &shown.play},
      {VoiceworkRWButton, &shown.rw},     {VoiceworkFFButton, &shown.ff},
      {VoiceworkVCueButton, &shown.vcue}, {VoiceworkVPlayButton, &shown.vplay}};
  for (const auto& [button, state] : buttons) {
    // A tick shows the same states 20 times a second: only changes are drawn.
    if (button->isEnabled() != state->enabled) button->setEnabled(state->enabled);
    // A new picture goes out together with the enabled state; a change of the enabled state alone
    // is done by the line above.
    if (pictureOf(button) != state->picture) setTransport(button, state->enabled, state->picture);
  }
  setMixButton(shown.mixEnabled, shown.mixDown);
  VoiceworkTPlayerRampLabel->setText(shown.rampLabel);
  VoiceworkTPlayerTimeLabel->setText(shown.timeLabel);
  VoiceworkVPlayerTimeLabel->setText(shown.voiceTimeLabel);
  // The notice and the path label take turns: a notice hides the path, an empty one brings it
  // back. Visibility is touched only when the text changes, not at each tick.
  if (VoiceworkPlayerNotice->text() != shown.notice) {
    VoiceworkPlayerNotice->setText(shown.notice);
    VoiceworkPlayerNotice->setVisible(!shown.notice.isEmpty());
    VoiceworkPathLabel->setVisible(shown.notice.isEmpty());
  }
}

// Each handler below goes through here: read the controls, run the step, show the result. The
// return type is deduced from the body, so this definition must stand above its callers.
template <typename Step>
auto IntrosOutrosPage::runPreview(Step step) {
  readPreviewControls();
  // A void result cannot be kept in a variable, hence two branches. The decltype only asks for the
  // type; it does not run the step.
  if constexpr (std::is_void_v<decltype(step(Voicework::Preview()))>) {
    step(Voicework::Preview());
    showPreviewControls();
  } else {
    const auto result = step(Voicework::Preview());
    showPreviewControls();
    return result;
  }
}

void IntrosOutrosPage::VoiceworkPlayButton_Action() {
  runPreview([](Voicework::MixPreview& preview) { preview.PlayPressed(); });
}

void IntrosOutrosPage::VoiceworkCueButton_Action() {
  runPreview([](Voicework::MixPreview& preview) { preview.CuePressed(); });
}

void IntrosOutrosPage::VoiceworkRWButton_Action() {
  runPreview([](Voicework::MixPreview& preview) { preview.RWPressed(); });
}

void IntrosOutrosPage::VoiceworkFFButton_Action() {
  runPreview([](Voicework::MixPreview& preview) { preview.FFPressed(); });
}

void IntrosOutrosPage::VoiceworkVPlayButton_Action() {
  runPreview([](Voicework::MixPreview& preview) { preview.VPlayPressed(); });
}

void IntrosOutrosPage::VoiceworkVCueButton_Action() {
  runPreview([](Voicework::MixPreview& preview) { preview.VCuePressed(); });
}

void IntrosOutrosPage::VoiceworkPreviewMixButton_Action() {
  // The button already shows its new state.
  runPreview([](Voicework::MixPreview& preview) { preview.MixPreviewPressed(); });
}

void IntrosOutrosPage::VoiceworkPlayerTimer_Action() {
  runPreview([](Voicework::MixPreview& preview) { preview.Tick(); });
}

// The answer goes back through VoiceworkListEvents::eventFilter: true keeps the key from the list,
// false lets the list handle it. Other keys leave the preview untouched.
bool IntrosOutrosPage::VoiceworkList_KeyDown(const QKeyEvent& key) {
  if (key.key() != Qt::Key_Space) return false;
  return runPreview([](Voicework::MixPreview& preview) { return preview.SpaceBar(); });
}
