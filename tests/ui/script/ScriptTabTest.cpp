#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QPalette>
#include <QTest>
#include <QTextDocument>
#include <functional>
#include <map>
#include <memory>

#include "ScriptTabFixture.h"
#include "support/QtPrinters.h"

// The script tab's controls: kinds, nesting, first state, anchors and pictures.
namespace {

template <class T>
bool is(QWidget* w) {
  return qobject_cast<T*>(w) != nullptr;
}

bool isBevel(QWidget* w, ui::BevelButton::Kind kind) {
  auto* b = qobject_cast<ui::BevelButton*>(w);
  return b && b->kind() == kind;
}

struct Control {
  const char* name;
  QWidget* member;
  const char* container;
  std::function<bool(QWidget*)> kind;
};

// Every control of the tab in creation order, with the container it lies in.
std::vector<Control> allControls(const ScriptTab& s) {
  const auto label = is<QLabel>;
  const auto push = [](QWidget* w) { return isBevel(w, ui::BevelButton::Push); };
  const auto toggle = [](QWidget* w) { return isBevel(w, ui::BevelButton::Toggle); };
  const auto popup = is<ui::PopupMenu>;
  const auto combo = is<ui::ComboBox>;
  const auto field = is<ui::TextField>;
  const auto check = is<QCheckBox>;
  const auto group = is<QGroupBox>;
  const char* tab = "TabPanel1Page2";
  const char* strip = "ProgScriptRectangle";
  const char* editor = "BuildGroupBox";
  const char* attributes = "AttributesGroupBox";
  const char* actions = "ActionsGroupBox";
  const auto& h = s.ProgramScriptLabel;
  return {
      {"ProgScriptRectangle", s.ProgScriptRectangle, tab,
       [](QWidget* w) {
         auto* r = qobject_cast<ui::Shape*>(w);
         return r && r->kind() == ui::Shape::Rectangle;
       }},
      {"ProgramScriptLabel(1)", h[1], strip, label},
      {"ProgramScriptLabel(2)", h[2], strip, label},
      {"ProgramScriptLabel(4)", h[4], strip, label},
      {"ProgramScriptLabel(3)", h[3], strip, label},
      {"ProgramScriptLabel(5)", h[5], strip, label},
      {"ProgramScriptLabel(6)", h[6], strip, label},
      {"ProgramScriptLabel(8)", h[8], strip, label},
      {"ProgramScriptLabel(9)", h[9], strip, label},
      {"ProgramScriptLabel(0)", h[0], strip, label},
      {"ProgramScriptLabel(7)", h[7], strip, label},
      {"RemoveScriptLineButton", s.RemoveScriptLineButton, tab, push},
      {"AddScriptLineButton", s.AddScriptLineButton, tab, push},
      {"ScriptListBox", s.ScriptListBox, tab, is<ListBoxScript>},
      {"BuildGroupBox", s.BuildGroupBox, tab, group},
      {"StaticText15", s.StaticText15, editor, label},
      {"CommandMenu", s.CommandMenu, editor, popup},
      {"CommandTip", s.CommandTip, editor, label},
      {"SpotSetMenu", s.SpotSetMenu, "CommandTip", popup},
      {"spotSetStaticText", s.spotSetStaticText, "CommandTip", label},
      {"MinimumStatic", s.MinimumStatic, editor, label},
      {"MinimumField", s.MinimumField, editor, field},
      {"MaximumStatic", s.MaximumStatic, editor, label},
      {"MaximumField", s.MaximumField, editor, field},
      {"MinimumNoneBtn", s.MinimumNoneBtn, editor, push},
      {"MaximumNoneBtn", s.MaximumNoneBtn, editor, push},
      {"MinimumTOTHBtn", s.MinimumTOTHBtn, editor, push},
      {"InterruptNoneBtn", s.InterruptNoneBtn, editor, push},
      {"InterruptField", s.InterruptField, editor, field},
      {"InterruptStatic", s.InterruptStatic, editor, label},
      {"Label1", s.Label1, editor, label},
      {"PlaylistStatic", s.PlaylistStatic, editor, label},
      {"StaticText14", s.StaticText14, editor, label},
      {"StaticText17", s.StaticText17, editor, label},
      {"FallbackStepsMenu", s.FallbackStepsMenu, editor, popup},
      {"FallbackplaylistMenu", s.FallbackplaylistMenu, editor, combo},
      {"PlaylistMenu", s.PlaylistMenu, editor, combo},
      {"AttributesGroupBox", s.AttributesGroupBox, editor, group},
      {"HourAvoidanceCheckbox", s.HourAvoidanceCheckbox, attributes, check},
      {"ArtistCheckbox", s.ArtistCheckbox, attributes, check},
      {"UniqueCheckbox", s.UniqueCheckbox, attributes, check},
      {"RandomCheckbox", s.RandomCheckbox, attributes, check},
      {"FailoverCheckbox", s.FailoverCheckbox, attributes, check},
      {"DependentCheckbox", s.DependentCheckbox, attributes, check},
      {"ContingentCheckbox", s.ContingentCheckbox, attributes, check},
      {"noLoopCheckbox", s.noLoopCheckbox, attributes, check},
      {"ActionsGroupBox", s.ActionsGroupBox, editor, group},
      {"IDCheckbox", s.IDCheckbox, actions, check},
      {"AppleScriptMenu", s.AppleScriptMenu, actions, popup},
      {"StaticText18", s.StaticText18, actions, label},
      {"LineInLabel", s.LineInLabel, actions, label},
      {"LineInOffButton", s.LineInOffButton, actions, toggle},
      {"LineInOnButton", s.LineInOnButton, actions, toggle},
      {"StudioTimerLabel", s.StudioTimerLabel, actions, label},
      {"StudioTimerMenu", s.StudioTimerMenu, actions, popup},
      {"StudioTimerField", s.StudioTimerField, actions, field},
      {"StreamMenu", s.StreamMenu, actions, popup},
      {"Label8", s.Label8, actions, label},
  };
}

QStringList rows(const QComboBox* box) {
  QStringList out;
  for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
  return out;
}

// A tooltip as the user reads it.
QString shownTip(const QWidget* w) {
  QTextDocument doc;
  doc.setHtml(w->toolTip());
  return doc.toPlainText();
}

TEST_F(ScriptTabFixture, everyControlIsFoundByNameWithItsKindInItsContainer) {
  const auto controls = allControls(*script);
  EXPECT_EQ(controls.size(), 58u);
  QWidget* previous = nullptr;
  for (const Control& c : controls) {
    SCOPED_TRACE(c.name);
    QWidget* w = control(c.name);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w, c.member);
    EXPECT_TRUE(c.kind(w));
    EXPECT_EQ(w->parentWidget()->objectName(), QString::fromUtf8(c.container));
    // Creation order within a container: a later control lies above an earlier one.
    if (previous && previous->parentWidget() == w->parentWidget()) {
      const auto siblings = w->parentWidget()->children();
      EXPECT_LT(siblings.indexOf(previous), siblings.indexOf(w));
    }
    previous = w;
  }
}

