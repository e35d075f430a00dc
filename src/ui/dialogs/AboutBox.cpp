/*
 * Keeps a single About window: Show raises the open box, or builds one, fills it through
 * Event_Open and brings it forward. The constructor lays out the labels and the icon canvas, and
 * Event_Open then centres the box and writes the version and name, so it has to run after
 * construction. Closing deletes the box, which empties the shared pointer, and the next Show
 * builds a new one.
 */
#include "ui/dialogs/AboutBox.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>

#include "log/Logging.h"
#include "store/Module1.h"
#include "ui/controls/AnchorLayout.h"
#include "ui/controls/Controls.h"
#include "ui/resources/Pictures.h"

namespace {

// The QPointer turns null by itself when the box is deleted on closing, so Show and Existing need
// no reset.
QPointer<AboutBox>& openBox() {
  static QPointer<AboutBox> box;
  return box;
}

// Sizes in points as the layout's (a point is a pixel here); 0 is the system size.
QLabel* centredLabel(QWidget* parent, const QString& text, int points, bool bold) {
  auto* label = new QLabel(text, parent);
  label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  label->setFont(points > 0 ? ui::systemFont(points, bold) : ui::standardFont(bold));
  return label;
}

}  // namespace

AboutBox* AboutBox::Show(QWidget* mainWindow) {
  if (AboutBox* open = openBox()) {
    ui::showInFront(open);
    return open;
  }
  auto* box = new AboutBox(mainWindow);
  openBox() = box;
  box->Event_Open(mainWindow);
  ui::showInFront(box);
  return box;
}

AboutBox* AboutBox::Existing() { return openBox(); }

QString AboutBox::Credits() {
  return QStringLiteral(
      "Quillstone Scheduler is made by Hollow Bay.\n\nAdditional Software:\n"
      "Sox: https://sourceforge.net/projects/sox/\n"
      "CalendarTimeChooser: Intelligent Visibility, Inc.");
}

AboutBox::AboutBox(QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("AboutBox"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("About Quillstone Scheduler"));
  setFixedSize(kWidth, kHeight);
  ui::setDesignRoot(this, QSize(kWidth, kHeight));
  new ui::AnchorLayout(this);
  Canvas1 = ui::place(new ui::Canvas(this), QStringLiteral("Canvas1"), QRect(118, 14, 64, 64));
  Canvas1->setAttribute(Qt::WA_TranslucentBackground);
  // Scales the 128-pixel picture into the 64-pixel square; a null picture leaves the canvas
  // unpainted.
  Canvas1->onPaint = [](QPainter& g) {
    const QPixmap icon = Pictures::quillstones128();
    if (icon.isNull()) return;
    g.setRenderHint(QPainter::SmoothPixmapTransform);
    g.drawPixmap(QRect(0, 0, 64, 64), icon, QRect(0, 0, 128, 128));
  };
  AppNamelabel = ui::place(centredLabel(this, QStringLiteral("Quillstone Scheduler"), 0, true),
                           QStringLiteral("AppNamelabel"), QRect(20, 86, 260, 20));
  StaticText2 = ui::place(centredLabel(this, QStringLiteral("for Quillstone DJ"), 0, false),
                          QStringLiteral("StaticText2"), QRect(20, 112, 260, 20));
  versionlabel = ui::place(centredLabel(this, QStringLiteral("Version"), 11, false),
                           QStringLiteral("versionlabel"), QRect(20, 140, 260, 20));
  StaticText4 = ui::place(centredLabel(this, Credits(), 11, false), QStringLiteral("StaticText4"),
                          QRect(20, 167, 260, 83));
  StaticText4->setWordWrap(true);
}

void AboutBox::Event_Open(const QWidget* mainWindow) {
  if (mainWindow) {
    const QRect main = mainWindow->geometry();
    // Half the box's height is taken from the main window's middle: top 100 and height 800 give
    // 100 + 400 - 132.5 = 367.5, which the cast cuts to 367. Without a main window the box gets no
    // position here.
    const int top = int(main.top() + main.height() * 0.5 - kHeight * 0.5);
    const int left = int(main.left() + main.width() * 0.5 - kWidth * 0.5);
    setGeometry(left, top, kWidth, kHeight);
  }
  // Until this runs the label holds just the word "Version"; the number in brackets is the
  // non-release version.
  versionlabel->setText(QStringLiteral("Version ") + Logging::ShortVersion() +
                        QStringLiteral(" (") + QString::number(Logging::NonReleaseVersion()) +
                        u')');
  AppNamelabel->setText(Module1::KVDisplayName);
}
