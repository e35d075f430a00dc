/*
 * Places and prepares controls for the page's creation code; its only lasting state is the set of
 * picture names already logged. growOnlyForWideCaptions must run after the buttons have their
 * captions, fonts and design rectangles.
 */
#include "ui/programs/ProgramsPageParts.h"

#include <QSet>

#include "log/Logging.h"

namespace ProgramsPageParts {

QFont defaultSizeFont(bool bold) { return ui::systemFont(13, bold); }

ui::BevelButton* editorBevel(QWidget* tab, const QString& name, const QRect& rect,
                             const QString& caption, ui::Anchors anchors,
                             ui::BevelButton::Kind kind) {
  auto* button = ui::place(new ui::BevelButton(tab, kind), name, rect, anchors);
  button->setText(caption);
  button->setEnabled(false);
  return button;
}

void takesFocus(QWidget* w) { w->setFocusPolicy(Qt::StrongFocus); }

void growOnlyForWideCaptions(QWidget* container) {
  auto* layout = dynamic_cast<ui::AnchorLayout*>(container->layout());
  if (!layout) return;
  const auto buttons = container->findChildren<ui::BevelButton*>(Qt::FindDirectChildrenOnly);
  for (ui::BevelButton* button : buttons) {
    const int caption = button->fontMetrics().horizontalAdvance(button->text());
    // Four points are kept beyond the caption: in a box 23 points wide, a caption of up to 19
    // points stops the growing and one of 20 leaves it on.
    if (caption + 4 <= ui::designRect(button).width()) layout->setGrowToFit(button, false, false);
  }
}

QPixmap pictureOrBlank(const QPixmap& picture, const QSize& size, const QString& name) {
  if (!picture.isNull()) return picture;
  static QSet<QString> logged;
  if (!logged.contains(name)) {
    logged.insert(name);
    Logging::LogIt(
        QStringLiteral("The picture \"%1\" is missing; its controls show none").arg(name));
  }
  QPixmap blank(size);
  // A new QPixmap has undefined pixels, so without the fill the control could show noise.
  blank.fill(Qt::transparent);
  return blank;
}

}  // namespace ProgramsPageParts
