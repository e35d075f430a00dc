/*
 * Thin helpers that set the starting enabled state and focus policy of page controls.
 */
#include "ui/programs/ProgramsPageBuild.h"

#include "ui/controls/Builders.h"

namespace ProgramsPageBuild {

ui::BevelButton* editorBevel(QWidget* tab, const QString& name, const QRect& rect,
                             const QString& caption, ui::Anchors anchors,
                             ui::BevelButton::Kind kind) {
  return ui::startDisabled(ui::makeBevelButton(tab, name, rect, caption, anchors, kind));
}

// Strong focus means both Tab and a click reach the widget; w must not be null.
void takesFocus(QWidget* w) { w->setFocusPolicy(Qt::StrongFocus); }

}  // namespace ProgramsPageBuild
