/*
 * Builds the bar once, in the constructor, from the table ui::ToolbarEntries(): an entry with a
 * negative page becomes a spacer widget, the others become checkable actions in one exclusive
 * group. Each action is kept twice, in items_ and in the public pointer for the same position.
 * Lookups by position or by pointer go through items_, while itemName() reads the table and so
 * needs no bar. A position outside the table gives nullptr or an empty name, and an unknown item
 * gives -1.
 */
#include "window/Toolbar1.h"

#include <QAction>
#include <QActionGroup>
#include <QEvent>
#include <QWidget>

#include "log/Logging.h"
#include "ui/resources/Pictures.h"

namespace {

// The fixed space's width.
constexpr int kFixedSpaceWidth = 16;

// Names match exactly, case included. An unknown name finds a null function pointer and gives a
// null QPixmap, which Constructor() logs.
QPixmap pictureNamed(const QString& name) {
  using Accessor = QPixmap (*)();
  static const QHash<QString, Accessor> accessors = {
      {QStringLiteral("Schedulericon"), &Pictures::Schedulericon},
      {QStringLiteral("podcasticon"), &Pictures::podcasticon},
      {QStringLiteral("Trafficicon"), &Pictures::Trafficicon},
      {QStringLiteral("Weekviewicon"), &Pictures::Weekviewicon},
      {QStringLiteral("Logicon"), &Pictures::Logicon},
      {QStringLiteral("Tasksicon"), &Pictures::Tasksicon},
      {QStringLiteral("Silenceicon"), &Pictures::Silenceicon},
      {QStringLiteral("Trackprepicon"), &Pictures::Trackprepicon},
      {QStringLiteral("voiceworkicon"), &Pictures::voiceworkicon},
      {QStringLiteral("trackPropicon"), &Pictures::trackPropicon},
  };
  const Accessor accessor = accessors.value(name);
  return accessor ? accessor() : QPixmap();
}

}  // namespace

Toolbar1::Toolbar1(QWidget* parent) : QToolBar(parent) { Constructor(); }

void Toolbar1::Constructor() {
  setObjectName(QStringLiteral("ProgramToolbar"));
  setMovable(false);
  setFloatable(false);
  // No context menu: the bar cannot be hidden.
  setContextMenuPolicy(Qt::PreventContextMenu);
  toggleViewAction()->setEnabled(false);
  setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  pages_ = new QActionGroup(this);
  pages_->setExclusive(true);
  // Must keep the table's order, since members[position] receives the action made from
  // entries[position]: position 1 is ToolItem12 and position 2 is ToolItem2.
  QAction** members[] = {&ToolItem1,  &ToolItem12, &ToolItem2, &ToolItem3, &ToolItem4,  &ToolItem9,
                         &ToolItem10, &ToolItem7,  &ToolItem5, &ToolItem8, &ToolItem11, &ToolItem6};
  const auto& entries = ui::ToolbarEntries();
  for (int position = 0; position < ui::kToolbarItemCount; ++position) {
    const ui::ToolbarEntry& entry = entries[position];
    QAction* action = nullptr;
    if (entry.page < 0) {
      // The spaces are items of their own, so the positions of the buttons hold.
      auto* space = new QWidget(this);
      // The space at position 7 takes the bar's free width, which pushes the items after it to the
      // far end.
      if (position == 7) {
        space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
      } else {
        space->setFixedWidth(kFixedSpaceWidth);
      }
      action = addWidget(space);
      action->setText(QString::fromUtf8(entry.caption));
    } else {
      action = new QAction(QString::fromUtf8(entry.caption), this);
      action->setCheckable(true);
      action->setChecked(position == 0);
      action->setToolTip(QString());
      const QPixmap icon = pictureNamed(QString::fromUtf8(entry.picture));
      // A missing picture is not fatal: the button is still added and shows its caption alone.
      if (icon.isNull()) {
        Logging::LogError(QStringLiteral("The toolbar picture \"") +
                          QString::fromUtf8(entry.picture) + QStringLiteral("\" is missing"));
      } else {
        action->setIcon(QIcon(icon));
      }
      pages_->addAction(action);
      addAction(action);
      // Qt would show the caption as the button's tooltip; the buttons have none.
      if (QWidget* button = widgetForAction(action)) button->installEventFilter(this);
    }
    action->setObjectName(QString::fromUtf8(entry.name));
    action->setEnabled(true);
    items_[std::size_t(position)] = action;
    *members[position] = action;
  }
}

bool Toolbar1::eventFilter(QObject* watched, QEvent* event) {
  // Returning true ends the tooltip event here, before the button sees it; other events go on as
  // usual.
  if (event->type() == QEvent::ToolTip) return true;
  return QToolBar::eventFilter(watched, event);
}

QAction* Toolbar1::item(int position) const {
  if (position < 0 || position >= ui::kToolbarItemCount) return nullptr;
  return items_[std::size_t(position)];
}

int Toolbar1::position(const QAction* item) const {
  for (int i = 0; i < ui::kToolbarItemCount; ++i)
    if (items_[std::size_t(i)] == item) return i;
  return -1;
}

bool Toolbar1::isPageButton(int position) const {
  const QAction* action = item(position);
  // The spaces' actions are never made checkable in Constructor(), so this flag tells the two
  // kinds apart.
  return action && action->isCheckable();
}

void Toolbar1::setCaption(int position, const QString& caption) {
  if (QAction* action = item(position)) action->setText(caption);
}

QString Toolbar1::itemName(int position) {
  if (position < 0 || position >= ui::kToolbarItemCount) return {};
  return QString::fromUtf8(ui::ToolbarEntries()[std::size_t(position)].name);
}