TEST_F(ScriptTabFixture, controlsLandOnTheirDesignPixels) {
  // The tab page's origin is wherever Qt puts it under the tab bar; the controls, also those
  // nested in group boxes and the heading strip, stand at their window coordinates.
  const std::map<QString, QRect> bounds = {
      {"ProgScriptRectangle", {198, 65, 833, 35}},   {"ProgramScriptLabel(7)", {206, 69, 15, 29}},
      {"ProgramScriptLabel(9)", {915, 69, 100, 29}}, {"ScriptListBox", {198, 99, 833, 290}},
      {"AddScriptLineButton", {198, 386, 23, 23}},   {"BuildGroupBox", {198, 413, 833, 205}},
      {"SpotSetMenu", {680, 427, 42, 20}},           {"MinimumField", {483, 462, 50, 20}},
      {"AttributesGroupBox", {551, 495, 280, 126}},  {"noLoopCheckbox", {718, 588, 100, 20}},
      {"ActionsGroupBox", {851, 412, 183, 209}},     {"StudioTimerField", {970, 585, 50, 20}},
  };
  for (const auto& [name, rect] : bounds) {
    SCOPED_TRACE(name.toStdString());
    QWidget* w = control(name.toUtf8().constData());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(ui::windowRect(w), rect);
  }
}

