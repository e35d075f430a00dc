#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

#include "ui/controls/Listbox.h"

class PodcastsPage;
class QDropEvent;

// The channel list's cells, painted by the page: the banded background and the episode
// badge. Its editor reports each typed change and the end of the edit to the page, and
// Tab in it ends the edit and goes on as Tab in the list does.
class PodcastChannelListDelegate : public ui::HandledCellsDelegate {
 public:
  PodcastChannelListDelegate(ui::Listbox* list, PodcastsPage* page);

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 protected:
  bool hasPage() const override { return page_; }
  void paintBackground(QPainter& g, int row, int column) const override;
  void paintText(QPainter& g, int row, int column, int x) const override;

 private:
  QPointer<PodcastsPage> page_;
};

// The episode list's cells: the banded background, the episode number and green mark
// before the title, the marks of the Size cell; column 0's check box drawn over them.
class PodcastEpisodeListDelegate : public ui::HandledCellsDelegate {
 public:
  // Column 0: the check box's room, then the Part's own offsets.
  static constexpr int kCheckBoxRoom = 20;
  static constexpr int kTitleIndent = 44;

  PodcastEpisodeListDelegate(ui::Listbox* list, PodcastsPage* page);
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;

 protected:
  bool hasPage() const override { return page_; }
  void paintBackground(QPainter& g, int row, int column) const override;
  void paintText(QPainter& g, int row, int column, int x) const override;
  int textX(int column) const override;

 private:
  QPointer<PodcastsPage> page_;
};

// The page's lists' events: the channel list takes only its own rows' drops and moves
// them through the page (Qt would insert copies and remove the originals, out of step
// with the channels), and hands Tab to the page; the episode list starts its row drags
// through the page.
class PodcastListEvents : public QObject {
 public:
  enum class Kind { Channels, Episodes };
  PodcastListEvents(ui::Listbox* list, PodcastsPage* page, Kind kind);
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool channelEvent(QObject* watched, QEvent* event);
  bool episodeEvent(QObject* watched, QEvent* event);
  void drop(QDropEvent* event);

  ui::Listbox* list_;
  QPointer<PodcastsPage> page_;
  Kind kind_;
  QPoint pressAt_;
  bool pressed_ = false;
};

// Hands the events of one object to a function of the page; true from it takes the event.
class PodcastEventHook : public QObject {
 public:
  PodcastEventHook(QObject* watched, std::function<bool(QEvent*)> handle)
      : QObject(watched), handle_(std::move(handle)) {
    watched->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override { return handle_(event); }

 private:
  std::function<bool(QEvent*)> handle_;
};
