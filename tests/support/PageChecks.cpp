/*
 * Table-driven GoogleTest checks for widget pages: a test lists controls in rows, and the
 * functions compare those rows with the live widgets for kind, parent, order, place, font, text
 * and enabled state. Many rows hold a Ref, which is resolved against the root during the check, so
 * the page has to be built first. Anchor checks span several steps: rectangles are stored by
 * label, the harness grows the page, and the same labels are looked up again. An ASSERT leaves
 * just the function it stands in, so the calling test goes on after it.
 */
#include "support/PageChecks.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStringList>
#include <QTabWidget>
#include <QWidget>

#include "support/PageHarness.h"
#include "ui/controls/AnchorLayout.h"
#include "ui/controls/Controls.h"
#include "ui/controls/Listbox.h"

namespace page_checks {

// A direct pointer wins and needs no root. Otherwise the object name is searched for through all
// levels below the root, and a null root gives null.
const QWidget* Ref::in(const QWidget* root) const {
  if (widget_) return widget_;
  return root ? root->findChild<QWidget*>(QString::fromUtf8(name_)) : nullptr;
}

// Also the key under which placesNow stores a rectangle and expectMovedBy finds it, so two
// controls in one table need different labels.
std::string Ref::label() const {
  if (name_) return name_;
  return widget_ ? widget_->objectName().toStdString() : std::string("(none)");
}

namespace {

// The kind is a template argument so that each instance is a plain function whose address fits
// into a Kind row. A null widget fails the cast and gives false.
template <ui::BevelButton::Kind kind>
bool isBevel(const QWidget* w) {
  const auto* b = qobject_cast<const ui::BevelButton*>(w);
  return b && b->kind() == kind;
}

template <ui::Shape::Kind kind>
bool isShape(const QWidget* w) {
  const auto* shape = qobject_cast<const ui::Shape*>(w);
  return shape && shape->kind() == kind;
}

// A pop-up menu, not the editable combo box.
bool isPopupMenu(const QWidget* w) {
  const auto* menu = qobject_cast<const ui::PopupMenu*>(w);
  return menu && !menu->isEditable();
}

}  // namespace

namespace kinds {
// kindNamed looks through its own list of these constants, so a new kind has to be added there
// too. BevelButton accepts a bevel button whatever its kind(); PushBevel and ToggleBevel also
// demand the matching one.
const Kind Label = kindOf<QLabel>("Label");
const Kind PushButton = kindOf<QPushButton>("PushButton");
const Kind BevelButton = kindOf<ui::BevelButton>("BevelButton");
const Kind PushBevel = {"push BevelButton", &isBevel<ui::BevelButton::Push>};
const Kind ToggleBevel = {"toggle BevelButton", &isBevel<ui::BevelButton::Toggle>};
const Kind CheckBox = kindOf<QCheckBox>("CheckBox");
const Kind RadioButton = kindOf<QRadioButton>("RadioButton");
const Kind PopupMenu = {"PopupMenu", &isPopupMenu};
const Kind ComboBox = kindOf<ui::ComboBox>("ComboBox");
const Kind TextField = kindOf<ui::TextField>("TextField");
const Kind TextArea = kindOf<ui::TextArea>("TextArea");
const Kind Listbox = kindOf<ui::Listbox>("Listbox");
const Kind Slider = kindOf<QSlider>("Slider");
const Kind ProgressBar = kindOf<QProgressBar>("ProgressBar");
const Kind ProgressWheel = kindOf<ui::ProgressWheel>("ProgressWheel");
const Kind Canvas = kindOf<ui::Canvas>("Canvas");
const Kind TabPanel = kindOf<QTabWidget>("TabPanel");
const Kind GroupBox = kindOf<QGroupBox>("GroupBox");
const Kind Separator = {"Separator", &isShape<ui::Shape::Separator>};
const Kind Rectangle = {"Rectangle", &isShape<ui::Shape::Rectangle>};
}  // namespace kinds

Kind kindNamed(const std::string& name) {
  for (const Kind& k :
       {kinds::Label,       kinds::PushButton,  kinds::BevelButton,   kinds::PushBevel,
        kinds::ToggleBevel, kinds::CheckBox,    kinds::RadioButton,   kinds::PopupMenu,
        kinds::ComboBox,    kinds::TextField,   kinds::TextArea,      kinds::Listbox,
        kinds::Slider,      kinds::ProgressBar, kinds::ProgressWheel, kinds::Canvas,
        kinds::TabPanel,    kinds::GroupBox,    kinds::Separator,     kinds::Rectangle})
    if (name == k.name) return k;
  // An unknown name fails the test here, and the returned kind rejects all widgets, so the caller
  // still gets something it can call.
  ADD_FAILURE() << "no kind " << name;
  return {"unknown", [](const QWidget*) { return false; }};
}

void expectControls(const QWidget* root, const std::vector<Control>& controls, Others others) {
  for (const Control& c : controls) {
    SCOPED_TRACE(c.name);
    const auto found = root->findChildren<QWidget*>(QString::fromUtf8(c.name));
    // The search covers all levels, so a name used twice under the root fails just as a missing
    // one does. Stopping here keeps front() off an empty list, and also skips the remaining rows
    // and the order check.
    ASSERT_EQ(found.size(), 1);
    const QWidget* w = found.front();
    EXPECT_EQ(w, c.member);
    EXPECT_TRUE(c.kind.is(w)) << c.kind.name;
    EXPECT_EQ(w->parentWidget(), c.container);
  }
  expectCreationOrder(controls, others);
}

void expectControls(const QWidget* root, const QWidget* container, std::vector<Control> controls,
                    Others others) {
  // The table is taken by value, so filling in the default container leaves the caller's rows
  // alone. Rows that name their own container keep it.
  for (Control& c : controls)
    if (!c.container) c.container = container;
  expectControls(root, controls, others);
}

// Relies on children() listing widgets in the order they were added to their parent. raise() and
// lower() change that order, so the check belongs before any such call.
void expectCreationOrder(const std::vector<Control>& controls, Others others) {
  // Keeps the containers in table order; the map is sorted by pointer, which would make the order
  // of failures vary between runs.
  std::vector<const QWidget*> containers;
  std::map<const QWidget*, QStringList> expected;
  for (const Control& c : controls) {
    // Has to come before the next line, where operator[] creates the entry.
    if (!expected.count(c.container)) containers.push_back(c.container);
    expected[c.container] << QString::fromUtf8(c.name);
  }
  for (const QWidget* container : containers) {
    ASSERT_NE(container, nullptr);
    SCOPED_TRACE(container->objectName().toStdString());
    const QStringList& names = expected[container];
    QStringList made;
    // With Others::None an unlisted child widget counts too, even an unnamed one. For names a, b
    // and children a, x, b, that gives a, x, b and fails; otherwise x is dropped and the lists
    // match.
    for (const QObject* child : container->children())
      if (child->isWidgetType() && (others == Others::None || names.contains(child->objectName())))
        made << child->objectName();
    EXPECT_EQ(made, names);
  }
}

void expectAtDesignRect(const QWidget* w, const Widened& widened, Growth growth,
                        const QRect& design) {
  ASSERT_NE(w, nullptr);
  const std::string name = w->objectName().toStdString();
  SCOPED_TRACE(name);
  const QRect designed = ui::designRect(w);
  EXPECT_FALSE(designed.isNull());
  // A null `design` means the caller gave no rectangle of its own, so just the widget's recorded
  // one is used.
  if (!design.isNull()) {
    EXPECT_EQ(designed, design);
  }
  const QRect now = ui::windowRect(w);
  const auto edge = widened.find(name);
  // Controls not listed in `widened` must match exactly. Growth::May also holds a listed control
  // to its exact rectangle when its width has not changed; without it, a listed control must be
  // wider.
  if (edge == widened.end() || (growth == Growth::May && now.width() == designed.width())) {
    EXPECT_EQ(now, designed);
    return;
  }
  EXPECT_GT(now.width(), designed.width());
  EXPECT_EQ(now.top(), designed.top());
  EXPECT_EQ(now.height(), designed.height());
  // The edge named is the one that stays put. For Edge::Right, a design of left 100 and width 80
  // has its right at 179; at width 90 the control must start at 90.
  if (edge->second == Edge::Left) {
    EXPECT_EQ(now.left(), designed.left());
  } else {
    EXPECT_EQ(now.right(), designed.right());
  }
}

void expectAtDesignRects(const QWidget* root, const std::vector<Ref>& controls,
                         const Widened& widened, Growth growth) {
  std::set<std::string> listed;
  for (const Ref& c : controls) {
    const QWidget* w = c.in(root);
    EXPECT_NE(w, nullptr) << c.label();
    if (!w) continue;
    expectAtDesignRect(w, widened, growth);
    listed.insert(w->objectName().toStdString());
  }
  // A misspelt name in `widened` would otherwise excuse nothing and go unnoticed.
  for (const auto& [name, edge] : widened)
    EXPECT_TRUE(listed.count(name)) << name << ": a widened control missing from the table";
}

std::map<std::string, QRect> placesNow(const QWidget* root, const std::vector<Ref>& controls) {
  std::map<std::string, QRect> places;
  for (const Ref& c : controls) {
    const QWidget* w = c.in(root);
    EXPECT_NE(w, nullptr) << c.label();
    // A missing control still gets an entry, a null rectangle, after its failure is recorded.
    places[c.label()] = w ? ui::windowRect(w) : QRect();
  }
  return places;
}

std::vector<Ref> controlsOf(const std::vector<Move>& moves) {
  std::vector<Ref> controls;
  for (const Move& m : moves) controls.push_back(m.control);
  return controls;
}

std::map<std::string, QRect> placesNow(const QWidget* root, const std::vector<Move>& moves) {
  return placesNow(root, controlsOf(moves));
}

void expectMovedBy(const QWidget* root, const std::vector<Move>& moves,
                   const std::map<std::string, QRect>& before) {
  for (const Move& m : moves) {
    const std::string name = m.control.label();
    const QWidget* w = m.control.in(root);
    const auto from = before.find(name);
    EXPECT_TRUE(w && from != before.end()) << name;
    // The failure above does not stop the loop, so this guards the use of `from` and `w` below.
    if (!w || from == before.end()) continue;
    EXPECT_EQ(ui::windowRect(w), movedRect(from->second, m.dx, m.dy, m.dw, m.dh)) << name;
  }
}

void expectAnchors(PageHarness& harness, const std::vector<Move>& moves) {
  // Must be taken before the growth, which is not undone here. The offsets in the rows have to be
  // worked out for exactly these amounts.
  const auto before = placesNow(harness.root(), moves);
  harness.grow(300, 200);
  expectMovedBy(harness.root(), moves, before);
}

void expectFonts(const QWidget* root, const std::vector<Font>& fonts) {
  for (const Font& f : fonts) {
    SCOPED_TRACE(f.control.label());
    const QWidget* w = f.control.in(root);
    ASSERT_NE(w, nullptr);
    // pixelSize() is -1 for a font sized in points, so the fonts checked must be set in pixels.
    EXPECT_EQ(w->font().pixelSize(), f.pixels);
    // A row without a value for bold leaves the weight unchecked.
    if (f.bold) {
      EXPECT_EQ(w->font().bold(), *f.bold);
    }
  }
}

QString textOf(const QWidget* w) {
  if (const auto* l = qobject_cast<const QLabel*>(w)) return l->text();
  if (const auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
  if (const auto* f = qobject_cast<const QLineEdit*>(w)) return f->text();
  if (const auto* g = qobject_cast<const QGroupBox*>(w)) return g->title();
  // A visible marker rather than an empty string, so a null or unsupported widget cannot pass for
  // one whose text is empty.
  return QStringLiteral("<no text>");
}

void expectTexts(const QWidget* root, const std::vector<Text>& texts) {
  for (const Text& t : texts) {
    const QWidget* w = t.control.in(root);
    EXPECT_NE(w, nullptr) << t.control.label();
    if (w) {
      EXPECT_EQ(textOf(w), t.text) << t.control.label();
    }
  }
}

void expectEnabled(const QWidget* root, const std::vector<Enabled>& rows) {
  for (const Enabled& r : rows) {
    const QWidget* w = r.control.in(root);
    EXPECT_NE(w, nullptr) << r.control.label();
    if (w) {
      // isEnabled() is also false when a parent is disabled, so the result depends on the
      // containers too.
      EXPECT_EQ(w->isEnabled(), r.enabled) << r.control.label();
    }
  }
}

void expectEnabledUnlessListed(const QWidget* root, const std::vector<Ref>& controls,
                               const std::set<std::string>& disabled) {
  std::vector<Enabled> rows;
  // Matches by label: controls a, b, c with `disabled` holding b become rows true, false, true.
  for (const Ref& c : controls) rows.push_back({c, !disabled.count(c.label())});
  expectEnabled(root, rows);
}

void expectFirstStates(const QWidget* container, const QStringList& names,
                       const std::vector<FirstState>& rows) {
  QStringList rowNames;
  for (const FirstState& r : rows) rowNames << QString::fromUtf8(r.name);
  // Ties the table to `names` in content and order, so a control added to one and not the other
  // fails.
  EXPECT_EQ(rowNames, names);
  for (const FirstState& r : rows) {
    SCOPED_TRACE(r.name);
    const QWidget* w =
        container->findChild<QWidget*>(QString::fromUtf8(r.name), Qt::FindDirectChildrenOnly);
    ASSERT_NE(w, nullptr);
    // isVisibleTo() asks whether the widget would show if the container did, so the page need not
    // be on screen.
    EXPECT_TRUE(w->isVisibleTo(container));
    EXPECT_EQ(w->isEnabled(), r.enabled);
    EXPECT_EQ(w->font().pixelSize(), r.pixels);
    EXPECT_FALSE(w->font().bold());
    if (const auto* l = qobject_cast<const QLabel*>(w)) {
      EXPECT_EQ(l->alignment() & Qt::AlignHorizontal_Mask, r.alignment);
    } else {
      EXPECT_EQ(r.alignment, kNoAlignment) << "only labels are given an alignment";
    }
  }
}

// Qt's focus chain is a ring, so the walk starts at `first`, which must not be null, and ends on
// coming back to it. Widgets elsewhere are passed through but not listed. With a, b, c in the
// container and b taking focus by click alone, the result is a, c.
QStringList tabChain(const QWidget* container, QWidget* first) {
  QStringList names;
  QWidget* w = first;
  do {
    if (w->parentWidget() == container && (w->focusPolicy() & Qt::TabFocus))
      names << w->objectName();
    w = w->nextInFocusChain();
  } while (w && w != first);
  return names;
}

void expectCaptionsAtLeadingEdge(const QWidget* root, const std::vector<Ref>& buttons) {
  for (const Ref& r : buttons) {
    SCOPED_TRACE(r.label());
    const auto* b = qobject_cast<const ui::BevelButton*>(r.in(root));
    // Covers both a control that was not found and one that is not a bevel button, since the cast
    // gives null for each.
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->captionAtLeadingEdge());
  }
}

}  // namespace page_checks
