#pragma once

#include <QToolBar>
#include <array>

#include "ui/controls/Pages.h"

class QAction;
class QActionGroup;

// The page switcher: ten page buttons in one exclusive group and two spaces, twelve items in
// bar order, each item at its fixed position 0 to 11. It cannot be moved or hidden; captions
// show under the icons and can be changed by position (busy marks).
class Toolbar1 : public QToolBar {
  Q_OBJECT

 public:
  explicit Toolbar1(QWidget* parent);

  // The item at a bar position; nullptr outside 0 to 11.
  QAction* item(int position) const;
  // The position of an item; -1 for none.
  int position(const QAction* item) const;
  // Whether the item at the position is a page button (not a space).
  bool isPageButton(int position) const;
  void setCaption(int position, const QString& caption);
  // The item's name in the bar's table ("ToolItem4").
  static QString itemName(int position);

  QAction* ToolItem1 = nullptr;
  QAction* ToolItem12 = nullptr;
  QAction* ToolItem2 = nullptr;
  QAction* ToolItem3 = nullptr;
  QAction* ToolItem4 = nullptr;
  QAction* ToolItem9 = nullptr;
  QAction* ToolItem10 = nullptr;
  QAction* ToolItem7 = nullptr;
  QAction* ToolItem5 = nullptr;
  QAction* ToolItem8 = nullptr;
  QAction* ToolItem11 = nullptr;
  QAction* ToolItem6 = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Constructor();

  std::array<QAction*, ui::kToolbarItemCount> items_{};
  QActionGroup* pages_ = nullptr;
};
