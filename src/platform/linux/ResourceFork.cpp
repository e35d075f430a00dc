/*
 * Parses the bytes of a resource fork into a list of resources, writes such a list back as bytes,
 * and moves those bytes to and from one extended attribute of a file. Reading fetches the
 * attribute and hands it to the parser, which refuses the whole fork at the first offset or length
 * that leaves its bounds. Writing lays the fork out afresh from the resource list, so old offsets
 * are not kept, while the reserved bytes and the map attributes are carried over. Changes made in
 * memory reach the file only through a write.
 */
#include "platform/ResourceFork.h"

#include <sys/xattr.h>

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

namespace platform {

namespace {

// A classic fork: a 16-byte header (data offset, map offset, data length, map length),
// the data (each resource a 4-byte length and its bytes), and the map (a copy of the
// header, 8 bytes for the system, 2 bytes of attributes, the offsets of the type list and
// of the name list), the type list (count - 1, then per type its code, count - 1 and the
// offset of its references), references of 12 bytes (id, name offset or 0xFFFF,
// attributes, 3-byte data offset, 4 bytes for the system) and Pascal-string names.
constexpr qint64 kHeaderSize = 16;
constexpr qint64 kMapHeaderSize = 28;
constexpr qint64 kTypeEntrySize = 8;
constexpr qint64 kReferenceSize = 12;
// The lowest data offset that is written; parsing accepts any offset from the end of the header
// on.
constexpr qint64 kClassicDataOffset = 256;

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Whether errno after an attribute call means the file simply has no fork.
bool meansNoFork(int error) {
  // A missing file, or a path that runs through something other than a folder, counts as having no
  // fork, so callers get no error for it.
  return error == ENODATA || error == ENOTSUP || error == EOPNOTSUPP || error == ENOENT ||
         error == ENOTDIR;
}

// Reads of big-endian numbers inside the fork's bytes, each checked against its end.
class Reader {
 public:
  // Keeps a reference, so the byte array must outlive the reader.
  explicit Reader(const QByteArray& bytes) : bytes_(bytes) {}
  bool has(qint64 offset, qint64 size) const {
    // Subtracting from the size, rather than adding offset and size, keeps the test free of
    // overflow. The number readers below do not test anything themselves: call this first for the
    // range they touch.
    return offset >= 0 && size >= 0 && offset <= bytes_.size() && size <= bytes_.size() - offset;
  }
  quint32 u32(qint64 at) const { return qFromBigEndian<quint32>(bytes_.constData() + at); }
  quint16 u16(qint64 at) const { return qFromBigEndian<quint16>(bytes_.constData() + at); }
  quint8 u8(qint64 at) const { return quint8(bytes_.at(at)); }
  quint32 u24(qint64 at) const {
    return (quint32(u8(at)) << 16) | (quint32(u8(at + 1)) << 8) | u8(at + 2);
  }
  QByteArray mid(qint64 at, qint64 size) const { return bytes_.mid(at, size); }

