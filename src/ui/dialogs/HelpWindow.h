#pragma once

#include <QUrl>
#include <QWidget>

class QTextBrowser;
class QTimer;

// "Quillstone DJ Help": the help page with its anchors. Every load passes the load filter:
// the help page (any anchor) loads here; any other address goes to the desktop (only web,
// mail and files of the Help folder), and the window hides at once and closes at its
// timer's next tick. A Ctrl-click or middle click on a link opens a further help window.
class HelpWindow : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 1200;
  static constexpr int kHeight = 720;

  // Loads `page` (the help page's file address, with or without an anchor) into the help
  // window: the one that exists, else a new one, which shows itself.
  static HelpWindow* Open(const QUrl& page);
  // The window Open loads into, or nullptr.
  static HelpWindow* Existing();
  // Whether the desktop may be given the address: http and https with a host, mailto, and
  // files inside the folder of `helpPage`.
  static bool MayHandOff(const QUrl& address, const QUrl& helpPage);

  // helpPage: the help page's file address; it marks what loads in the window.
  explicit HelpWindow(const QUrl& helpPage);

  QTextBrowser* HTMLViewer1 = nullptr;
  QTimer* Timer1 = nullptr;
  bool shouldClose = false;

  // Loads the address through the filter.
  void Load(const QUrl& address);
  // True cancels the load: the address is outside the help page.
  bool HTMLViewer1_CancelLoad(const QUrl& address);
  // A link that asks for a new window: a new help window that loads it through its own
  // filter.
  HelpWindow* HTMLViewer1_NewWindow(const QUrl& address);
  void Timer1_Action();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Sizes and places the window inside the free area of its screen.
  void fitToScreen();
  // A link's address against the page shown (links of the page are mostly relative).
  QUrl resolved(const QUrl& link) const;

  QUrl helpPage_;
};
