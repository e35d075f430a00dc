#include <QCoreApplication>
#include <QFile>
#include <QFutureWatcher>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "log/Logging.h"
#include "platform/Calendar.h"
#include "podcasts/ChannelFetch.h"
#include "podcasts/ParseSteps.h"
#include "podcasts/PodcastModule.h"
#include "podcasts/PodcastObjects.h"
#include "podcasts/PodcastPageView.h"
#include "settings/PreferenceValues.h"
#include "store/Module1.h"
#include "store/StateReset.h"
#include "store/SystemServices.h"
#include "store/TextValues.h"

namespace {

int& stallSeconds() {
  static int seconds = 60;
  return seconds;
}

// Every answer, whichever channel it belongs to, enables Get again when the address
// field holds an address.
void enableGetButton() {
  PodcastPageView* view = PodcastModule::CurrentPodcastPageView();
  if (view && !view->UrlFieldText().isEmpty()) view->SetGetButtonEnabled(true);
}

PodcastChannel sharedChannel(const PodcastChannelClass* channel) {
  for (const PodcastChannel& listed : PodcastModule::PodcastChannels)
    if (listed.get() == channel) return listed;
  return {};
}

void tellFailure(const QString& message, bool userAsked) {
  if (userAsked) Module1::Alert(message, QString(), 0);
  Logging::LogError(message);
}

void markFeedReceived(PodcastChannelClass& channel) {
  channel.FeedLastChecked = platform::sqlDateTimeText(Logging::Now());
  channel.NextCheckTotalSeconds =
      PodcastModule::NextCheckFrom(channel, PodcastModule::MonotonicSeconds());
}

// Whether the channel takes the answer: it is made into a feed for the parse (kept in
// PreparedFeed), and refused, logged, when it is no whole feed or gives no episodes to a
// channel that has some; nothing stored changes then (not the feed, its digest, the lists
// or the files). The same bytes as the stored feed change nothing and are taken.
bool takesFeedAnswer(PodcastChannelClass& channel, const QString& url, const QByteArray& body) {
  if (body == channel.RAWfeed) return true;
  std::shared_ptr<podcasts::parse::PreparedFeed> prepared = channel.PreparedFeed;
  if (!prepared || prepared->feed.constData() != body.constData())
    prepared =
        podcasts::parse::PrepareFeed(body, channel.URL, podcasts::parse::EpisodesFolderOf(channel));
  if (!prepared->wholeFeedProblem)
    prepared->wholeFeedProblem = podcasts::parse::WholeFeedProblem(body);
  const QString answer = QStringLiteral("The podcast feed answer from ") + url +
                         QStringLiteral(" for ") + channel.Name;
  const QString kept = QStringLiteral("; the stored feed and its episodes are kept");
  if (!prepared->wholeFeedProblem->isEmpty()) {
    channel.PreparedFeed.reset();
    tellFailure(answer + QStringLiteral(" is not a whole feed (") + *prepared->wholeFeedProblem +
                    u')' + kept,
                channel.UserInitiated);
    return false;
  }
  if (prepared->episodes.empty() && !channel.Episodes.empty()) {
    channel.PreparedFeed.reset();
    tellFailure(answer + QStringLiteral(" has no episodes in the answer") + kept,
                channel.UserInitiated);
    return false;
  }
  channel.PreparedFeed = std::move(prepared);
  return true;
}

void resetAnswersInTurn();

void resetFetching() {
  stallSeconds() = 60;
  GetterWindow::close();
  resetAnswersInTurn();
}

[[maybe_unused]] const bool kResetRegistered =
    store::RegisterReset(store::ResetRank::Records, "podcast fetching", &resetFetching);

constexpr char kFeedUrlMarker[] = "feedUrl\":\"http";

// Whether the answer to a request of `url` is taken as a directory page.
bool isDirectoryPage(const QString& url) {
  const QString& prefix = PodcastModule::DirectoryPagePrefix;
  return !prefix.isEmpty() && url.contains(prefix);
}

}  // namespace

