#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

// "Unsupported OS": shown at start-up on a system version the application is not made
// for. Application-modal, without window buttons; "Visit HOST" opens the maker's download
// page and ends, "Quit" and Escape end.
class UnsupportedOSWindow : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kWidth = 433;
  static constexpr int kHeight = 161;

  // The texts the message is made of: the running application's name and version, the
  // system version it is not made for and the maker's web site (a host name).
  struct Texts {
    QString appName, version, systemVersion, makerWebSite;
  };

  // Shows the window and returns once a button ended it.
  static void Run(const Texts& texts);
  // The download page of the maker's web site: https only.
  static QString DownloadPage(const QString& host);
  // A plain host name: letters, digits, "-" and "." only, not empty.
  static bool IsPlainHostName(const QString& host);

  explicit UnsupportedOSWindow(const Texts& texts);

  QLabel* StaticText1 = nullptr;
  QPushButton* OKButton = nullptr;
  QPushButton* CancelButton = nullptr;

  void Event_Open();
  void OKButton_Action();
  void CancelButton_Action();

 protected:
  void reject() override;

 private:
  Texts texts_;
};
