// The program's colour: the swatches, the colour canvas and the colour dialog.
#include <QColorDialog>
#include <QPainter>
#include <algorithm>
#include <array>
#include <memory>

#include "clock/Housekeeping.h"
#include "log/Logging.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "ui/programs/ProgramsPage.h"

namespace {

// The swatches' colours by index; the first is the default program colour.
constexpr std::array<QRgb, 10> kSwatchColors = {0x99CCE2, 0x99CC99, 0xEEEE99, 0xCC6666, 0xBB88CC,
                                                0x3377BB, 0x448855, 0xCCBB55, 0xEE9933, 0xCCCCCC};
constexpr int kSwatchMargin = 2;

// A hand-edited file may hold values outside 0 to 255.
QColor toColor(const RGBColor& c) {
  return QColor(std::clamp(c.red, 0, 255), std::clamp(c.green, 0, 255), std::clamp(c.blue, 0, 255));
}

RGBColor toRGB(const QColor& c) { return {c.red(), c.green(), c.blue()}; }

// The selected program, held for as long as a dialog is open; none unless exactly one
// program is selected.
std::shared_ptr<FormatSegment> heldSelection(const ProgramsPage& page) {
  const int i = page.selectedIndex();
  if (page.ProgramListBox->selectedCount() != 1 || i < 0 ||
      i >= static_cast<int>(Module1::FormatSet.size()))
    return nullptr;
  return Module1::FormatSet[static_cast<size_t>(i)];
}

}  // namespace

void ProgramsPage::connectColourHandlers() {
  ColorCanvas->onPaint = [this](QPainter& g) { ColorCanvas_Paint(g); };
  connect(ColorButton, &QAbstractButton::clicked, this, &ProgramsPage::ColorButton_Action);
  for (int i = 0; i < static_cast<int>(PickerCanvas1.size()); ++i) {
    PickerCanvas* swatch = PickerCanvas1[static_cast<size_t>(i)];
    swatch->acceptsPress = [this] { return ProgramListBox->selectedCount() == 1; };
    // A swatch rebuilds the week view at once.
    swatch->colorChosen = [this](const QColor& color) {
      FormatSegment* program = selectedProgram();
      if (!program) return;
      program->colorLabel = toRGB(color);
      ColorCanvas->update();
      host().refreshweek();
    };
    PickerCanvas1_Open(i);
  }
}

void ProgramsPage::PickerCanvas1_Open(int index) {
  if (index < 0 || index >= static_cast<int>(PickerCanvas1.size())) return;
  PickerCanvas* swatch = PickerCanvas1[static_cast<size_t>(index)];
  swatch->myPict = QImage(swatch->size(), QImage::Format_RGB32);
  swatch->myPict.fill(Qt::white);
  swatch->pickerColor = QColor(kSwatchColors[static_cast<size_t>(index)]);
  QPainter p(&swatch->myPict);
  p.fillRect(kSwatchMargin, kSwatchMargin, swatch->width() - 2 * kSwatchMargin,
             swatch->height() - 2 * kSwatchMargin, swatch->pickerColor);
  p.end();
  swatch->update();
}

void ProgramsPage::ColorCanvas_Paint(QPainter& g) {
  if (ProgramListBox->selectedCount() != 1) return;
  if (const FormatSegment* program = selectedProgram())
    g.fillRect(ColorCanvas->rect(), toColor(program->colorLabel));
}

void ProgramsPage::ColorButton_Action() {
  const std::shared_ptr<FormatSegment> program = heldSelection(*this);
  if (!program) return;
  const QColor start = toColor(program->colorLabel);
  QWidget* window = host().hostWindow();
  QColorDialog dialog(start, window ? window : page_->window());
  dialog.setObjectName(QStringLiteral("ColorDialog"));
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  // Cancel leaves the starting colour: the record keeps its stored values.
  if (dialog.exec() == QDialog::Accepted) {
    if (selectedProgram() == program.get())
      program->colorLabel = toRGB(dialog.selectedColor());
    else
      Logging::LogIt(QStringLiteral("The colour chosen for \"") + program->name +
                     QStringLiteral("\" was not set: the program is no longer selected"));
  }
  ColorCanvas->update();
  Module1::RequestWeekRefresh();
}
