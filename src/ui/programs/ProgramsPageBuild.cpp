#include "ui/programs/ProgramsPageBuild.h"

namespace ProgramsPageBuild {

ui::BevelButton* editorBevel(QWidget* tab, const QString& name, const QRect& rect,
                             const QString& caption, ui::Anchors anchors,
                             ui::BevelButton::Kind kind) {
  auto* button = ui::place(new ui::BevelButton(tab, kind), name, rect, anchors);
  button->setText(caption);
  button->setEnabled(false);
  return button;
}

void takesFocus(QWidget* w) { w->setFocusPolicy(Qt::StrongFocus); }

}  // namespace ProgramsPageBuild