ChannelFetchState::ChannelFetchState(PodcastChannelClass* owner) : channel(owner) {
  // Listens for its own requests only; the connection ends with this object.
  connect(&PodcastModule::PodcastHttp(), &platform::Http::finished, this,
          [this](const platform::HttpResult& result) {
            if (result.id == 0) return;
            if (result.id == feedRequest) {
              if (result.cancelled) {
                feedRequest = 0;
                return;
              }
              if (result.error.isEmpty() && !isDirectoryPage(result.url) &&
                  store::findBytes(result.body, "<channel>") >= 0) {
                takeFeedWhenMade(result);
                return;
              }
              feedRequest = 0;
              if (result.error.isEmpty())
                channel->Event_ContentReceived(result.url, result.status, result.body);
              else
                channel->Event_Error(result.error);
            } else if (result.id == artworkRequest) {
              takeArtworkWhenRead(result);
            }
          });
}

namespace {

// Answers ready for the main thread: feeds made on a parse thread, artwork written. One is
// taken per pass of the event loop, so that many arriving together never hold the loop
// for long. An answer whose channel went meanwhile is dropped.
class AnswersInTurn {
 public:
  static AnswersInTurn& instance() {
    static AnswersInTurn answers;
    return answers;
  }

  void add(ChannelFetchState* state, std::function<void()> take) {
    answers_.push_back({state, std::move(take)});
    if (!timer_) {
      // A child of the application object, so it goes with the event loop it serves.
      timer_ = new QTimer(QCoreApplication::instance());
      timer_->setInterval(0);
      QObject::connect(timer_, &QTimer::timeout, [this] { takeOne(); });
    }
    timer_->start();
  }

  void clear() {
    answers_.clear();
    if (timer_) timer_->stop();
  }

 private:
  struct Answer {
    QPointer<ChannelFetchState> state;
    std::function<void()> take;
  };

  void takeOne() {
    if (answers_.empty()) {
      timer_->stop();
      return;
    }
    Answer answer = std::move(answers_.front());
    answers_.pop_front();
    if (answers_.empty()) timer_->stop();
    if (answer.state) answer.take();
  }

  std::deque<Answer> answers_;
  QPointer<QTimer> timer_;
};

void resetAnswersInTurn() { AnswersInTurn::instance().clear(); }

}  // namespace

void ChannelFetchState::takeInTurn(std::function<void()> take) {
  AnswersInTurn::instance().add(this, std::move(take));
}

void ChannelFetchState::takeArtworkWhenRead(const platform::HttpResult& result) {
  // The picture's file is read on a worker thread while the event loop goes on, so the
  // main thread only moves it into place; the request stays under way until then.
  if (result.cancelled || !result.error.isEmpty() || result.status != 200 ||
      artworkFile.isEmpty()) {
    takeInTurn([this, result] { takeArtwork(result, std::nullopt); });
    return;
  }
  auto* read = new QFutureWatcher<std::optional<QByteArray>>(this);
  connect(read, &QFutureWatcherBase::finished, this, [this, read, result] {
    read->deleteLater();
    takeInTurn([this, result, bytes = read->result()] { takeArtwork(result, bytes); });
  });
  read->setFuture(PodcastModule::ReadFileInBackground(artworkFile));
}

void ChannelFetchState::takeArtwork(const platform::HttpResult& result,
                                    const std::optional<QByteArray>& bytes) {
  // A newer artwork request or the channel's removal dropped it (and its file) meanwhile.
  if (artworkRequest != result.id) return;
  artworkRequest = 0;
  const QString file = artworkFile;
  artworkFile.clear();
  if (!result.cancelled && result.error.isEmpty()) {
    if (bytes)
      channel->Event_FileReceived(result.url, result.status, file, *bytes);
    else
      channel->Event_FileReceived(result.url, result.status, file);
  }
  QFile::remove(file);  // whatever was not taken
  if (!result.cancelled && !result.error.isEmpty()) channel->Event_Error(result.error);
}

void ChannelFetchState::takeFeedWhenMade(const platform::HttpResult& result) {
  // The feed is made on a parse thread while the event loop goes on; the answer counts as
  // received once it is made. The request stays under way until then: a newer request or
  // the channel's removal drops it, as it drops an answer still in transfer. The same
  // feed as last parsed needs nothing made: its parse keeps what it has.
  if (!channel->Digest.isEmpty() && result.body == channel->DigestedFeed) {
    takeInTurn([this, result] { takeAnswer(result, nullptr); });
    return;
  }
  auto* made = new QFutureWatcher<std::shared_ptr<podcasts::parse::PreparedFeed>>(this);
  connect(made, &QFutureWatcherBase::finished, this, [this, made, result] {
    made->deleteLater();
    takeInTurn([this, result, prepared = made->result()] { takeAnswer(result, prepared); });
  });
  made->setFuture(podcasts::parse::PrepareFeedInBackground(
      result.body, channel->URL, podcasts::parse::EpisodesFolderOf(*channel), true));
}

