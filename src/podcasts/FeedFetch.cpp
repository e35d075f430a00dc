#include "podcasts/PodcastModule.h"
#include "podcasts/PodcastObjects.h"

void PodcastChannelClass::GetFeed(bool) {}
void PodcastChannelClass::Event_ContentReceived(const QString&, int, const QByteArray&) {}
void PodcastChannelClass::Event_Error(const QString&) {}
void PodcastChannelClass::CancelRequests() {}

PodcastHTMLViewer::PodcastHTMLViewer(QObject* parent) : QObject(parent) {}
void PodcastHTMLViewer::Load(const PodcastChannel&, const QString&) {}
void PodcastHTMLViewer::Event_DocumentComplete(const QString&) {}
void PodcastHTMLViewer::Event_Error(int, const QString&) {}

namespace {
std::unique_ptr<GetterWindow>& getterWindow() {
  static std::unique_ptr<GetterWindow> window;
  return window;
}
}  // namespace

GetterWindow& GetterWindow::instance() {
  if (!getterWindow()) getterWindow() = std::make_unique<GetterWindow>();
  return *getterWindow();
}
bool GetterWindow::exists() { return getterWindow() != nullptr; }
void GetterWindow::close() { getterWindow().reset(); }
PodcastHTMLViewer& GetterWindow::PodcastHTMLViewer1() {
  if (!viewer_) viewer_ = std::make_unique<PodcastHTMLViewer>();
  return *viewer_;
}