TEST_F(ScriptTabFixture, rightAfterCreationNothingOfTheLineEditorCanBeUsed) {
  const ScriptTab& s = *script;
  // The list is enabled and empty; headings, both line buttons and the editor are not.
  EXPECT_TRUE(s.ScriptListBox->isEnabled());
  EXPECT_EQ(s.ScriptListBox->listCount(), 0);
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(s.ProgramScriptLabel[i], nullptr);
    EXPECT_FALSE(s.ProgramScriptLabel[i]->isEnabled());
  }
  EXPECT_FALSE(s.AddScriptLineButton->isEnabled());
  EXPECT_FALSE(s.RemoveScriptLineButton->isEnabled());
  EXPECT_FALSE(s.BuildGroupBox->isEnabled());
  for (const Control& c : allControls(s)) {
    SCOPED_TRACE(c.name);
    if (s.BuildGroupBox->isAncestorOf(c.member)) {
      EXPECT_FALSE(c.member->isEnabled());
    }
    // Only the spot-count pair starts hidden.
    const bool spotPair = c.member == s.SpotSetMenu || c.member == s.spotSetStaticText;
    EXPECT_EQ(c.member->isVisibleTo(pages[1]), !spotPair);
  }

  EXPECT_TRUE(s.CommandTip->text().isEmpty());
  EXPECT_EQ(s.CommandMenu->currentText(), "pick");
  EXPECT_EQ(rows(s.CommandMenu),
            QStringList({"pick", "fill", "load", "play", "time", "date", "date=", "date-1",
                         "date-2", "date+1", "date+2", "month", "twin", "intro", "outro", "combo",
                         "upnext", "podcast", "spot"}));
  EXPECT_EQ(s.SpotSetMenu->currentText(), "1");
  EXPECT_EQ(rows(s.SpotSetMenu), QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9"}));
  EXPECT_EQ(s.StudioTimerMenu->currentText(), "Off");
  EXPECT_EQ(rows(s.StudioTimerMenu), QStringList({"Off", "Time", "Length"}));
  EXPECT_EQ(rows(s.FallbackStepsMenu),
            QStringList({"None", "a off", "a then h off", "a, h, then u off"}));
  for (const ui::PopupMenu* none : {s.FallbackStepsMenu, s.AppleScriptMenu, s.StreamMenu}) {
    SCOPED_TRACE(none->objectName().toStdString());
    EXPECT_EQ(none->listIndex(), -1);
    EXPECT_TRUE(none->currentText().isEmpty());
  }
  for (const ui::ComboBox* box : {s.PlaylistMenu, s.FallbackplaylistMenu}) {
    EXPECT_TRUE(box->isEditable());
    EXPECT_EQ(box->count(), 0);
    EXPECT_TRUE(box->currentText().isEmpty());
  }
  EXPECT_EQ(s.PlaylistStatic->text(), "Playlist:");
  EXPECT_EQ(s.LineInLabel->text(), QString::fromUtf8("\u21E1=Line In:"));
  EXPECT_EQ(s.ArtistCheckbox->text(), "a=All separations");
  EXPECT_EQ(s.ProgramScriptLabel[5]->text(), "Playlist/Program\nDJ Voice/Category");
  EXPECT_EQ(s.ProgramScriptLabel[7]->text(), "\n#");

  for (QCheckBox* box : {s.HourAvoidanceCheckbox, s.ArtistCheckbox, s.UniqueCheckbox,
                         s.RandomCheckbox, s.FailoverCheckbox, s.DependentCheckbox,
                         s.ContingentCheckbox, s.noLoopCheckbox, s.IDCheckbox})
    EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
  EXPECT_FALSE(s.LineInOffButton->value());
  EXPECT_FALSE(s.LineInOnButton->value());
}

TEST_F(ScriptTabFixture, timeFieldsTakeSixCharactersUnderTheirPlaceholder) {
  // As when a single script row is selected.
  script->BuildGroupBox->setEnabled(true);
  for (ui::TextField* f : {script->InterruptField, script->MinimumField, script->MaximumField,
                           script->StudioTimerField}) {
    SCOPED_TRACE(f->objectName().toStdString());
    EXPECT_TRUE(f->text().isEmpty());
    EXPECT_EQ(f->placeholderText(), "mm:ss");
    EXPECT_TRUE(f->hasFrame());
    QTest::keyClicks(f, "495:001");
    EXPECT_EQ(f->text(), "495:00");
  }
}

