/*
 * Stores a file's label from 0 to 7 in extended attributes, once as a decimal number and once as a
 * colour name among the file's comma-separated tags. Setting a label rewrites both, while reading
 * uses only the number. The colour table's index is the label, which ties the two forms together.
 */
#include "platform/FileLabels.h"

#include <sys/xattr.h>

#include <QByteArray>
#include <QFile>
#include <QList>

namespace platform {

namespace {

constexpr const char* kLabelAttribute = "user.quillstone.label";
constexpr const char* kTagsAttribute = "user.xdg.tags";
const char* const kColours[] = {"", "Grey", "Green", "Purple", "Blue", "Yellow", "Red", "Orange"};

// Asks for the size first, then reads. A missing, empty or unreadable attribute gives an empty
// array, as does one that grew between the two calls.
QByteArray attribute(const QByteArray& path, const char* name) {
  const ssize_t size = ::getxattr(path.constData(), name, nullptr, 0);
  if (size <= 0) return {};
  QByteArray value(size, '\0');
  const ssize_t read = ::getxattr(path.constData(), name, value.data(), value.size());
  return read > 0 ? value.left(read) : QByteArray();
}

bool isColour(const QByteArray& tag) {
  // Starts at 1 because entry 0, no label, has no colour name.
  for (int i = 1; i < 8; ++i)
    if (tag == kColours[i]) return true;
  return false;
}

}  // namespace

bool FileLabels::setLabel(const QString& path, int label) {
  if (label < 0 || label > 7) return false;
  const QByteArray file = QFile::encodeName(path);
  const QByteArray number = QByteArray::number(label);
  if (::setxattr(file.constData(), kLabelAttribute, number.constData(), number.size(), 0) != 0)
    return false;
  // Other tags stay; an earlier label's colour gives way to the new one.
  QList<QByteArray> tags;
  for (const QByteArray& tag : attribute(file, kTagsAttribute).split(','))
    if (!tag.isEmpty() && !isColour(tag)) tags.append(tag);
  // With tags "work,Red", label 4 gives "work,Blue" and label 0 leaves "work".
  if (label > 0) tags.append(kColours[label]);
  const QByteArray joined = tags.join(',');
  if (joined.isEmpty()) {
    ::removexattr(file.constData(), kTagsAttribute);
    return true;
  }
  return ::setxattr(file.constData(), kTagsAttribute, joined.constData(), joined.size(), 0) == 0;
}

int FileLabels::label(const QString& path) {
  const QByteArray value = attribute(QFile::encodeName(path), kLabelAttribute);
  bool ok = false;
  const int label = value.toInt(&ok);
  // A value that is absent, not a number or out of range reads as 0.
  return ok && label >= 0 && label <= 7 ? label : 0;
}

QStringList FileLabels::labelNames() {
  QStringList names{QStringLiteral("None")};
  for (int i = 1; i < 8; ++i) names.append(QString::fromLatin1(kColours[i]));
  return names;
}

}  // namespace platform
