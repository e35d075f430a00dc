#pragma once

#include <QString>
#include <optional>

namespace platform {

// Settings of an application domain ("com.hollowbay.quillstonedj"): one key-value file per
// domain in the Preferences folder, read and written in process. A missing domain or key
// reads as nothing.
class Defaults {
 public:
  // <Preferences>/<domain>.conf; empty for a domain that is not one file name.
  static QString filePath(const QString& domain);

  static std::optional<QString> read(const QString& domain, const QString& key);
  // "true"/"yes"/"1" and "false"/"no"/"0" in any case; anything else reads as nothing.
  static std::optional<bool> readBool(const QString& domain, const QString& key);

  // Writes one key, keeping the domain's other keys; the file is replaced whole, so a
  // failure leaves it as it was. False with `error` set when it could not be written.
  static bool write(const QString& domain, const QString& key, const QString& value,
                    QString* error = nullptr);
  static bool writeBool(const QString& domain, const QString& key, bool value,
                        QString* error = nullptr);
};

}  // namespace platform