TEST_F(ScriptTabFixture, onlyTheAttributeAndStationIdBoxesHaveTooltips) {
  const std::map<QString, QString> tips = {
      {"HourAvoidanceCheckbox",
       "Avoid scheduling tracks if they played the same hour of any day in the last week"},
      {"ArtistCheckbox",
       "Applies artist/composer, album, and title separation. Amounts determined on the "
       "Program Properties & Times pane."},
      {"UniqueCheckbox", "Avoid programming same track twice in this segment or in queue"},
      {"RandomCheckbox", "Shuffle. Mutually exclusive of n=No loop"},
      {"FailoverCheckbox",
       "Only execute this script line if the previous script line failed. Mutually exclusive "
       "of d=Dependent"},
      {"DependentCheckbox",
       "Only execute this script line if the previous script line succeeded. Mutually "
       "exclusive of f=Failover"},
      {"ContingentCheckbox", "Only include this script line if the next script line succeeds."},
      {"noLoopCheckbox",
       "Prevents command from looping back to the first track in the playlist. Mutually "
       "exclusive of r=Random"},
      {"IDCheckbox", "Press the Station ID reminder button when this track plays"},
  };
  for (const Control& c : allControls(*script)) {
    SCOPED_TRACE(c.name);
    const auto tip = tips.find(QString::fromUtf8(c.name));
    if (tip == tips.end())
      EXPECT_TRUE(c.member->toolTip().isEmpty());
    else
      EXPECT_EQ(shownTip(c.member), tip->second);
  }
}

TEST_F(ScriptTabFixture, theScriptListShowsNineColumnsWithoutHeadingRow) {
  ListBoxScript* list = script->ScriptListBox;
  EXPECT_EQ(list->columnCount(), 10);
  EXPECT_TRUE(list->isHeaderHidden());
  const int widths[] = {72, 51, 51, 51, 60, 164, 164, 90, 130};
  for (int c = 0; c < 9; ++c) {
    EXPECT_FALSE(list->isColumnHidden(c)) << c;
    EXPECT_EQ(list->columnWidth(c), widths[c]) << c;
  }
  // The hidden list column never shows.
  EXPECT_TRUE(list->isColumnHidden(9));
  EXPECT_EQ(list->rowHeight(), 18);
  EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);
  EXPECT_EQ(list->dragDropMode(), QAbstractItemView::InternalMove);
  EXPECT_EQ(list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(list->header()->sectionResizeMode(0), QHeaderView::Fixed);
}

// The list's drop, as a drag of its own rows delivers it (a drop event reaches a widget only
// while a real drag runs).
class DropProbe : public ListBoxScript {
 public:
  explicit DropProbe(QWidget* parent) : ListBoxScript(parent) {}
  using ListBoxScript::dropEvent;
};

