/*
 * Runs the voicework sub-commands by driving the Voicework module with a plain display in place of
 * the page. RunVoicework picks the command, turns it away while another instance holds the lock,
 * and calls the start-up before the chosen run function. The listing and voice file commands first
 * set the display's menus through chooseFolder, while the mix command sets up two players and
 * follows them on a timeline. The display registered with SetDisplay is a local of the run
 * function, and the module's players and ramp are shared state.
 */
#include "support/DriveVoicework.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <memory>

#include "app/InstanceLock.h"
#include "app/StartWithoutWindow.h"
#include "library/LibraryLocation.h"
#include "platform/AudioFile.h"
#include "settings/PreferenceValues.h"
#include "store/Module1.h"
#include "support/MixTimeline.h"
#include "support/TestPlayer.h"
#include "voicework/MixPreview.h"
#include "voicework/Plibsearch.h"
#include "voicework/VoiceFiles.h"
#include "voicework/Voicework.h"
#include "voicework/VoiceworkDisplay.h"
#include "voicework/VoiceworkImport.h"

namespace drive {

namespace {

// The same constants register the options and read them back, so a name can't differ between the
// two; QCommandLineParser::isSet is false for a name it doesn't know.
const QString kVoicework = QStringLiteral("voicework");
const QString kVoice = QStringLiteral("voice");
const QString kOutros = QStringLiteral("outros");
const QString kIntros = QStringLiteral("intros");
const QString kFolder = QStringLiteral("folder");
const QString kSort = QStringLiteral("sort");
const QString kDescending = QStringLiteral("descending");
const QString kAdd = QStringLiteral("add-voice-file");
const QString kEdit = QStringLiteral("edit");
const QString kSetRamp = QStringLiteral("set-ramp");
const QString kMix = QStringLiteral("mix-preview");

// Messages go to standard error here and in failed(), so standard output holds results only.
int usage(const QString& text) {
  app::printLine(text, stderr);
  return 2;
}

int failed(const QString& text) {
  app::printLine(text, stderr);
  return 1;
}

// The page's menus as the options set them; the scan runs when asked, not on a change.
void chooseFolder(const QCommandLineParser& parser, Voicework::PlainVoiceworkDisplay& display) {
  display.djVoice = parser.isSet(kVoice) ? parser.value(kVoice) : QStringLiteral("Default");
  // Without --outros the intros row is chosen; --intros itself is read only by runMix.
  display.introOutroRow = parser.isSet(kOutros) ? 1 : 0;
  // Row 0 is always "/". A folder given with --folder becomes row 1 and is selected, so --folder
  // News gives the rows "/" and "News" with row 1 chosen.
  display.innerFolderRows = {QStringLiteral("/")};
  display.innerFolderRow = 0;
  if (parser.isSet(kFolder)) {
    display.innerFolderRows.append(parser.value(kFolder));
    display.innerFolderRow = 1;
  }
  display.pageShown = false;
  Voicework::DetermineVoiceworkFolder();
  display.pageShown = true;
}

// Serves events until the search has ended and its result has reached the list.
void waitForSearch() {
  // The first call serves events for up to 20 ms, and wait(0) then tests the thread without
  // blocking. Once it has ended, events are served again, since its last results may still be
  // queued. Handling them may start another search or leave cells in LibCell, so both are checked
  // before the loop ends.
  for (;;) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (Voicework::SearchRunning() || !Voicework::PlibsearchA->wait(0)) continue;
    QCoreApplication::processEvents();
    if (!Voicework::SearchRunning() && SearchMod::LibCell.isEmpty()) return;
  }
}

int runVoicework(const QCommandLineParser& parser) {
  Voicework::PlainVoiceworkDisplay display;
  Voicework::SetDisplay(&display);
  chooseFolder(parser, display);
  Module1::alreadyrunning = true;
  // Without --sort the column stays as it stands, but the direction below is set either way.
  if (parser.isSet(kSort)) {
    bool number = false;
    const int column = parser.value(kSort).toInt(&number);
    if (!number) return usage(QStringLiteral("--sort needs a column number."));
    Voicework::PlibsearchA->column = column;
  }
  Voicework::PlibsearchA->colsortDir = parser.isSet(kDescending) ? -1 : 1;
  if (!Module1::UseMusicAPI && Module1::GetiTunesLibFile().isEmpty())
    return failed(QStringLiteral("No music library file was found."));
  const QString playlist = parser.value(kVoicework);
  const bool imported = Module1::UseMusicAPI ? Voicework::ImportMusic({playlist, playlist})
                                             : Voicework::ImportXML({playlist, playlist});
  if (!imported) return failed(QStringLiteral("The import of \"%1\" failed.").arg(playlist));
  // The rows are complete only after this wait, so nothing may read them earlier.
  waitForSearch();
  const Voicework::ListRows& rows = Voicework::Rows();
  for (int r = 0; r < rows.count(); ++r) {
    QStringList fields = rows.row(r).cells();
    for (int c = Voicework::kFirstKeyColumn; c <= Voicework::kLastKeyColumn; ++c)
      fields << rows.coverageTag(r, c);
    app::printLine(fields.join(u'\t'));
  }
  app::printLine(QStringLiteral("count\t") + display.trackCountLabel);
  // Headings 2 to 6, the same columns that --add-voice-file accepts.
  app::printLine(QStringLiteral("headings\t") + display.headings.mid(2, 5).join(u'\t'));
  Voicework::SetDisplay(nullptr);
  return 0;
}

int runAdd(const QCommandLineParser& parser) {
  bool number = false;
  const int column = parser.value(kAdd).toInt(&number);
  const QStringList rest = parser.positionalArguments();
  // Text that is no number leaves `number` false; columns 1 and 7 are refused, 2 and 6 pass.
  if (!number || column < 2 || column > 6 || rest.size() != 1)
    return usage(QStringLiteral("--add-voice-file needs a COLUMN from 2 to 6 and a TEXT."));
  Voicework::PlainVoiceworkDisplay display;
  Voicework::SetDisplay(&display);
  chooseFolder(parser, display);
  // Without --edit the new file is not opened (and no chooser can ask for an editor).
  if (!parser.isSet(kEdit)) Module1::AudioEditor1 = QStringLiteral("…");
  const QString made = Voicework::AddVoiceFile(column, rest.first());
  // Done before the result is tested, so that the module holds no pointer to the local display on
  // either way out.
  Voicework::SetDisplay(nullptr);
  if (made.isEmpty()) return failed(QStringLiteral("No voice file was made."));
  app::printLine(made);
  return 0;
}

int runSetRamp(const QCommandLineParser& parser) {
  const QStringList rest = parser.positionalArguments();
  bool number = false;
  // value(0) gives an empty text when no argument is there, which fails to convert, so reading it
  // before the size check is harmless.
  const double seconds = rest.value(0).toDouble(&number);
  if (rest.size() != 1 || !number) return usage(QStringLiteral("--set-ramp needs FILE SECONDS."));
  const QString text =
      Voicework::SetRampOf(QFileInfo(parser.value(kSetRamp)).absoluteFilePath(), seconds);
  if (text.isEmpty()) return failed(QStringLiteral("The ramp was not written."));
  app::printLine(text);
  return 0;
}

// The length in seconds, 0 when the file can't be opened or read as audio. The rate is tested
// before it divides: a length of 66150 at a rate of 44100 gives 1.5.
double lengthOf(const QString& path) {
  auto source = std::make_unique<QFile>(path);
  if (!source->open(QIODevice::ReadOnly)) return 0;
  const auto audio = platform::AudioFile::open(std::move(source));
  if (!audio || audio->sampleRate() <= 0) return 0;
  return double(audio->length()) / audio->sampleRate();
}

int runMix(const QCommandLineParser& parser) {
  const QStringList rest = parser.positionalArguments();
  // The comparison refuses both options together as well as neither, so exactly one is set from
  // here on.
  if (rest.size() != 1 || parser.isSet(kIntros) == parser.isSet(kOutros))
    return usage(QStringLiteral("--mix-preview needs TRACK VOICE and --intros or --outros."));
  const QString track = QFileInfo(parser.value(kMix)).absoluteFilePath();
  const QString voice = QFileInfo(rest.first()).absoluteFilePath();
  TestPlayers players;
  // The lengths are keyed by file name without the folder, and are set before the players are
  // created.
  players.deck.durations = {{QFileInfo(track).fileName(), lengthOf(track)},
                            {QFileInfo(voice).fileName(), lengthOf(voice)}};
  Voicework::PlainVoiceworkDisplay display;
  display.introOutroRow = parser.isSet(kOutros) ? 1 : 0;
  Voicework::SetDisplay(&display);
  // A property text that is no number gives 0, which is reported below as "R = 0" for an intro.
  Voicework::ramp = Voicework::ReadTrackProperties(track).toDouble();
  Voicework::tplayer = platform::Player::create();
  Voicework::vplayer = platform::Player::create();
  // open() returns an empty text on success; the voice file is not tried when the track fails.
  if (!Voicework::tplayer->open(track).isEmpty() || !Voicework::vplayer->open(voice).isEmpty())
    return failed(QStringLiteral("The track or the voice file cannot be played."));
  Voicework::tplayerFile = track;
  // `start` counts tenths: 125 sets the position to 12.5.
  Voicework::tplayer->setPosition(Voicework::start / 10.0);
  Voicework::PreviewControls& controls = Voicework::Preview().controls();
  controls.play = {true, QStringLiteral("playbtn")};
  controls.vplay = {true, QStringLiteral("playbtn")};
  controls.mixEnabled = true;
  const double voiceLength = Voicework::vplayer->duration();
  // The ramp matters only for intros. With a voice of 6 s, a ramp of 8 prints "R > V" and a ramp
  // of 6 prints "R <= V".
  if (display.introOutroRow == 1)
    app::printLine(QStringLiteral("Outros"));
  else if (Voicework::ramp == 0)
    app::printLine(QStringLiteral("Intros, R = 0"));
  else
    app::printLine(Voicework::ramp > voiceLength ? QStringLiteral("Intros, R > V")
                                                 : QStringLiteral("Intros, R <= V"));
  MixTimeline timeline(players);
  timeline.note();
  controls.mixDown = true;
  Voicework::Preview().MixPreviewPressed();
  // The run is given both lengths plus 10 s: a track of 200 s and a voice of 8 s make 218.
  for (const QString& line : timeline.run(Voicework::tplayer->duration() + voiceLength + 10))
    app::printLine(line);
  // The module's players outlive this function, so they are let go while the local `players` still
  // exists.
  Voicework::tplayer.reset();
  Voicework::vplayer.reset();
  Voicework::SetDisplay(nullptr);
  return 0;
}

}  // namespace

