#pragma once

#include <QRect>
#include <QString>
#include <QStringList>
#include <Qt>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/QtPrinters.h"

class PageHarness;
class QWidget;

// The checks every page test makes of its controls: kinds and creation order, design rects,
// anchors, fonts and first states, each given as a table.
namespace page_checks {

// A control of a table: by object name (found under the root the check is given) or by
// pointer.
class Ref {
 public:
  Ref(const char* name) : name_(name) {}           // NOLINT(google-explicit-constructor)
  Ref(const QWidget* widget) : widget_(widget) {}  // NOLINT(google-explicit-constructor)
  const QWidget* in(const QWidget* root) const;
  // The name failure messages show.
  std::string label() const;

 private:
  const char* name_ = nullptr;
  const QWidget* widget_ = nullptr;
};

// A kind of control, as qobject_cast (and for some, a setting) tells it.
struct Kind {
  const char* name;
  bool (*is)(const QWidget*);
};
template <class T>
bool isA(const QWidget* w) {
  return qobject_cast<const T*>(w) != nullptr;
}
template <class T>
constexpr Kind kindOf(const char* name) {
  return {name, &isA<T>};
}
namespace kinds {
extern const Kind Label, PushButton, BevelButton, PushBevel, ToggleBevel, CheckBox, RadioButton,
    PopupMenu, ComboBox, TextField, TextArea, Listbox, Slider, ProgressBar, ProgressWheel, Canvas,
    TabPanel, GroupBox, Separator, Rectangle;
}  // namespace kinds
// The kind of that name ("PopupMenu"); a test fails on an unknown name.
Kind kindNamed(const std::string& name);

// One control of a page: its name, the page member holding it, its kind and the container
// it lies in.
struct Control {
  const char* name;
  const QWidget* member;
  Kind kind;
  const QWidget* container = nullptr;  // none: the one the check is given
};
// Whether a container holds widgets the table does not name.
enum class Others { Allowed, None };

// Each control is the one widget of its name under root, is its member, of its kind and a
// child of its container; the controls of each container were made in the table's order
// (a later one lies above; it is also the keyboard's order). With Others::None each
// container's widgets are exactly the table's.
void expectControls(const QWidget* root, const std::vector<Control>& controls,
                    Others others = Others::Allowed);
// The same for controls that all lie in `container`.
void expectControls(const QWidget* root, const QWidget* container, std::vector<Control> controls,
                    Others others = Others::Allowed);
// The same order check alone.
void expectCreationOrder(const std::vector<Control>& controls, Others others = Others::Allowed);

// The edge a control keeps when a caption wider than its box widens it.
enum class Edge { Left, Right };
using Widened = std::map<std::string, Edge>;
// Whether a control listed as widened must be wider than designed, or may also fit exactly.
enum class Growth { Must, May };

// At the design size a control stands on its design rect (and that is `design` unless
// null); one listed in `widened` keeps the given edge, its top and its height, and is wider.
void expectAtDesignRect(const QWidget* w, const Widened& widened, Growth growth = Growth::Must,
                        const QRect& design = QRect());
// The same for each of `controls` (by name under root); every widened name is one of them.
void expectAtDesignRects(const QWidget* root, const std::vector<Ref>& controls,
                         const Widened& widened, Growth growth = Growth::Must);

// How a control moves (dx, dy) and stretches (dw, dh) when the window grows.
struct Move {
  Ref control;
  int dx, dy, dw, dh;
};
// Where each control stands now, by label.
std::map<std::string, QRect> placesNow(const QWidget* root, const std::vector<Ref>& controls);
std::map<std::string, QRect> placesNow(const QWidget* root, const std::vector<Move>& moves);
// Each control moved and stretched from where it stood by its row's amounts.
void expectMovedBy(const QWidget* root, const std::vector<Move>& moves,
                   const std::map<std::string, QRect>& before);
// Notes where each control stands, grows the harness by 300 x 200 and expects each moved.
void expectAnchors(PageHarness& harness, const std::vector<Move>& moves);
// The controls of a table of moves.
std::vector<Ref> controlsOf(const std::vector<Move>& moves);

// A control's font: its pixel size and, where given, whether it is bold.
struct Font {
  Ref control;
  int pixels;
  std::optional<bool> bold = std::nullopt;
};
void expectFonts(const QWidget* root, const std::vector<Font>& fonts);

// A label's, button's, field's or group box's text.
QString textOf(const QWidget* w);
struct Text {
  Ref control;
  QString text;
};
void expectTexts(const QWidget* root, const std::vector<Text>& texts);

// Each control is enabled exactly when its row says so.
struct Enabled {
  Ref control;
  bool enabled;
};
void expectEnabled(const QWidget* root, const std::vector<Enabled>& rows);
// Each of `controls` is enabled exactly when it is not named in `disabled`.
void expectEnabledUnlessListed(const QWidget* root, const std::vector<Ref>& controls,
                               const std::set<std::string>& disabled);

// A control right after creation: enabled or not, a label's horizontal alignment (other
// kinds have none) and its font size in pixels, not bold. Every control starts shown.
struct FirstState {
  const char* name;
  bool enabled;
  Qt::Alignment alignment;
  int pixels;
};
constexpr Qt::Alignment kNoAlignment;
constexpr Qt::Alignment kLeftAligned = Qt::AlignLeft;
constexpr Qt::Alignment kRightAligned = Qt::AlignRight;
// One row for each of `names` (children of container), in its order, each as it says.
void expectFirstStates(const QWidget* container, const QStringList& names,
                       const std::vector<FirstState>& rows);

// The container's controls that Tab visits, in the window's focus chain, from `first`.
QStringList tabChain(const QWidget* container, QWidget* first);

// Each "🗑" button shows its caption at the leading edge of its box.
void expectCaptionsAtLeadingEdge(const QWidget* root, const std::vector<Ref>& buttons);

}  // namespace page_checks
