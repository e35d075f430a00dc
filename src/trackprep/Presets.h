#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>
#include <vector>

#include "store/Stores.h"
#include "trackprep/PageSettings.h"

namespace Module1 {

// One user track-prep preset: a named copy of seven of the Track Prep page's settings.
struct TPPreset {
  qint64 MaxLengthField = 0;  // whole seconds
  qint64 FadeTimeSlider = 0;
  qint64 ThresholdSlider = 0;
  qint64 AddSecondsSlider = 0;
  qint64 MaxOverlapCheckbox = 0;  // a slider despite its name
  qint64 StartTrimSlider = 0;
  QString pname;
  bool maxTrimBox = false;
  bool operator==(const TPPreset&) const = default;
};

// The user presets in the order they were added or read; the menus show them sorted.
extern std::vector<TPPreset> TrackPrepPresets;

}  // namespace Module1

// The presets file "Track Prep Presets" and the rows of the two menus that offer presets.
namespace trackprep {

// The built-in presets' slider positions by name (letter case ignored); none for any
// other name. Every built-in sets the fade to 20 and clears the length limit.
std::optional<ProcessOverlaps::SliderValues> BuiltInPresetSliders(const QString& name);
// The five built-in names in menu order.
const QStringList& BuiltInPresetNames();

// Rows of TrackPrepPresetMenu: 0 to 4 the built-ins; with user presets, 5 the separator
// and from 6 the user presets' names.
inline constexpr int kPresetSeparatorRow = 5;
inline constexpr int kFirstUserPresetRow = 6;

// One menu row: a name, or the separator (whose text is "-").
struct MenuRow {
  QString text;
  bool separator = false;
  bool operator==(const MenuRow&) const = default;
};

// The menus' name order: letter case ignored, then the exact text; the same in every
// locale, so an index saved under one reads back to the same preset under another.
bool PresetNameLess(const QString& a, const QString& b);
QStringList SortedPresetNames(const std::vector<Module1::TPPreset>& presets);

// The rows of the Track Prep page's preset menu and of the Podcasts page's menu (the
// latter begins with "Don't process", so its rows are one further down).
std::vector<MenuRow> TrackPrepPresetMenuRows(const std::vector<Module1::TPPreset>& presets);
std::vector<MenuRow> PodcastTrackPrepMenuRows(const std::vector<Module1::TPPreset>& presets);
inline const QString kDontProcessRow = QStringLiteral("Don't process");

// The row of TrackPrepPresetMenu that a saved "Menu=" index selects: a built-in or user
// preset row; any other index (the separator included) selects none (-1).
int PresetRowOfSavedIndex(int index, qsizetype presetCount);

// The first user preset whose name equals `name`, letter case ignored; none when no name
// matches.
const Module1::TPPreset* FindPreset(const std::vector<Module1::TPPreset>& presets,
                                    const QString& name);

// What choosing row `row` of TrackPrepPresetMenu, named `name`, sets, from the sliders and
// the page's settings as they stand: a built-in's name sets its four sliders; a built-in's
// row (or none) clears the length limit and sets the built-ins' fade; a user preset's row
// sets that preset's seven settings, numbers truncated toward zero. A later row that is
// no preset's changes nothing more.
struct PresetSettings {
  ProcessOverlaps::SliderValues sliders;
  bool MaxTrimBox = false;
  QString MaxLengthField;
  bool userPreset = false;  // the row is a user preset's
};
PresetSettings PresetRowSettings(const std::vector<Module1::TPPreset>& presets, int row,
                                 const QString& name, const ProcessOverlaps::SliderValues& sliders,
                                 const ProcessOverlaps::PageSettings& page);

// The file in the Preferences data folder of the instance.
QString PresetsFilePath();

// The bytes of the file: "Menu=" and the index, LF, one record per preset (eight fields,
// TAB after the first seven, CR after the eighth), LF.
QByteArray PresetsFileBytes(const std::vector<Module1::TPPreset>& presets, int menuIndex);

// What a file's bytes hold: the "Menu=" index as saved and the presets in file order.
struct PresetsFileContent {
  int menuIndex = -1;
  std::vector<Module1::TPPreset> presets;
};
// Reads the first line as the "Menu=" line whatever it holds, then one preset per
// non-empty line (lines end with CR, LF or CR LF); short lines and bad numbers read as the
// fields that are there, numbers as their leading part truncated toward zero.
PresetsFileContent ParsePresetsFile(QByteArrayView bytes);

// The store "presets": reads the file into Module1::TrackPrepPresets and the saved row
// into Page().TrackPrepPresetMenu (a missing file gives no presets and no row); a file
// that is there but cannot be read fails, leaving both as they were.
store::StoreResult ReadTrackPrepPresets();
// Writes the file anew from Module1::TrackPrepPresets and Page().TrackPrepPresetMenu;
// on failure the file and the list stay as they were.
store::StoreResult SaveTrackPrepPresets();

inline const QString kPresetsStore = QStringLiteral("presets");
// Registers the store "presets" with the store list; a save point never writes over a
// file that could not be read this run.
void RegisterPresetsStore();

// The list back to empty (tests).
void ResetPresets();

}  // namespace trackprep
