/*
 * Keeps the user's track-prep presets and turns them into menu rows, page settings and a saved
 * file. Reading parses the file into the global list, then checks the saved menu row against that
 * list's size; saving writes out the list and the page's current row. The menu builders put a
 * fixed table of built-ins ahead of the user presets sorted by name, so a row number refers to the
 * sorted menu and not to a position in the list. Choosing a row therefore finds its preset by
 * name.
 */
#include "trackprep/Presets.h"

#include <QFile>
#include <algorithm>

#include "platform/Folders.h"
#include "store/Module1.h"
#include "store/SafeFile.h"
#include "store/StateReset.h"
#include "store/TextValues.h"

namespace Module1 {

std::vector<TPPreset> TrackPrepPresets;

}  // namespace Module1

namespace trackprep {

using Module1::TPPreset;
using ProcessOverlaps::SliderValues;

namespace {

struct BuiltIn {
  QString name;
  SliderValues sliders;
};

// The table's order is the menu's order, so an entry's position is its row, 0 to 4. A sixth entry
// would need kPresetSeparatorRow and kFirstUserPresetRow raised by one, and indexes already saved
// for user presets would then select another row or none.
const std::vector<BuiltIn>& builtIns() {
  static const std::vector<BuiltIn> presets = {
      {QStringLiteral("Ultra Overlap"), {12, -3, 50, 36, 20}},
      {QStringLiteral("Heavy Overlap"), {18, -3, 50, 36, 20}},
      {QStringLiteral("Light Overlap"), {24, 0, 40, 36, 20}},
      {QStringLiteral("No Gap"), {42, 0, 40, 42, 20}},
      {QStringLiteral("Even Gap"), {36, 30, 40, 48, 20}},
  };
  return presets;
}

// A record's fields in file order: name, pad, fade, length, check box, start trim,
// threshold, maximum overlap.
QByteArray recordOf(const TPPreset& preset) {
  // presetOf reads these fields back by position, so a new order here must be made there too, and
  // files already written would then be misread.
  const QStringList fields = {preset.pname,
                              QString::number(preset.AddSecondsSlider),
                              QString::number(preset.FadeTimeSlider),
                              QString::number(preset.MaxLengthField),
                              store::boolText(preset.maxTrimBox),
                              QString::number(preset.StartTrimSlider),
                              QString::number(preset.ThresholdSlider),
                              QString::number(preset.MaxOverlapCheckbox)};
  return fields.join(u'\t').toUtf8() + '\r';
}

// Splitting gives at least one field, so fields[0] exists for any line. A line of Mine, a tab and
// 12 gives a preset named Mine with AddSecondsSlider 12, the other numbers 0 and the box off.
TPPreset presetOf(const QString& line) {
  const QStringList fields = line.split(u'\t');
  // Field numbers count from 1 here: number(2) reads fields[1], and a field the line lacks reads
  // as 0.
  auto number = [&fields](int n) -> qint64 {
    return n <= fields.size() ? store::leadingInteger(fields[n - 1]) : 0;
  };
  TPPreset preset;
  preset.pname = fields[0];
  preset.AddSecondsSlider = number(2);
  preset.FadeTimeSlider = number(3);
  preset.MaxLengthField = number(4);
  preset.maxTrimBox = fields.size() >= 5 && store::isTrueText(fields[4]);
  preset.StartTrimSlider = number(6);
  preset.ThresholdSlider = number(7);
  preset.MaxOverlapCheckbox = number(8);
  return preset;
}

// The next line from `at`, without its end (CR, LF or CR LF); `at` moves past the end.
QByteArrayView nextLine(QByteArrayView bytes, qsizetype& at) {
  const qsizetype start = at;
  while (at < bytes.size() && bytes[at] != '\r' && bytes[at] != '\n') ++at;
  const QByteArrayView line = bytes.sliced(start, at - start);
  // CR is tested before LF so that a CR LF pair counts as one line end. The last record's CR and
  // the file's closing LF form such a pair.
  if (at < bytes.size() && bytes[at] == '\r') ++at;
  if (at < bytes.size() && bytes[at] == '\n') ++at;
  return line;
}

QString presetsFolder() {
  return platform::Folders::data(platform::SpecialFolder::Preferences, Module1::KVFolder);
}

}  // namespace

std::optional<SliderValues> BuiltInPresetSliders(const QString& name) {
  for (const BuiltIn& preset : builtIns())
    if (preset.name.compare(name, Qt::CaseInsensitive) == 0) return preset.sliders;
  return std::nullopt;
}

PresetSettings PresetRowSettings(const std::vector<TPPreset>& presets, int row, const QString& name,
                                 const SliderValues& sliders,
                                 const ProcessOverlaps::PageSettings& page) {
  // Every built-in preset's fade.
  constexpr int kBuiltInFade = 20;
  PresetSettings chosen{sliders, page.MaxTrimBox, page.MaxLengthField};
  // The name is matched whatever the row, so a user preset called No Gap first takes the
  // built-in's four sliders and has them overwritten further down. The fade is left out here
  // because the row decides it.
  if (const std::optional<SliderValues> builtIn = BuiltInPresetSliders(name)) {
    chosen.sliders.ThresholdSlider = builtIn->ThresholdSlider;
    chosen.sliders.AddSecondsSlider = builtIn->AddSecondsSlider;
    chosen.sliders.MaxOverlapCheckbox = builtIn->MaxOverlapCheckbox;
    chosen.sliders.StartTrimSlider = builtIn->StartTrimSlider;
  }
  // Rows 0 to 4 and -1 end here, which keeps a user preset that shares a built-in's name from
  // replacing the built-in's values.
  if (row < kPresetSeparatorRow) {
    chosen.MaxTrimBox = false;
    chosen.MaxLengthField.clear();
    chosen.sliders.FadeTimeSlider = kBuiltInFade;
    return chosen;
  }
  // A user preset named like a built-in ends with its own values.
  const TPPreset* preset = FindPreset(presets, name);
  if (!preset) return chosen;
  const auto truncated = [](qint64 value) { return store::truncatedToInt(double(value)); };
  chosen.sliders.ThresholdSlider = truncated(preset->ThresholdSlider);
  chosen.sliders.AddSecondsSlider = truncated(preset->AddSecondsSlider);
  chosen.sliders.MaxOverlapCheckbox = truncated(preset->MaxOverlapCheckbox);
  chosen.sliders.StartTrimSlider = truncated(preset->StartTrimSlider);
  chosen.sliders.FadeTimeSlider = truncated(preset->FadeTimeSlider);
  chosen.MaxTrimBox = preset->maxTrimBox;
  // The page holds the limit as text, so a preset's 0 becomes the text "0", not the empty field
  // that a built-in leaves.
  chosen.MaxLengthField = QString::number(preset->MaxLengthField);
  chosen.userPreset = true;
  return chosen;
}

const QStringList& BuiltInPresetNames() {
  // Copied once, at the first call, from the table that also gives the sliders, so the menu's
  // names and BuiltInPresetSliders cannot drift apart.
  static const QStringList names = [] {
    QStringList list;
    for (const BuiltIn& preset : builtIns()) list << preset.name;
    return list;
  }();
  return names;
}

bool PresetNameLess(const QString& a, const QString& b) {
  const int folded = a.compare(b, Qt::CaseInsensitive);
  // Mix and mix are equal with case ignored, and the exact comparison then puts Mix first.
  // std::sort may reorder equal items, so without this tie-break the rows of such names could
  // depend on the list's order.
  return folded != 0 ? folded < 0 : a < b;
}

QStringList SortedPresetNames(const std::vector<TPPreset>& presets) {
  QStringList names;
  names.reserve(qsizetype(presets.size()));
  for (const TPPreset& preset : presets) names << preset.pname;
  std::sort(names.begin(), names.end(), &PresetNameLess);
  return names;
}

std::vector<MenuRow> TrackPrepPresetMenuRows(const std::vector<TPPreset>& presets) {
  std::vector<MenuRow> rows;
  for (const QString& name : BuiltInPresetNames()) rows.push_back({name});
  if (presets.empty()) return rows;
  // With two user presets the separator is row 5 and the names are rows 6 and 7, as the row
  // constants expect.
  rows.push_back({QStringLiteral("-"), true});
  for (const QString& name : SortedPresetNames(presets)) rows.push_back({name});
  return rows;
}

std::vector<MenuRow> PodcastTrackPrepMenuRows(const std::vector<TPPreset>& presets) {
  std::vector<MenuRow> rows = TrackPrepPresetMenuRows(presets);
  // Everything moves down by one: Ultra Overlap goes from row 0 to 1 and the separator from 5 to
  // 6. Subtract one from a row of this menu before comparing it with the row constants.
  rows.insert(rows.begin(), MenuRow{kDontProcessRow});
  return rows;
}

int PresetRowOfSavedIndex(int index, qsizetype presetCount) {
  if (index >= 0 && index < kPresetSeparatorRow) return index;
  // With two presets, 6 and 7 pass, while 5, 8 and -1 end as -1.
  if (index >= kFirstUserPresetRow && index < kFirstUserPresetRow + presetCount) return index;
  return -1;
}

const TPPreset* FindPreset(const std::vector<TPPreset>& presets, const QString& name) {
  // The result points into `presets`, so it must not be kept across a change to that vector.
  for (const TPPreset& preset : presets)
    if (preset.pname.compare(name, Qt::CaseInsensitive) == 0) return &preset;
  return nullptr;
}

QString PresetsFilePath() { return presetsFolder() + QStringLiteral("/Track Prep Presets"); }

QByteArray PresetsFileBytes(const std::vector<TPPreset>& presets, int menuIndex) {
  QByteArray bytes = "Menu=" + QByteArray::number(menuIndex) + '\n';
  for (const TPPreset& preset : presets) bytes += recordOf(preset);
  return bytes + '\n';
}

PresetsFileContent ParsePresetsFile(QByteArrayView bytes) {
  PresetsFileContent content;
  qsizetype at = 0;
  // The saved index lies between the line's first and second "=".
  const QByteArrayView menuLine = nextLine(bytes, at);
  const qsizetype equals = menuLine.indexOf('=');
  const QByteArrayView afterEquals = equals < 0 ? QByteArrayView() : menuLine.sliced(equals + 1);
  // For "Menu=7=2" the index text is 7; without a second "=" the rest of the line is used.
  const qsizetype second = afterEquals.indexOf('=');
  content.menuIndex = store::truncatedToInt(
      store::leadingNumber(second < 0 ? afterEquals : afterEquals.first(second)));
  while (at < bytes.size()) {
    const QByteArrayView line = nextLine(bytes, at);
    // A file without presets ends in two LFs, and the second one reads as an empty line that must
    // not become a nameless preset.
    if (!line.isEmpty()) content.presets.push_back(presetOf(QString::fromUtf8(line)));
  }
  return content;
}

store::StoreResult ReadTrackPrepPresets() {
  platform::Folders::ensure(presetsFolder());
  QFile file(PresetsFilePath());
  if (!file.exists()) {
    Module1::TrackPrepPresets.clear();
    ProcessOverlaps::Page().TrackPrepPresetMenu = -1;
    return {};
  }
  QString error;
  if (!store::openRegularFile(file, &error)) return {false, file.fileName() + ": " + error};
  const QByteArray bytes = file.readAll();
  // readAll does not report failure through its result and may return part of the file, so the
  // error is checked before the list or the row is touched.
  if (file.error() != QFile::NoError) return {false, file.fileName() + ": " + file.errorString()};
  PresetsFileContent content = ParsePresetsFile(bytes);
  // The list is replaced first because its new size limits the row: a saved index of 8 is kept
  // with three presets and becomes -1 with two.
  Module1::TrackPrepPresets = std::move(content.presets);
  ProcessOverlaps::Page().TrackPrepPresetMenu =
      PresetRowOfSavedIndex(content.menuIndex, qsizetype(Module1::TrackPrepPresets.size()));
  return {};
}

store::StoreResult SaveTrackPrepPresets() {
  const QString folder = presetsFolder();
  if (!platform::Folders::ensure(folder)) return {false, folder + ": the folder cannot be made"};
  QString error;
  if (!store::writeFileSafely(
          PresetsFilePath(),
          PresetsFileBytes(Module1::TrackPrepPresets, ProcessOverlaps::Page().TrackPrepPresetMenu),
          &error))
    return {false, error};
  return {};
}

void RegisterPresetsStore() {
  store::RegisterStore(kPresetsStore, &ReadTrackPrepPresets, &SaveTrackPrepPresets);
}

void ResetPresets() { Module1::TrackPrepPresets.clear(); }

}  // namespace trackprep

namespace {

// The constant exists for the call in its initializer, which registers the reset during static
// initialization.
[[maybe_unused]] const bool kStateResetRegistered =
    store::RegisterReset(store::ResetRank::Records, "track prep presets", &trackprep::ResetPresets);

}  // namespace
