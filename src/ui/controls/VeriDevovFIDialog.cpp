#include "ui/controls/VeriDevovFIDialog.h"

#include <QAbstractItemView>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLineEdit>

#include "platform/Folders.h"

VeriDevovFIDialog::VeriDevovFIDialog(QWidget* parent, const QString& title,
                                     const QString& actionButton)
    : QFileDialog(parent, title, platform::Folders::special(platform::SpecialFolder::Music)),
      actionButton_(actionButton) {
  setObjectName(QStringLiteral("VeriDevovFIDialog"));
  // Qt's own panel, so that accept() below decides what a folder does.
  setOption(QFileDialog::DontUseNativeDialog);
  setAcceptMode(QFileDialog::AcceptOpen);
  setFileMode(QFileDialog::ExistingFile);
  setLabelText(QFileDialog::Accept, actionButton_);
  // The panel's widgets exist once the non-native option is set; these connections run
  // after the panel's own, which set the button's caption.
  for (auto* view : findChildren<QAbstractItemView*>())
    if (view->selectionModel())
      connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
              &VeriDevovFIDialog::keepActionCaption);
  if (auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
    connect(edit, &QLineEdit::textChanged, this, &VeriDevovFIDialog::keepActionCaption);
  connect(this, &QFileDialog::currentChanged, this, &VeriDevovFIDialog::keepActionCaption);
  connect(this, &QFileDialog::directoryEntered, this, &VeriDevovFIDialog::keepActionCaption);
}

void VeriDevovFIDialog::accept() {
  const QString path = selectedFiles().value(0);
  if (path.isEmpty()) return;
  if (QFileInfo(path).isDir()) {
    chosen_ = QFileInfo(path).absoluteFilePath();
    QDialog::accept();
    return;
  }
  // A file goes through the panel's own checks (it must exist).
  QFileDialog::accept();
  if (result() == QDialog::Accepted) chosen_ = selectedFiles().value(0);
}

void VeriDevovFIDialog::keepActionCaption() { setLabelText(QFileDialog::Accept, actionButton_); }
