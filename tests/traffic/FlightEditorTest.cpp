/*
 * Checks how GetCurrentFlightTimes turns a row of the flights list into the contents of the
 * editor. A recording view takes the editor's place: it notes each call as a short text and keeps
 * the last values shown, so a test can compare the whole sequence at once. In the cases here the
 * updates run between "changing" and "settled", whether a flight is shown or the editor is
 * disabled.
 */
#include "traffic/FlightEditor.h"
#include "traffic/FlightStore.h"
#include "traffic/TrafficStation.h"

namespace {

class RecordingEditor : public TrafficModule::FlightEditorView {
 public:
  QStringList calls;
  TrafficModule::FlightEditorValues shown;

  void SetTrafficInterfaceIsChanging(bool changing) override {
    calls << (changing ? "changing" : "settled");
  }
  void DisableTrafficDetail(bool several) override {
    calls << (several ? "disable several" : "disable none");
  }
  void EnableTrafficDetail() override { calls << "enable"; }
  void ShowFlight(const TrafficModule::FlightEditorValues& values) override {
    calls << "show " + values.AccountName;
    shown = values;
  }
};

class FlightEditor : public TrafficStation {
 protected:
  void SetUp() override {
    TrafficStation::SetUp();
    TrafficModule::SetFlightEditorView(&editor);
  }
  RecordingEditor editor;
};

TEST_F(FlightEditor, showsTheFlightOfTheRowFoundByItsSerial) {
  auto first = addFlight("1.001", at(2025, 3, 3, 6, 30), at(2025, 4, 1), {"112", "312"}, 4);
  first->starttimeIndex = 13;
  first->AudioFile = "/spots/Salt & Pepper.mp3";
  first->FlightInfo = "two\rlines";
  auto second = addFlight("1.002", 0, 0, {});
  second->AccountName = "Bravo";
  second->Start.reset();
  second->Stop.reset();
  second->AudioFile.clear();
  second->starttimeIndex = 7;
  // The rows stand in another order than the store.
  list.AddRow(TrafficModule::FlightRowCells(*second));
  list.AddRow(TrafficModule::FlightRowCells(*first));
  list.selected = 1;

  // Row 1 holds the first flight of the store and row 0 the second, so a lookup by position would
  // show Bravo here.
  TrafficModule::GetCurrentFlightTimes(1);
  EXPECT_EQ(editor.calls, QStringList({"changing", "enable", "show Acme", "settled"}));
  EXPECT_EQ(editor.shown.category, 4);
  EXPECT_EQ(editor.shown.FlightInfo, QStringLiteral("two\rlines"));
  EXPECT_EQ(editor.shown.StartCaption, QStringLiteral("Monday, March 3, 2025"));
  EXPECT_EQ(editor.shown.starttimeIndex, 13);
  EXPECT_EQ(editor.shown.StopCaption, QStringLiteral("Tuesday, April 1, 2025"));
  EXPECT_EQ(editor.shown.FlightTimes, QStringList({"112", "312"}));
  // The ampersand is doubled because Qt captions take a single one as the mark of a shortcut
  // letter and would not draw it.
  EXPECT_EQ(editor.shown.AudioFileText, QStringLiteral("/spots/Salt && Pepper.mp3"));

  TrafficModule::GetCurrentFlightTimes(0);
  EXPECT_EQ(editor.shown.StartCaption, QStringLiteral("None"));
  // The half-hour index is passed on even when there is no start date to go with it.
  EXPECT_EQ(editor.shown.starttimeIndex, 7);
  EXPECT_EQ(editor.shown.AudioFileText, QString());
}

TEST_F(FlightEditor, clearsTheEditorWithoutOneKnownFlight) {
  addFlight("1.001", 0, 1, {});
  list.AddRow({"Gone", "", "", "", "0-Default", "None", "9.999"});
  list.AddRow(TrafficModule::FlightRowCells(*TrafficModule::Flight[0]));
  struct Case {
    int row, selected;
    const char* call;
  };
  // The cases are no row at all, a known flight while two rows are selected, and a row whose
  // serial 9.999 is not in the store. The second shows that the number of selected rows counts
  // even when the row itself is good.
  for (const Case& c :
       {Case{-1, 0, "disable none"}, Case{1, 2, "disable several"}, Case{0, 1, "disable none"}}) {
    editor.calls.clear();
    list.selected = c.selected;
    TrafficModule::GetCurrentFlightTimes(c.row);
    EXPECT_EQ(editor.calls, QStringList({"changing", c.call, "settled"})) << c.row;
  }
}

}  // namespace