 private:
  const QByteArray& bytes_;
};

void put32(QByteArray& out, quint32 v) {
  v = qToBigEndian(v);
  out.append(reinterpret_cast<const char*>(&v), 4);
}
void put16(QByteArray& out, quint16 v) {
  v = qToBigEndian(v);
  out.append(reinterpret_cast<const char*>(&v), 2);
}

}  // namespace

// Works from the outside in: header, map, type list, references, then each resource's data and
// name. Every step relies on the bounds proven before it, so the checks must stay ahead of the
// reads. Offsets are held in 64 bits, so sums of 32-bit fields from the file cannot wrap.
std::optional<ResourceFork> ResourceFork::parse(const QByteArray& bytes, QString* error) {
  const auto fail = [error](const char* why) {
    if (error) *error = QString::fromLatin1(why);
    return std::nullopt;
  };
  const Reader r(bytes);
  if (!r.has(0, kHeaderSize)) return fail("shorter than its header");
  const qint64 dataOffset = r.u32(0), mapOffset = r.u32(4);
  const qint64 dataLength = r.u32(8), mapLength = r.u32(12);
  if (dataOffset < kHeaderSize || !r.has(dataOffset, dataLength))
    return fail("data outside the fork");
  // The minimum map length also covers the fixed fields read at map offsets 22, 24 and 26 below.
  if (mapOffset < kHeaderSize || !r.has(mapOffset, mapLength) || mapLength < kMapHeaderSize)
    return fail("map outside the fork");
  const qint64 typeList = mapOffset + r.u16(mapOffset + 24);
  const qint64 nameList = mapOffset + r.u16(mapOffset + 26);
  const qint64 mapEnd = mapOffset + mapLength;
  if (!r.has(typeList, 2) || typeList + 2 > mapEnd) return fail("type list outside the map");

  ResourceFork fork;
  // Whatever lies between the header and the nearer of the two blocks is kept for writing back.
  // Both offsets were found to be at least 16, so the length cannot be negative.
  fork.reserved_ = r.mid(kHeaderSize, std::min(dataOffset, mapOffset) - kHeaderSize);
  fork.mapAttributes_ = r.u16(mapOffset + 22);
  // An empty fork stores a type count of 0xFFFF (count - 1).
  const qint64 types = (r.u16(typeList) + 1) & 0xffff;
  // The map's end is known to lie inside the fork, so this one test makes all type entries
  // readable.
  if (typeList + 2 + types * kTypeEntrySize > mapEnd) return fail("type list past the map");
  for (qint64 t = 0; t < types; ++t) {
    const qint64 entry = typeList + 2 + t * kTypeEntrySize;
    const QByteArray type = r.mid(entry, 4);
    // Stored as count - 1, and without the wrap used for the type count: 0 means one reference and
    // 0xFFFF means 65536.
    const qint64 count = qint64(r.u16(entry + 4)) + 1;
    // Counted from the start of the type list, its 2-byte count included, not from the map.
    const qint64 references = typeList + r.u16(entry + 6);
    if (references + count * kReferenceSize > mapEnd || !r.has(references, count * kReferenceSize))
      return fail("references past the map");
    for (qint64 k = 0; k < count; ++k) {
      const qint64 ref = references + k * kReferenceSize;
      Resource resource;
      resource.type = type;
      // Ids are signed: a stored 0xFFFF is id -1.
      resource.id = qint16(r.u16(ref));
      const quint16 nameOffset = r.u16(ref + 2);
      resource.attributes = r.u8(ref + 4);
      const qint64 at = dataOffset + r.u24(ref + 5);
      if (!r.has(at, 4) || at + 4 > dataOffset + dataLength)
        return fail("data offset past the data");
      const qint64 size = r.u32(at);
      // The 4-byte length itself is already known to fit, so the right side is never negative.
      if (size > dataOffset + dataLength - at - 4) return fail("data length past the data");
      resource.data = r.mid(at + 4, size);
      if (nameOffset != 0xffff) {
        const qint64 name = nameList + nameOffset;
        // The length byte must be readable before it is used to test the rest of the name.
        if (!r.has(name, 1) || name + 1 + r.u8(name) > mapEnd || !r.has(name + 1, r.u8(name)))
          return fail("name past the map");
        resource.name = r.mid(name + 1, r.u8(name));
      }
      fork.resources_.push_back(std::move(resource));
    }
  }
  return fork;
}

// Builds data, names, type list and references side by side, then joins them once their sizes are
// known. Resources of one type are grouped together, so the order in the output can differ from
// that in the list.
QByteArray ResourceFork::bytes() const {
  // The types in their first order, each with its references.
  std::vector<QByteArray> order;
  std::map<QByteArray, std::vector<const Resource*>> byType;
  for (const Resource& resource : resources_) {
    auto& list = byType[resource.type];
    // An empty group means the type is met for the first time.
    if (list.empty()) order.push_back(resource.type);
    list.push_back(&resource);
  }
  QByteArray data, names, typeList, references;
  // References follow the whole type list. With two types they start at 2 + 2 * 8 = 18; if the
  // first type has three references, the second type's offset is 18 + 3 * 12 = 54.
  const qint64 referencesStart = 2 + qint64(order.size()) * kTypeEntrySize;
  // With no resources this wraps to 0xFFFF, which parsing reads back as zero types.
  put16(typeList, quint16(order.size() - 1));
  for (const QByteArray& type : order) {
    const auto& list = byType[type];
    typeList += type.leftJustified(4, ' ', true);
    put16(typeList, quint16(list.size() - 1));
    put16(typeList, quint16(referencesStart + references.size()));
    for (const Resource* resource : list) {
      put16(references, quint16(resource->id));
      if (resource->name.isEmpty()) {
        put16(references, 0xffff);
      } else {
        put16(references, quint16(names.size()));
        // The length is a single byte, so a longer name is cut to 255 bytes.
        const QByteArray name = resource->name.left(255);
        names += char(name.size());
        names += name;
      }
      references += char(resource->attributes);
      // Taken before the resource is appended, so it points at the length that precedes the bytes.
      const quint32 at = quint32(data.size());
      references += char(at >> 16), references += char(at >> 8), references += char(at);
      put32(references, 0);
      put32(data, quint32(resource->data.size()));
      data += resource->data;
    }
  }
  // Data starts at 256 unless the reserved bytes need more room: 240 of them end exactly there,
  // 300 push it to 316.
  const qint64 dataOffset = std::max(kClassicDataOffset, kHeaderSize + qint64(reserved_.size()));
  const qint64 mapOffset = dataOffset + data.size();
  const qint64 mapLength = kMapHeaderSize + typeList.size() + references.size() + names.size();
  QByteArray header;
  put32(header, quint32(dataOffset));
  put32(header, quint32(mapOffset));
  put32(header, quint32(data.size()));
  put32(header, quint32(mapLength));

  QByteArray out = header + reserved_;
  out += QByteArray(dataOffset - out.size(), '\0');
  out += data;
  // The header copy and 6 zero bytes fill the first 22 bytes of the map, which puts the attributes
  // at 22 and the two list offsets at 24 and 26, where parsing looks for them.
  out += header + QByteArray(6, '\0');
  put16(out, mapAttributes_);
  put16(out, quint16(kMapHeaderSize));
  // With one type holding one reference, the names start at 28 + 10 + 12 = 50.
  put16(out, quint16(kMapHeaderSize + typeList.size() + references.size()));
  out += typeList + references + names;
  return out;
}

// The first match wins. Type must match exactly, name without regard to case; an empty result can
// mean no match or a resource without data.
QByteArray ResourceFork::namedData(const QByteArray& type, const QByteArray& name) const {
  for (const Resource& resource : resources_)
    if (resource.type == type && resource.name.compare(name, Qt::CaseInsensitive) == 0)
      return resource.data;
  return {};
}

// Returns how many resources went, so 0 tells the caller that nothing changed.
int ResourceFork::remove(const QByteArray& type, const std::vector<qint16>& ids) {
  const auto before = resources_.size();
  std::erase_if(resources_, [&](const Resource& resource) {
    return resource.type == type && std::find(ids.begin(), ids.end(), resource.id) != ids.end();
  });
  return int(before - resources_.size());
}

// A file without a fork returns the reading with its initial status and no error. An attribute
// that is present but empty or malformed is a failure. `fork` may be null, to check only, and is
// assigned only after a full parse.
ResourceFork::Reading ResourceFork::read(const QString& path, ResourceFork* fork) {
  const QByteArray file = QFile::encodeName(path);
  Reading reading;
  const auto failed = [&reading](const QString& why) {
    reading.status = Status::Failed;
    reading.error = why;
    return reading;
  };
  // The attribute's size, then its bytes; a fork that grows in between is read again.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const ssize_t size = ::getxattr(file.constData(), kAttribute, nullptr, 0);
    if (size < 0) return meansNoFork(errno) ? reading : failed(systemError(errno));
    QByteArray bytes(size, '\0');
    const ssize_t got = ::getxattr(file.constData(), kAttribute, bytes.data(), size_t(size));
    // ERANGE says the buffer is now too small, so the size is asked for again; after the second
    // such answer the reading fails.
    if (got < 0 && errno == ERANGE) continue;
    if (got < 0) return meansNoFork(errno) ? reading : failed(systemError(errno));
    // The attribute may also have shrunk between the two calls.
    bytes.truncate(got);
    QString why;
    std::optional<ResourceFork> parsed = parse(bytes, &why);
    if (!parsed) return failed(why);
    if (fork) *fork = std::move(*parsed);
    reading.status = Status::Read;
    return reading;
  }
  return failed(systemError(ERANGE));
}

// XATTR_REPLACE only overwrites: on a file that has no fork the call fails and none is created.
bool ResourceFork::write(const QString& path, QString* error) const {
  const QByteArray out = bytes();
  if (::setxattr(QFile::encodeName(path).constData(), kAttribute, out.constData(),
                 size_t(out.size()), XATTR_REPLACE) == 0)
    return true;
  if (error) *error = systemError(errno);
  return false;
}

// Removing a fork that is not there is reported as an error too.
bool ResourceFork::erase(const QString& path, QString* error) {
  if (::removexattr(QFile::encodeName(path).constData(), kAttribute) == 0) return true;
  if (error) *error = systemError(errno);
  return false;
}

}  // namespace platform
