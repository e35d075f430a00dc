#pragma once

#include <QObject>

#include "ui/controls/Controls.h"
#include "ui/controls/Listbox.h"

class QTabWidget;

// The Podcasts page (panel value 9): the channels, their settings, episodes and feed.
// The controls are members under their names, created in their order with their
// settings, then connected.
class PodcastsPage : public QObject {
  Q_OBJECT

 public:
  // page: the container (with its AnchorLayout) the controls go on.
  explicit PodcastsPage(QWidget* page);
  QWidget* page() const { return page_; }

  ui::Listbox* PodcastListbox = nullptr;
  QTabWidget* PodcastTabPanel = nullptr;

 private:
  QWidget* page_;
};
