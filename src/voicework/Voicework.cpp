/*
 * Defines the state that the voicework code shares: the database, the selected track's values, the
 * preview players and the search results on their way to the list. Initialize makes the search
 * object once and fills the label tables; an import opens the database later. ResetState puts
 * every variable back to its starting value, SearchMod's included, and is registered with the
 * store during static initialization, which is how a reset reaches it.
 */
#include "voicework/Voicework.h"

#include <SQLiteCpp/Database.h>

#include "platform/FileLabels.h"
#include "platform/Player.h"
#include "store/StateReset.h"
#include "voicework/MixPreview.h"
#include "voicework/Plibsearch.h"
#include "voicework/VoiceFiles.h"

namespace Voicework {

std::unique_ptr<SQLite::Database> db;
int state = 4;
std::unique_ptr<Plibsearch> PlibsearchA;
bool dontRefreshPlaylistMenu = false;

QStringList LabelNames = QStringList(8);
QMap<int, QRgb> FinderColorDictionary;

QString VoiceworkFolder;
bool menusUpdating = false;
int VoiceworkListLastIndex = 0;

QString selectedTrack;
double ramp = 0;
int start = 0;
int stop = 0;
int fade = 0;
double overlap = 0;
int fadein = 0;
QString endnote;
QString Badge;
QString process;

std::unique_ptr<platform::Player> tplayer;
std::unique_ptr<platform::Player> vplayer;
bool introtriggered = false;
bool outroTriggered = false;
int fadeup = 0;
int fadedown = 0;

void SetupFinderColorDictionary() {
  FinderColorDictionary.clear();
  const QRgb colours[] = {0xFFFFFFFF, 0xFFBDBDBD, 0xFF00CC99, 0xFFCDA0DE,
                          0xFF94C7FE, 0xFFF6ED87, 0xFFFF8E85, 0xFFFAC370};
  for (int label = 0; label < 8; ++label) FinderColorDictionary.insert(label, colours[label]);
}

void Initialize() {
  if (!PlibsearchA) PlibsearchA = std::make_unique<Plibsearch>();
  const QStringList names = platform::FileLabels::labelNames();
  // LabelNames keeps exactly eight entries, so label numbers 0 to 7 stay valid indexes: a list of
  // any other size is ignored and the present names stay, empty strings at first.
  if (names.size() == 8) LabelNames = names;
  SetupFinderColorDictionary();
}

void ResetState() {
  // The search is stopped and waited for before its object and the database go, so none runs while
  // the values below are cleared.
  if (PlibsearchA) PlibsearchA->stopAndWait();
  PlibsearchA.reset();
  ForgetVoiceFolderAhead();
  db.reset();
  state = 4;
  dontRefreshPlaylistMenu = false;
  LabelNames = QStringList(8);
  FinderColorDictionary.clear();
  VoiceworkFolder.clear();
  menusUpdating = false;
  VoiceworkListLastIndex = 0;
  selectedTrack.clear();
  ramp = overlap = 0;
  start = stop = fade = fadein = 0;
  endnote.clear();
  Badge.clear();
  process.clear();
  tplayer.reset();
  vplayer.reset();
  tplayerFile.clear();
  introtriggered = outroTriggered = false;
  fadeup = fadedown = 0;
  Rows().clear();
  Preview() = MixPreview();
  SearchMod::ResetState();
}

}  // namespace Voicework

namespace SearchMod {

QList<LibraryCells> LibCell;
std::optional<LibraryCells> LCell;
bool busy = false;
bool clearList = false;
std::uint64_t movedInto = 0;

void ResetState() {
  // An empty offer replaces rows handed over but not yet moved, which LibCell does not hold.
  OfferRows({});
  LibCell.clear();
  LCell.reset();
  busy = false;
  clearList = false;
  movedInto = 0;
}

}  // namespace SearchMod

namespace {

[[maybe_unused]] const bool kStateResetRegistered =
    store::RegisterReset(store::ResetRank::Records, "voicework", &Voicework::ResetState);

}  // namespace
