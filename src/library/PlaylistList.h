#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QThread>
#include <memory>
#include <optional>

namespace Module1 {

// Refreshes the playlist and program lists of the editors' menus on GetPLThreadA. With
// `markOnly` it only raises Module1::PlaylistsReady. A request while a refresh runs is
// ignored.
void GetPlayLists(bool markOnly);

}  // namespace Module1

// Gathers the playlist and program lists off the main thread. The main thread then
// publishes them into the Module1 lists in one step and raises PlaylistsReady.
class GetPLThread : public QThread {
 public:
  // What a run reads, taken on the main thread when it starts.
  struct Inputs {
    bool useMusicAPI = false;
    QString regExFilter;
    QString chosenLibraryFile;
    double knownModificationDate = 0;
    QString programsFolder;
  };
  // What a run found. Playlists are absent when the lists stay as they are.
  struct Lists {
    bool completed = false;
    std::optional<QStringList> playlists, existingPlaylists;
    std::optional<double> modificationDate;
    QStringList programs;
    QList<int> programTimes;
  };

  GetPLThread();
  void begin(const Inputs& inputs);
  // What a run does, on the caller's thread: gathers the lists; `completed` stays false
  // when the run ended early (an error, or the thread was asked to stop).
  static void gather(const Inputs& inputs, Lists* lists);
  // True from begin() until the lists have been published.
  bool busy() const { return busy_; }

 protected:
  void run() override;

 private:
  void publish();
  Inputs inputs_;
  Lists lists_;
  bool busy_ = false;
};

namespace ThreadsMod {

// The one playlist list thread; none until GetPlayLists first runs.
extern std::unique_ptr<GetPLThread> GetPLThreadA;

}  // namespace ThreadsMod

namespace Library {

// The program lists: the Programs folder's program files with their lengths, the
// empty entry first. Used by the thread's run.
void ReadProgramFiles(const QString& programsFolder, QStringList* programs, QList<int>* times);

}  // namespace Library