// Entries with a third text take a value; the others are plain switches.
void AddVoiceworkOptions(QCommandLineParser& parser) {
  parser.addOptions({
      {kVoicework, "Import a playlist into the voicework library and list it.", "PLAYLIST"},
      {kVoice, "With the voicework commands: the DJ voice.", "NAME"},
      {kOutros, "With the voicework commands: the outros."},
      {kIntros, "With --mix-preview: an intro mix."},
      {kFolder, "With the voicework commands: the inner folder.", "NAME"},
      {kSort, "With --voicework: the sort column.", "COLUMN"},
      {kDescending, "With --voicework: sort descending."},
      {kAdd, "Make the next voice file of a key column's TEXT.", "COLUMN"},
      {kEdit, "With --add-voice-file: open it in the audio editor."},
      {kSetRamp, "Set a track's ramp to SECONDS.", "FILE"},
      {kMix, "Preview the mix of a track with a VOICE file.", "TRACK"},
  });
}

// --voicework counts none, as its playlist is the option's own value.
qsizetype VoiceworkPositionalArguments(const QCommandLineParser& parser) {
  return parser.isSet(kAdd) || parser.isSet(kSetRamp) || parser.isSet(kMix) ? 1 : 0;
}

std::optional<int> RunVoicework(const QCommandLineParser& parser,
                                const std::function<void()>& startUp) {
  const bool any = parser.isSet(kVoicework) || parser.isSet(kAdd) || parser.isSet(kSetRamp) ||
                   parser.isSet(kMix);
  if (!any) return std::nullopt;
  // Tested before startUp(), so a refused command has started nothing.
  if (app::InstanceLock::heldByAnother()) {
    app::printLine(
        Module1::KVDisplayName +
            QStringLiteral(" is running for this station; use its Intros & Outros page."),
        stderr);
    return 3;
  }
  startUp();
  // When several commands are given, the first in this order runs and the others are ignored.
  if (parser.isSet(kVoicework)) return runVoicework(parser);
  if (parser.isSet(kAdd)) return runAdd(parser);
  if (parser.isSet(kSetRamp)) return runSetRamp(parser);
  return runMix(parser);
}

}  // namespace drive