TEST(ListBoxScript, aRowDroppedOnAnotherLandsBesideItNeverInsideIt) {
  QWidget window;
  auto* list = new DropProbe(&window);
  list->setColumnCount(4);
  list->setGeometry(0, 0, 400, 200);
  window.show();
  for (const char* command : {"pick", "fill", "play"}) list->addRow({command, "", "", "00:30"});
  QApplication::processEvents();
  // The first row dragged onto the second row, below and above its middle: it goes in after
  // and before that row as a row of its own.
  QModelIndexList dragged;
  for (int c = 0; c < list->columnCount(); ++c) dragged << list->model()->index(0, c);
  std::unique_ptr<QMimeData> data(list->model()->mimeData(dragged));
  const QRect second = list->visualRect(list->model()->index(1, 1));
  for (const QPoint at : {second.center() + QPoint(0, 2), second.center() - QPoint(0, 2)}) {
    QDropEvent drop(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    list->dropEvent(&drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(drop.dropAction(), Qt::MoveAction);
  }
  ASSERT_EQ(list->listCount(), 5);
  const QStringList expected = {"pick", "pick", "fill", "pick", "play"};
  for (int r = 0; r < list->listCount(); ++r) {
    EXPECT_EQ(list->cell(r, 0), expected[r]) << r;
    EXPECT_EQ(list->cell(r, 3), "00:30") << r;
    EXPECT_FALSE(list->model()->hasChildren(list->model()->index(r, 0))) << r;
  }
}

TEST_F(ScriptTabFixture, growingTheWindowStretchesTheListAndKeepsTheEditorAtTheBottom) {
  // TabPanel1 follows the window's right and bottom edges, so every control moves right with
  // it; the heading strip keeps its place at the top, the list grows taller, and the line
  // buttons and the line editor with all it holds keep their distance to the bottom.
  struct Moved {
    const char* name;
    int dx, dy, dw, dh;
  };
  const Moved table[] = {
      {"ProgScriptRectangle", 300, 0, 0, 0},
      {"ProgramScriptLabel(0)", 300, 0, 0, 0},
      // Anchored right in a strip that does not widen: it stays over the line numbers.
      {"ProgramScriptLabel(7)", 300, 0, 0, 0},
      {"ProgramScriptLabel(9)", 300, 0, 0, 0},
      {"ScriptListBox", 300, 0, 0, 200},
      {"RemoveScriptLineButton", 300, 200, 0, 0},
      {"AddScriptLineButton", 300, 200, 0, 0},
      {"BuildGroupBox", 300, 200, 0, 0},
      {"CommandTip", 300, 200, 0, 0},
      {"SpotSetMenu", 300, 200, 0, 0},
      {"Label1", 300, 200, 0, 0},
      {"PlaylistMenu", 300, 200, 0, 0},
      {"AttributesGroupBox", 300, 200, 0, 0},
      {"noLoopCheckbox", 300, 200, 0, 0},
      // Anchored right and bottom in an editor that does not grow.
      {"ActionsGroupBox", 300, 200, 0, 0},
      {"IDCheckbox", 300, 200, 0, 0},
      {"StudioTimerField", 300, 200, 0, 0},
  };
  std::map<QString, QRect> before;
  const auto controls = allControls(*script);
  for (const Control& c : controls) before[QString::fromUtf8(c.name)] = ui::windowRect(c.member);
  harness.grow(300, 200);
  for (const Moved& m : table) {
    SCOPED_TRACE(m.name);
    EXPECT_EQ(ui::windowRect(control(m.name)),
              movedRect(before[QString::fromUtf8(m.name)], m.dx, m.dy, m.dw, m.dh));
  }
  // The rest moves with its container like the table's members of it.
  for (const Control& c : controls) {
    SCOPED_TRACE(c.name);
    const bool inStrip = c.member == script->ProgScriptRectangle ||
                         script->ProgScriptRectangle->isAncestorOf(c.member);
    const int dy = inStrip || c.member == script->ScriptListBox ? 0 : 200;
    const int dh = c.member == script->ScriptListBox ? 200 : 0;
    EXPECT_EQ(ui::windowRect(c.member),
              movedRect(before[QString::fromUtf8(c.name)], 300, dy, 0, dh));
  }
}

TEST_F(ScriptTabFixture, picturesOfTheTabInLightAndDark) {
  EXPECT_TRUE(harness.grab(QStringLiteral("page-0-programs-script.png")));

  const QPalette light = QApplication::palette();
  QPalette dark;
  dark.setColor(QPalette::Window, QColor(0x2B, 0x2B, 0x2B));
  dark.setColor(QPalette::WindowText, QColor(0xE8, 0xE8, 0xE8));
  dark.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
  dark.setColor(QPalette::AlternateBase, QColor(0x26, 0x26, 0x26));
  dark.setColor(QPalette::Text, QColor(0xE8, 0xE8, 0xE8));
  dark.setColor(QPalette::Button, QColor(0x3A, 0x3A, 0x3A));
  dark.setColor(QPalette::ButtonText, QColor(0xE8, 0xE8, 0xE8));
  dark.setColor(QPalette::PlaceholderText, QColor(0x80, 0x80, 0x80));
  dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x70, 0x70, 0x70));
  dark.setColor(QPalette::Disabled, QPalette::Text, QColor(0x70, 0x70, 0x70));
  dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x70, 0x70, 0x70));
  QApplication::setPalette(dark);
  EXPECT_TRUE(ui::isDarkAppearance());
  // The strip's dark fill, as the housekeeping tick sets it under a dark appearance.
  script->ProgScriptRectangle->setFillColor(QColor(0x222222));
  QApplication::processEvents();
  EXPECT_TRUE(harness.grab(QStringLiteral("page-0-programs-script-dark.png")));
  QApplication::setPalette(light);
}

}  // namespace