void ChannelFetchState::takeAnswer(const platform::HttpResult& result,
                                   std::shared_ptr<podcasts::parse::PreparedFeed> prepared) {
  if (feedRequest != result.id) return;
  feedRequest = 0;
  channel->PreparedFeed = std::move(prepared);
  channel->Event_ContentReceived(result.url, result.status, result.body);
}

namespace PodcastModule {

platform::Http& PodcastHttp() {
  static QPointer<platform::Http> http;
  if (!http) http = new platform::Http(QCoreApplication::instance());
  return *http;
}

void SetStallSeconds(int seconds) { stallSeconds() = seconds; }

QString FeedUserAgent() {
  return QStringLiteral("Mozilla/5.0 (Macintosh; macOS ") + Module1::CurrentOSVersion +
         QStringLiteral(") Quillstone Scheduler/") + Logging::ShortVersion();
}

QString WebAddress(const QString& text) {
  return platform::WebAddress(text, platform::AddressReading::Tolerant);
}

platform::HttpRequest FeedRequest(const QString& url, qint64 maxBytes) {
  platform::HttpRequest request;
  // libcurl refuses an address with a literal space: it goes out encoded.
  const QString address = WebAddress(url);
  request.url = address.isEmpty() ? url : address;
  request.headers = {
      {"Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"},
      {"Accept-Encoding", "gzip, deflate, br"},
      {"Accept-Language", "en-US,en;q=0.5"},
      {"Connection", "keep-alive"},
      {"DNT", "1"},
      {"Upgrade-Insecure-Requests", "1"},
      {"User-Agent", FeedUserAgent().toUtf8()},
  };
  request.maxBytes = maxBytes;
  request.protocols = "http,https";
  request.maxRedirects = 10;
  request.connectTimeoutMs = 60000;
  request.lowSpeedSeconds = stallSeconds();
  request.lowSpeedBytes = 1;
  return request;
}

namespace {

// Drops the element that begins at `from` (a "<script", "<style" or "<!--") up to and
// including its end mark; an element without one runs to the end of the page.
void dropElements(QByteArray& html, const QByteArray& open, const QByteArray& close) {
  qsizetype from = 0;
  while ((from = html.indexOf(open, from)) >= 0) {
    const qsizetype end = html.indexOf(close, from + open.size());
    html.remove(from, end < 0 ? html.size() - from : end + close.size() - from);
  }
}

QByteArray utf8Of(uint code) {
  const bool usable = code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
  const char32_t character = usable ? char32_t(code) : char32_t(0xFFFD);
  return QString::fromUcs4(&character, 1).toUtf8();
}

// The bytes that the reference at `from` (an "&") stands for, and its length; none for an
// unknown name or a malformed reference, which stays as written.
std::optional<std::pair<QByteArray, qsizetype>> reference(const QByteArray& text, qsizetype from) {
  const qsizetype end = text.indexOf(';', from);
  if (end < 0 || end - from > 12) return std::nullopt;
  const QByteArray name = text.mid(from + 1, end - from - 1);
  const qsizetype length = end - from + 1;
  if (name.startsWith('#')) {
    bool ok = false;
    const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
    const uint code = name.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
    if (!ok) return std::nullopt;
    return std::pair{utf8Of(code), length};
  }
  static const std::pair<const char*, const char*> kNamed[] = {
      {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", "\xc2\xa0"}};
  for (const auto& [entity, bytes] : kNamed)
    if (name == entity) return std::pair{QByteArray(bytes), length};
  return std::nullopt;
}

}  // namespace

QByteArray PageText(const QByteArray& html) {
  QByteArray page = html;
  dropElements(page, "<!--", "-->");
  for (const char* element : {"script", "style"}) {
    // Either letter case, as browsers take tags.
    for (const QByteArray& name : {QByteArray(element), QByteArray(element).toUpper()})
      dropElements(page, "<" + name, "</" + name + ">");
  }
  QByteArray text;
  text.reserve(page.size());
  for (qsizetype i = 0; i < page.size();) {
    const char c = page[i];
    if (c == '<') {
      const qsizetype close = page.indexOf('>', i);
      if (close < 0) {
        text.append(page.mid(i));  // a "<" that opens no tag stays, as does all after it
        break;
      }
      i = close + 1;
    } else if (c == '&') {
      if (const auto decoded = reference(page, i)) {
        text.append(decoded->first);
        i += decoded->second;
      } else {
        text.append(c);
        ++i;
      }
    } else {
      text.append(c);
      ++i;
    }
  }
  return text;
}

bool FetchUnderWay(const PodcastChannelClass& channel) {
  if (channel.fetch && (channel.fetch->feedRequest || channel.fetch->artworkRequest)) return true;
  if (!GetterWindow::exists()) return false;
  const PodcastHTMLViewer& viewer = GetterWindow::instance().PodcastHTMLViewer1();
  return viewer.Loading() && viewer.PodcastC.get() == &channel;
}

ChannelFetchState& FetchState(PodcastChannelClass& channel) {
  if (!channel.fetch) channel.fetch = std::make_shared<ChannelFetchState>(&channel);
  return *channel.fetch;
}

}  // namespace PodcastModule

void PodcastChannelClass::GetFeed(bool userAsked) {
  // 1–2. Not yet confirmed by the user, or no web address: nothing at all.
  if (!FirstURLGet) return;
  if (URL.left(4).compare(QLatin1String("http"), Qt::CaseInsensitive) != 0) return;
  // 3.
  if (userAsked) UserInitiated = true;
  // 6. An address no request can be made of ("httpx:", no host).
  if (!platform::IsWebAddress(URL, platform::AddressReading::Tolerant)) {
    tellFailure(QStringLiteral("Error getting podcast URL: ") + URL, userAsked);
    return;
  }
  // 4–5. One request per channel: this one replaces any still under way.
  CancelRequests();
  ChannelFetchState& state = PodcastModule::FetchState(*this);
  state.feedRequest = PodcastModule::PodcastHttp().start(
      PodcastModule::FeedRequest(URL, PodcastModule::kFeedMaxBytes));
}

void PodcastChannelClass::Event_ContentReceived(const QString& url, int, const QByteArray& body) {
  enableGetButton();
  if (isDirectoryPage(url)) {
    // A directory page: its feed address is fetched; the page itself never becomes the feed.
    PodcastModule::FetchState(*this).directoryPage = body;
    const qsizetype marker = store::findBytes(body, kFeedUrlMarker);
    const qsizetype start = marker < 0 ? -1 : marker + 10;
    const qsizetype end = start < 0 ? -1 : body.indexOf('"', start);
    const QString address = end < 0 ? QString() : QString::fromUtf8(body.mid(start, end - start));
    if (!platform::IsWebAddress(address, platform::AddressReading::Tolerant)) {
      tellFailure(QStringLiteral("No feed address on directory page: ") + URL, UserInitiated);
      return;
    }
    URL = address;
    MarkChanged();
    const PodcastChannel& selected = PodcastModule::SelectedPodcast;
    if (PodcastPageView* view = PodcastModule::CurrentPodcastPageView();
        view && selected && selected->Serial == Serial)
      view->SetUrlFieldText(address);
    GetFeed(false);
    return;
  }
  if (store::findBytes(body, "<channel>") >= 0) {
    // Parsed first, then stored: an answer that is no whole feed changes nothing.
    if (!takesFeedAnswer(*this, url, body)) return;
    markFeedReceived(*this);
    RAWfeed = body;
    MarkChanged();
    ParseXMLtoChannel();
    DownloadImage();
    return;
  }
  // Not a feed: the page is read once more as a browser would show its text.
  if (const PodcastChannel channel = sharedChannel(this))
    GetterWindow::instance().PodcastHTMLViewer1().Load(channel, url);
}

void PodcastChannelClass::Event_Error(const QString& message) {
  enableGetButton();
  if (UserInitiated) Module1::Alert(message, QString(), 0);
  Logging::LogError(QStringLiteral("Error getting podcast feed URL: ") + URL +
                    QStringLiteral(" : ") + message);
}

void PodcastChannelClass::CancelRequests() {
  if (!fetch) return;
  platform::Http& http = PodcastModule::PodcastHttp();
  // The answers of cancelled requests are dropped when they come (their ids are gone).
  if (fetch->feedRequest) http.cancel(fetch->feedRequest);
  if (fetch->artworkRequest) {
    http.cancel(fetch->artworkRequest);
    // Its name is its own: gone at once, while the transfer still holds it open.
    QFile::remove(fetch->artworkFile);
    fetch->artworkFile.clear();
  }
  fetch->feedRequest = 0;
  fetch->artworkRequest = 0;
  if (GetterWindow::exists()) {
    PodcastHTMLViewer& viewer = GetterWindow::instance().PodcastHTMLViewer1();
    if (viewer.PodcastC.get() == this) viewer.Stop();
  }
}

PodcastHTMLViewer::PodcastHTMLViewer(QObject* parent) : QObject(parent) {
  connect(&PodcastModule::PodcastHttp(), &platform::Http::finished, this,
          [this](const platform::HttpResult& result) {
            if (result.id == 0 || result.id != request_) return;
            request_ = 0;
            if (result.cancelled) return;
            if (!result.error.isEmpty()) {
              Event_Error(0, result.error);
              return;
            }
            // A page that is itself a feed is taken as it stands; any other gives its text.
            text_ = store::findBytes(result.body, "<channel>") >= 0
                        ? result.body
                        : PodcastModule::PageText(result.body);
            completeWhenMade(result.effectiveUrl);
          });
}

PodcastHTMLViewer::~PodcastHTMLViewer() { Stop(); }

void PodcastHTMLViewer::Load(const PodcastChannel& channel, const QString& url) {
  Stop();
  PodcastC = channel;
  request_ = PodcastModule::PodcastHttp().start(
      PodcastModule::FeedRequest(url, PodcastModule::kPageMaxBytes));
}

void PodcastHTMLViewer::Stop() {
  if (request_) PodcastModule::PodcastHttp().cancel(request_);
  request_ = 0;
  preparing_ = false;
  ++turn_;
  PodcastC.reset();
}

void PodcastHTMLViewer::completeWhenMade(const QString& url) {
  const PodcastChannel channel = PodcastC;
  if (!channel || store::findBytes(text_, "<channel>") < 0 || text_ == channel->RAWfeed) {
    Event_DocumentComplete(url);
    return;
  }
  preparing_ = true;
  auto* made = new QFutureWatcher<std::shared_ptr<podcasts::parse::PreparedFeed>>(this);
  connect(made, &QFutureWatcherBase::finished, this, [this, made, url, turn = turn_] {
    made->deleteLater();
    if (turn != turn_ || !preparing_ || !PodcastC) return;
    preparing_ = false;
    PodcastC->PreparedFeed = made->result();
    Event_DocumentComplete(url);
  });
  made->setFuture(podcasts::parse::PrepareFeedInBackground(
      text_, channel->URL, podcasts::parse::EpisodesFolderOf(*channel), true));
}

void PodcastHTMLViewer::Event_DocumentComplete(const QString&) {
  const PodcastChannel channel = PodcastC;
  if (!channel) {
    PodcastModule::CanCloseGetterWindow = true;
    return;
  }
  try {
    // A page without a feed changes nothing: the channel keeps its feed and episodes.
    if (store::findBytes(text_, "<channel>") < 0) {
      tellFailure(QStringLiteral("No podcast feed found at: ") + channel->URL,
                  channel->UserInitiated);
      PodcastModule::CanCloseGetterWindow = true;
      return;
    }
    if (!takesFeedAnswer(*channel, channel->URL, text_)) {
      PodcastModule::CanCloseGetterWindow = true;
      return;
    }
    markFeedReceived(*channel);
    channel->RAWfeed = text_;
    channel->MarkChanged();
    channel->ParseXMLtoChannel();
    channel->DownloadImage();
    PodcastModule::CanCloseGetterWindow = true;
  } catch (const std::exception& e) {
    // Ends there, as the page viewer's handler ends at every failure.
    PodcastModule::LogFailure(QStringLiteral("taking the feed page of ") + channel->Name, e);
  }
}

void PodcastHTMLViewer::Event_Error(int, const QString&) {
  PodcastModule::CanCloseGetterWindow = true;
}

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
