#pragma once

#include <QRect>
#include <QString>

#include "ui/controls/AnchorLayout.h"
#include "ui/controls/Controls.h"

class QWidget;

// What the Programs page's creation files share.
namespace ProgramsPageBuild {

// A bevel button of the program editor, created disabled.
ui::BevelButton* editorBevel(QWidget* tab, const QString& name, const QRect& rect,
                             const QString& caption, ui::Anchors anchors = ui::kLeftTop,
                             ui::BevelButton::Kind kind = ui::BevelButton::Push);

// A control that takes the keyboard focus (bevel buttons do not by default).
void takesFocus(QWidget* w);

}  // namespace ProgramsPageBuild
