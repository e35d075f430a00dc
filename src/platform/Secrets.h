#pragma once

#include <QString>
#include <optional>

namespace platform {

// Encrypted text fields (the logins of timed tasks). Each value is sealed with libsodium's
// secretbox under a per-field key: a keyed hash of the field's key setting, keyed with the
// install key, 32 random bytes kept in a file of the Preferences data folder. A sealed
// value is one line of standard Base64 of the nonce followed by the box.
class Secrets {
 public:
  // The install key file: <Preferences>/<dataFolderName>/Credentials Key.
  static QString keyFile(const QString& dataFolderName);

  // What one call learnt about the install key, for the caller to log.
  struct KeyNote {
    // The file was readable by group or others and has been made 0600.
    bool tightened = false;
    // Why the key could not be read or made; empty when it could.
    QString error;
  };

  // Seals `plain` (an empty text too) for the field whose key setting is `fieldKey`.
  // Makes the install key on first use. Nullopt when the key cannot be read or made.
  static std::optional<QString> seal(const QString& keyFile, const QString& fieldKey,
                                     const QString& plain, KeyNote* note = nullptr);
  // The text sealed in `sealed`; nullopt when it does not open under these keys (another
  // install key or key setting, damaged text) or the install key cannot be read or made.
  static std::optional<QString> open(const QString& keyFile, const QString& fieldKey,
                                     const QString& sealed, KeyNote* note = nullptr);
};

}  // namespace platform
