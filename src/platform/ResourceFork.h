#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace platform {

// A file's classic Mac OS resource fork, kept in the extended attribute
// "user.com.apple.ResourceFork" (where `rsync -X` puts the macOS attribute
// "com.apple.ResourceFork" on Linux). The fork's bytes come from outside: every offset,
// count and length is checked against the bytes there, and a fork that does not hold
// together is refused whole.
class ResourceFork {
 public:
  static constexpr const char* kAttribute = "user.com.apple.ResourceFork";

  struct Resource {
    QByteArray type;  // four bytes, such as "STR "
    qint16 id = 0;
    QByteArray name;  // empty for an unnamed resource
    quint8 attributes = 0;
    QByteArray data;
  };

  // What reading a file's fork found.
  enum class Status { Read, None, Failed };
  struct Reading {
    Status status = Status::None;
    QString error;  // why the fork could not be read or parsed, when Failed
  };

  // Reads and parses the fork of the file at `path`. None: the file has no fork, is not
  // there, or lies on a file system without user attributes.
  static Reading read(const QString& path, ResourceFork* fork);

  // The resources of fork bytes; nullopt, with the reason, for bytes that do not parse.
  static std::optional<ResourceFork> parse(const QByteArray& bytes, QString* error = nullptr);
  // The bytes of the fork as it stands.
  QByteArray bytes() const;

  const std::vector<Resource>& resources() const { return resources_; }
  // The data of the resource of that type and name (the name's letter case ignored);
  // empty when there is none.
  QByteArray namedData(const QByteArray& type, const QByteArray& name) const;
  // Removes the resources of that type with those ids; the number removed.
  int remove(const QByteArray& type, const std::vector<qint16>& ids);

  // Writes the fork back to the file with one attribute write.
  bool write(const QString& path, QString* error = nullptr) const;
  // Deletes the file's whole fork. False, with the reason, when it could not be deleted
  // (also when the file has none).
  static bool erase(const QString& path, QString* error = nullptr);

 private:
  std::vector<Resource> resources_;
  QByteArray reserved_;  // the bytes between the header and the data, kept as read
  quint16 mapAttributes_ = 0;
};

}  // namespace platform
