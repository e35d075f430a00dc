#pragma once

#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QString>

#include "ui/controls/AnchorLayout.h"
#include "ui/controls/Controls.h"

class QWidget;

// What the Programs page's creation files share.
namespace ProgramsPageParts {

// Controls anchored to no vertical edge keep their distance to the top edge.
constexpr ui::Anchors kLeftOnly = ui::AnchorLeft;
constexpr ui::Anchors kLeftBottom = ui::Anchors(ui::AnchorLeft | ui::AnchorBottom);

// A bevel button of the program editor, created disabled.
ui::BevelButton* editorBevel(QWidget* tab, const QString& name, const QRect& rect,
                             const QString& caption, ui::Anchors anchors = ui::kLeftTop,
                             ui::BevelButton::Kind kind = ui::BevelButton::Push);

// "System" at the system default size: the designed size of control text, 13 points (a
// point being a pixel here).
QFont defaultSizeFont(bool bold = false);

// A control that takes the keyboard focus (bevel buttons do not by default).
void takesFocus(QWidget* w);

// Bevel buttons on the container widen only for a caption that does not fit their box; the
// style's padding alone does not widen them (a bold "+" in 23 points would).
void growOnlyForWideCaptions(QWidget* container);

// A picture of the resources, or an empty one of the control's size when it did not load
// (logged once per picture name).
QPixmap pictureOrBlank(const QPixmap& picture, const QSize& size, const QString& name);

}  // namespace ProgramsPageParts
