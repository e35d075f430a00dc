/*
 * Loads pictures by name from the built-in resources or a chosen folder and keeps each in a static
 * slot owned by its accessor. An accessor goes through cached, which calls Load only while its
 * slot holds no picture; Load tries the candidate paths and leaves decoding to fromFile. The slots
 * list themselves in a shared registry so that ResetCache can empty them. Nothing here takes a
 * lock.
 */
#include "ui/resources/Pictures.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>
#include <vector>

// The built-in images are compiled into this static library; naming their initializer
// keeps the linker from dropping them.
static void initPictureResources() { Q_INIT_RESOURCE(pictures); }

namespace Pictures {

namespace {

// One accessor's cached picture and its first-use flag.
struct Slot {
  // Runs once per accessor, at its first call. The slot is a function static, so the stored
  // pointer stays valid while the program runs.
  Slot() { all().push_back(this); }
  static std::vector<Slot*>& all() {
    static std::vector<Slot*> list;
    return list;
  }
  bool used = false;
  QPixmap picture;
};

QString& folder() {
  static QString path;
  return path;
}

// A null picture counts as not loaded even when the slot is marked used, so a missing file is
// looked up again at each call.
QPixmap cached(Slot& slot, const char* name) {
  if (!slot.used) {
    slot.used = true;
    slot.picture = QPixmap();
  } else if (!slot.picture.isNull()) {
    return slot.picture;
  }
  slot.picture = Load(QString::fromLatin1(name));
  return slot.picture;
}

// Renders at the size the SVG itself declares; invalid data or an empty size gives a null pixmap.
QPixmap fromSvg(const QByteArray& data) {
  QSvgRenderer renderer(data);
  if (!renderer.isValid()) return {};
  const QSize size = renderer.defaultSize();
  if (size.isEmpty()) return {};
  QPixmap picture(size);
  // A new pixmap has undefined contents, so it is cleared before drawing.
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  renderer.render(&painter);
  return picture;
}

QPixmap fromFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray data = file.readAll();
  // The content decides the format, not the extension, so an SVG stored without a suffix still
  // loads.
  if (data.contains("<svg")) return fromSvg(data);
  QPixmap picture;
  picture.loadFromData(data);
  return picture;
}

}  // namespace

QPixmap Load(const QString& name) {
  // A static initializer runs once, so the resources are registered before the first lookup and
  // not again.
  static const bool registered = (initPictureResources(), true);
  Q_UNUSED(registered);
  const QString root = folder().isEmpty() ? QStringLiteral(":/pictures") : folder();
  for (const QString& candidate : {name, name + QStringLiteral(".svg")}) {
    const QString path = root + QLatin1Char('/') + candidate;
    if (!QFile::exists(path)) continue;
    const QPixmap picture = fromFile(path);
    // A file that exists but cannot be decoded does not end the search; the ".svg" candidate is
    // still tried.
    if (!picture.isNull()) return picture;
  }
  return {};
}

// Pictures already cached stay as they are; call ResetCache as well to have them reloaded from the
// new folder.
void SetFolder(const QString& path) { folder() = path; }

void ResetCache() {
  for (Slot* slot : Slot::all()) {
    slot->used = false;
    slot->picture = QPixmap();
  }
}

#define QS_PICTURE(accessor, name) \
  QPixmap accessor() {             \
    static Slot slot;              \
    return cached(slot, name);     \
  }

QS_PICTURE(Weekviewicon, "Weekviewicon.png")
QS_PICTURE(Trafficicon, "Trafficicon.png")
QS_PICTURE(trackPropicon, "trackPropicon.png")
QS_PICTURE(Trackprepicon, "Trackprepicon.png")
QS_PICTURE(Schedulericon, "Schedulericon.png")
QS_PICTURE(Logicon, "Logicon.png")
QS_PICTURE(checked, "checked.png")
QS_PICTURE(unchecked, "unchecked.png")
QS_PICTURE(quillstones128, "quillstones128.png")
QS_PICTURE(cautionicon1, "cautionicon1")
QS_PICTURE(disclosure, "disclosure")
QS_PICTURE(disclosureblk, "disclosureblk")
QS_PICTURE(leftarrow, "leftarrow")
QS_PICTURE(rightarrow, "rightarrow")
QS_PICTURE(cautionicon, "cautionicon")
QS_PICTURE(return_icon, "return_icon")
QS_PICTURE(Tasksicon, "Tasksicon")
QS_PICTURE(Silenceicon, "Silenceicon")
QS_PICTURE(silgradient, "silgradient")
QS_PICTURE(Health, "Health")
QS_PICTURE(voiceworkicon, "voiceworkicon")
QS_PICTURE(playbtn, "playbtn")
QS_PICTURE(pausebtn, "pausebtn")
QS_PICTURE(cuebtn, "cuebtn")
QS_PICTURE(cuedisbtn, "cuedisbtn")
QS_PICTURE(playdisbtn, "playdisbtn")
QS_PICTURE(forward5disbtn, "forward5disbtn")
QS_PICTURE(back5disbtn, "back5disbtn")
QS_PICTURE(forward5btn, "forward5btn")
QS_PICTURE(back5btn, "back5btn")
QS_PICTURE(podcasticon, "podcasticon")
QS_PICTURE(refresh_icon, "refresh_icon")
QS_PICTURE(podcastdownload, "podcastdownload")
QS_PICTURE(podcastdownloadinverted, "podcastdownloadinverted")

#undef QS_PICTURE

}  // namespace Pictures
