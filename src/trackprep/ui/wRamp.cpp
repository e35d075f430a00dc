/*
 * Asks for a ramp and hands the answer over in ProcessOverlaps::ramp, in tenths of a second, with
 * -1 for none. ask builds the dialog and waits; the constructor ends with Open, which fills the
 * controls from the shared values, and the OK and Cancel handlers write the outcome before
 * closing.
 */
#include "trackprep/ui/wRamp.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <cmath>

#include "settings/PreferenceValues.h"
#include "store/Module1.h"
#include "store/TextValues.h"
#include "trackprep/ProcessOverlaps.h"
#include "ui/controls/AnchorLayout.h"
#include "ui/controls/Controls.h"

namespace {

constexpr int kWidth = 376;
constexpr int kHeight = 126;
constexpr int kMinimumSize = 64;

}  // namespace

wRamp::wRamp(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("wRamp"));
  setWindowModality(Qt::WindowModal);
  setWindowTitle(QString());
  setMinimumSize(kMinimumSize, kMinimumSize);
  // The controls keep to their edges on a content area that fills the sheet; the sheet
  // itself may become smaller than its design size.
  auto* content = new QWidget(this);
  auto* fill = new QVBoxLayout(this);
  fill->setContentsMargins(0, 0, 0, 0);
  fill->addWidget(content);
  ui::setDesignRoot(content, QSize(kWidth, kHeight));
  new ui::AnchorLayout(content);
  QWidget* c = content;

  fRamp = ui::place(new ui::TextField(c), "fRamp", {303, 14, 53, 22}, ui::kTopRight);
  // The entry mask "99.9": at most two digits, a point and one digit.
  fRamp->setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("\\d{0,2}(\\.\\d?)?")), fRamp));
  Label1 = ui::place(new QLabel(QStringLiteral("Set the ramp on the iTunes selection to:"), c),
                     "Label1", {20, 14, 271, 22}, ui::kLeftTopRight);
  bOK = ui::place(new QPushButton(QStringLiteral("OK"), c), "bOK", {276, 86, 80, 20},
                  ui::kRightBottom);
  bOK->setDefault(true);
  bCancel = ui::place(new QPushButton(QStringLiteral("Cancel"), c), "bCancel", {184, 86, 80, 20},
                      ui::kRightBottom);
  // Without this, Cancel would become the default button when focused, and Return would press it
  // instead of OK.
  bCancel->setAutoDefault(false);
  RampOnlyToNotYetSetBox =
      ui::place(new QCheckBox(QStringLiteral("Only to tracks with no ramp set yet"), c),
                "RampOnlyToNotYetSetBox", {39, 48, 297, 20}, ui::kLeftTop);
  setTabOrder(fRamp, bOK);
  setTabOrder(bOK, bCancel);
  setTabOrder(bCancel, RampOnlyToNotYetSetBox);
  resize(kWidth, kHeight);

  connect(bOK, &QPushButton::clicked, this, [this] { bOK_Action(); });
  connect(bCancel, &QPushButton::clicked, this, [this] { bCancel_Action(); });
  Open();
}

bool wRamp::ask(QWidget* parent) {
  // The constructor reads the ramp left by the last use, so that value must not be reset before
  // this line. A ramp of 23 is offered again as 2.3; after a cancel, -1 shows as "0.0".
  wRamp dialog(parent);
  // Escape, or closing the sheet otherwise, cancels.
  if (dialog.exec() != QDialog::Accepted) ProcessOverlaps::ramp = -1;
  return ProcessOverlaps::ramp >= 0;
}

void wRamp::Open() {
  const int ramp = ProcessOverlaps::ramp;
  fRamp->setText(ramp < 0 ? QStringLiteral("0.0")
                          : store::formatNumber(ramp / 10.0, QStringLiteral("##.0")));
  fRamp->selectAll();
  // The count 6 is the length of "iTunes", and only its first occurrence in the label is replaced.
  if (Module1::UseMusicAPI)
    Label1->setText(Label1->text().replace(Label1->text().indexOf(QStringLiteral("iTunes")), 6,
                                           QStringLiteral("Music app")));
  RampOnlyToNotYetSetBox->setChecked(Module1::RampOnlyToNotYetSet);
}

void wRamp::bOK_Action() {
  Module1::RampOnlyToNotYetSet = RampOnlyToNotYetSetBox->isChecked();
  // Tenths from the typed seconds; the small bias keeps 2.3 from reading as 22.99….
  const double seconds = store::leadingNumber(fRamp->text());
  // The bias takes the sign of the input, so it pushes away from zero on either side before the
  // fraction is cut off. Typing 2.3 stores 23, and the largest entry, 99.9, stores 999.
  ProcessOverlaps::ramp = store::truncatedToInt(seconds * 10 + std::copysign(1e-9, seconds));
  accept();
}

void wRamp::bCancel_Action() {
  ProcessOverlaps::ramp = -1;
  reject();
}
