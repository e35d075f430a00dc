#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <ctime>

// Sets the process's time zone (TZ, read again by the C library's tzset) for the scope; the
// old zone comes back when the scope ends, also when a failed assertion leaves the test.
class ScopedZone {
 public:
  explicit ScopedZone(const QByteArray& zone)
      : wasSet_(qEnvironmentVariableIsSet("TZ")), old_(qgetenv("TZ")) {
    qputenv("TZ", zone);
    tzset();
  }
  ~ScopedZone() {
    if (wasSet_)
      qputenv("TZ", old_);
    else
      qunsetenv("TZ");
    tzset();
  }
  ScopedZone(const ScopedZone&) = delete;
  ScopedZone& operator=(const ScopedZone&) = delete;

 private:
  bool wasSet_;
  QByteArray old_;
};
