#include "status_page/status_server.h"

// libmicrohttpd rather than a thread-per-request server: one thread polls every
// connection, so a client that trickles its request or never reads its reply holds a
// socket, never a worker, and its stop closes every connection at once whatever they
// hold. A worker pool's read timeout restarts at each byte and its stop waits for them.
#include <microhttpd.h>
#include <netdb.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

#include "station/day_file_name.h"
#include "status_page/folder_space.h"
#include "status_page/history_html.h"
#include "status_page/metrics_text.h"
#include "status_page/page_texts.h"
#include "status_page/screen_png.h"
#include "status_page/station_files.h"
#include "status_page/status_html.h"
#include "status_page/status_json.h"

namespace quarne {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A reader of the screen keeps the loop copying it this long.
constexpr auto ScreenWatchTime = 60s;
// A block ends every few seconds: the wait for the first copy after a while unwatched.
constexpr auto FreshScreenWait = 5s;
// A whole request, headers included, from the connection's opening (or the end of the
// reply before it on a kept connection); a silent or trickling client is cut off then.
constexpr auto RequestTime = 5s;
// A whole reply, to a reader however slow.
constexpr auto ReplyTime = 30s;
// Without a byte either way for this long, a connection is closed.
constexpr unsigned IdleSeconds = 10;
// A browser opens six at a time to one server: a few tabs and dashboards beside them.
constexpr unsigned ConnectionsPerAddress = 32;
constexpr unsigned Connections = 256;
constexpr auto WatchInterval = 100ms;
constexpr auto ScreenPoll = 5ms;

std::int64_t SteadyNowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// The station's signals go to its own thread, which waits for them in its loops.
class StationSignalsBlocked {
 public:
  StationSignalsBlocked() {
    sigset_t blocked;
    sigemptyset(&blocked);
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&blocked, signal_number);
    pthread_sigmask(SIG_BLOCK, &blocked, &previous_);
  }
  ~StationSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  StationSignalsBlocked(const StationSignalsBlocked&) = delete;
  StationSignalsBlocked& operator=(const StationSignalsBlocked&) = delete;

 private:
  sigset_t previous_;
};

struct Reply {
  unsigned status = 200;
  std::string content_type = "text/plain";
  std::string body;
};

Reply PlainText(unsigned status, std::string_view text) { return {status, "text/plain", std::string(text)}; }

// A station file name is made of letters, digits, '_' and '.': a name with an escape
// in it names none, so the path is never unescaped (and "%00" never cuts it short).
std::size_t KeepEscapes(void*, MHD_Connection*, char* text) { return std::strlen(text); }

// One connection as the watch sees it; the address of each is its socket context.
struct Link {
  MHD_socket fd = MHD_INVALID_SOCKET;
  Clock::time_point deadline;
};

// An event stream's bytes not yet taken by its reader: past this, the reader is too
// slow for the station's pace and is cut off.
constexpr std::size_t MostStreamBytes = 64 * 1024;
// A comment line this often on a quiet stream, so that a client gone is found out.
constexpr auto StreamHeartbeat = 15s;
constexpr std::size_t MostStreams = 64;
constexpr int StreamSocketBytes = 64 * 1024;
constexpr std::size_t MostStreamsPerAddress = 8;

// One reader of /events, fed by the watch from the board's event ring.
struct Stream {
  void* owner = nullptr;    // the server's Serving
  MHD_Connection* connection = nullptr;
  Link* link = nullptr;     // none once the connection is closed
  std::string address;      // the client's, for the limit per address
  std::uint64_t next = 0;   // the ring's next event to take
  std::string bytes;        // not yet taken by the reader
  Clock::time_point fed;    // when bytes were last added
  bool suspended = false;   // waiting for bytes
  bool dropped = false;     // too slow, or the server stopping
};

std::string ClientAddress(MHD_Connection* connection) {
  const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
  if (info == nullptr || info->client_addr == nullptr) return {};
  char host[NI_MAXHOST] = "";
  const socklen_t length = info->client_addr->sa_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
  getnameinfo(info->client_addr, length, host, sizeof host, nullptr, 0, NI_NUMERICHOST);
  return host;
}

void AppendEvent(std::string& bytes, StationEventKind kind, std::string_view json) {
  bytes += "event: ";
  bytes += EventName(kind);
  bytes += "\ndata: ";
  bytes += json;
  bytes += "\n\n";
}

// The echo log's lines the page shows.
constexpr std::size_t LastEchoes = 10;

// A request for the screen held until the loop's next copy.
struct ScreenWait {
  MHD_Connection* connection;
  std::int64_t asked_ns;
  Clock::time_point give_up;
};

// Marks a request's context: its connection waited for the screen and was resumed.
char WaitedForScreen;

// A listening socket on `address`, or -1 with errno saying why.
int ListeningSocket(const ListenAddress& address, int& port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(address.port);
  if (getaddrinfo(address.host.c_str(), service.c_str(), &hints, &found) != 0 || found == nullptr) {
    errno = EADDRNOTAVAIL;
    return -1;
  }
  int sock = -1, cause = 0;
  for (const addrinfo* a = found; a != nullptr && sock < 0; a = a->ai_next) {
    sock = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (sock < 0) {
      cause = errno;
      continue;
    }
    // Without SO_REUSEPORT: a port in use is refused, not shared with whoever holds it.
    const int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (bind(sock, a->ai_addr, a->ai_addrlen) != 0 || listen(sock, 128) != 0) {
      cause = errno;
      close(sock);
      sock = -1;
    }
  }
  freeaddrinfo(found);
  if (sock < 0) {
    errno = cause;
    return -1;
  }
  sockaddr_storage bound{};
  socklen_t length = sizeof bound;
  getsockname(sock, reinterpret_cast<sockaddr*>(&bound), &length);
  port = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                                     : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
  return sock;
}

}  // namespace

struct StatusServer::Serving {
  std::shared_ptr<SnapshotBoard> board;
  std::filesystem::path folder;
  DayFileReader read_day_file;
  ScreenPngCache screen_png;
  MHD_Daemon* daemon = nullptr;

  std::mutex mutex;  // links, waits, stopping
  std::list<Link> links;
  std::vector<ScreenWait> waits;
  std::list<Stream> streams;
  bool stopping = false;
  std::condition_variable wake;
  std::thread watch;

  StationSnapshot Figures() const {
    return board->figures.Read([](const StationSnapshot& s) { return s; });
  }

  PageFacts FactsFor(const StationSnapshot& snapshot, bool with_files) const {
    PageFacts facts;
    if (snapshot.published > 0)
      facts.snapshot_age_s = static_cast<double>((SteadyNowNs() - snapshot.published_steady_ns) / 1'000'000) / 1e3;
    facts.disk_free_bytes = FreeBytesIn(folder);
    if (with_files) facts.station_files = StationFilesIn(folder);
    return facts;
  }

  Reply Page() const {
    const StationSnapshot snapshot = Figures();
    PageFacts facts = FactsFor(snapshot, true);
    facts.days = PastDaysIn(folder, read_day_file);
    if (snapshot.published > 0) facts.last_echoes = LastEchoLines(folder, snapshot.day_file.view(), LastEchoes);
    facts.screen_copied = board->screen.Read([](const ScreenCopy& copy) { return copy.copies > 0; });
    return {200, "text/html; charset=utf-8", StatusHtml(snapshot, facts)};
  }

  Reply Metrics() const {
    const StationSnapshot snapshot = Figures();
    return {200, std::string(MetricsContentType), MetricsText(snapshot, FactsFor(snapshot, false))};
  }

  Reply Days() const { return {200, "application/json", DaysJson(PastDaysIn(folder, read_day_file))}; }

  Reply Day(std::string_view stamp) const {
    const auto day = stamp.size() == 8 ? ReadPastDay(folder, DayFileNameOf(stamp), read_day_file) : std::nullopt;
    if (!day) return PlainText(404, page_texts::NotFound);
    return {200, "text/html; charset=utf-8", DayHtml(*day, LastEchoLines(folder, day->file, SIZE_MAX))};
  }

  Reply Status() const {
    const StationSnapshot snapshot = Figures();
    return {200, "application/json", StatusJson(snapshot, FactsFor(snapshot, false))};
  }

  Reply Screen() {
    const std::string png =
        board->screen.Read([&](const ScreenCopy& copy) { return copy.copies > 0 ? screen_png.PngOf(copy) : ""; });
    if (png.empty()) return PlainText(503, page_texts::NoScreenYet);
    return {200, "image/png", png};
  }

  Reply File(std::string_view name) const {
    const auto file = ReadStationFile(folder, name);
    if (!file) return PlainText(404, page_texts::NotFound);
    return {200, std::string(file->content_type), file->bytes};
  }

  Reply Answer(std::string_view path) {
    if (path == "/") return Page();
    if (path == "/status.json") return Status();
    if (path == "/metrics") return Metrics();
    if (path == "/screen.png") return Screen();
    if (path == "/days.json") return Days();
    if (path.starts_with("/day/")) return Day(path.substr(5));
    if (path == "/files/") return {200, "text/html; charset=utf-8", FilesIndexHtml(StationFilesIn(folder))};
    if (path.starts_with("/files/")) return File(path.substr(7));
    return PlainText(404, page_texts::NotFound);
  }

  // After a while without readers the copy is old: the next block end renews it,
  // unless the loop is elsewhere (paused, calibrating), when the old copy is all there
  // is. The connection waits suspended, holding no thread; true when it does.
  bool HoldForFreshScreen(MHD_Connection* connection) {
    const std::int64_t asked_ns = SteadyNowNs();
    const bool unwatched = board->screen_watch.Watch(asked_ns, std::chrono::nanoseconds(ScreenWatchTime).count());
    if (!unwatched || !Acquiring(FactsFor(Figures(), false))) return false;
    std::lock_guard lock(mutex);
    if (stopping) return false;
    MHD_suspend_connection(connection);
    waits.push_back({connection, asked_ns, Clock::now() + FreshScreenWait});
    wake.notify_one();
    return true;
  }

  Link* LinkOf(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    return info != nullptr ? static_cast<Link*>(info->socket_context) : nullptr;
  }

  void ReplyBy(Link* link, Clock::duration time) {
    std::lock_guard lock(mutex);
    if (link != nullptr) link->deadline = Clock::now() + time;
  }

  // The reader of a stream: what is there, or the connection suspended until the watch
  // brings more. Holds no thread while it waits.
  ssize_t ReadStream(Stream& stream, char* into, std::size_t room) {
    std::lock_guard lock(mutex);
    if (stopping || stream.dropped) return MHD_CONTENT_READER_END_WITH_ERROR;
    if (stream.bytes.empty()) {
      stream.suspended = true;
      MHD_suspend_connection(stream.connection);
      return 0;
    }
    const std::size_t taken = std::min(room, stream.bytes.size());
    std::memcpy(into, stream.bytes.data(), taken);
    stream.bytes.erase(0, taken);
    return static_cast<ssize_t>(taken);
  }

  void StreamEnded(Stream* ended) {
    std::lock_guard lock(mutex);
    streams.remove_if([&](const Stream& stream) { return &stream == ended; });
  }

  MHD_Result Events(MHD_Connection* connection) {
    const std::string address = ClientAddress(connection);
    Stream* stream = nullptr;
    {
      std::lock_guard lock(mutex);
      const auto from_address = std::count_if(streams.begin(), streams.end(), [&](const Stream& s) { return s.address == address; });
      if (!stopping && streams.size() < MostStreams && static_cast<std::size_t>(from_address) < MostStreamsPerAddress) {
        Stream& added = streams.emplace_back();
        added.owner = this;
        added.connection = connection;
        added.link = LinkOf(connection);
        // A stream has no end: none of a reply's time, only its buffer's bound.
        if (added.link != nullptr) {
          added.link->deadline = Clock::time_point::max();
          // Else the system lets a reader that reads nothing hold megabytes of it.
          setsockopt(added.link->fd, SOL_SOCKET, SO_SNDBUF, &StreamSocketBytes, sizeof StreamSocketBytes);
        }
        added.address = address;
        added.next = board->events.Next();
        added.fed = Clock::now();
        // A new reader hears at once what state the station is in.
        if (const auto status = board->events.At(board->events.LastStatus()))
          AppendEvent(added.bytes, StationEventKind::Status, status->json.view());
        added.bytes.insert(0, "retry: 5000\n\n");
        stream = &added;
      }
    }
    if (stream == nullptr) return Queue(connection, PlainText(503, page_texts::TooManyStreams), false);
    MHD_Response* response = MHD_create_response_from_callback(
        MHD_SIZE_UNKNOWN, 4096,
        [](void* cls, std::uint64_t, char* into, std::size_t room) {
          auto* s = static_cast<Stream*>(cls);
          return static_cast<Serving*>(s->owner)->ReadStream(*s, into, room);
        },
        stream, [](void* cls) {
          auto* s = static_cast<Stream*>(cls);
          static_cast<Serving*>(s->owner)->StreamEnded(s);
        });
    if (response == nullptr) {
      StreamEnded(stream);
      return MHD_NO;
    }
    MHD_add_response_header(response, "Content-Type", "text/event-stream; charset=utf-8");
    MHD_add_response_header(response, "Cache-Control", "no-store");
    MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
    const MHD_Result queued = MHD_queue_response(connection, 200, response);
    MHD_destroy_response(response);
    return queued;
  }

  MHD_Result Queue(MHD_Connection* connection, const Reply& reply, bool allow_header) {
    MHD_Response* response =
        MHD_create_response_from_buffer(reply.body.size(), const_cast<char*>(reply.body.data()), MHD_RESPMEM_MUST_COPY);
    if (response == nullptr) return MHD_NO;
    MHD_add_response_header(response, "Content-Type", reply.content_type.c_str());
    MHD_add_response_header(response, "Cache-Control", "no-store");
    MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
    if (allow_header) MHD_add_response_header(response, "Allow", "GET, HEAD");
    const MHD_Result queued = MHD_queue_response(connection, reply.status, response);
    MHD_destroy_response(response);
    return queued;
  }

  MHD_Result Request(MHD_Connection* connection, std::string_view method, std::string_view path, void** context) {
    Reply reply;
    const bool get = method == "GET" || method == "HEAD";
    if (*context == nullptr) ReplyBy(LinkOf(connection), ReplyTime);
    if (method == "GET" && path == "/events") return Events(connection);
    if (!get) {
      reply = PlainText(405, page_texts::MethodNotAllowed);
    } else {
      if (path == "/screen.png" && *context == nullptr) {
        *context = &WaitedForScreen;
        if (HoldForFreshScreen(connection)) return MHD_YES;
      }
      reply = Answer(path);
    }
    return Queue(connection, reply, !get);
  }

  void Opened(MHD_Connection* connection, void** socket_context) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    std::lock_guard lock(mutex);
    links.push_back({info != nullptr ? info->connect_fd : MHD_INVALID_SOCKET, Clock::now() + RequestTime});
    *socket_context = &links.back();
  }

  // Called before the library closes the socket, so the watch never touches a number
  // the system has given to another file.
  void Closed(void* socket_context) {
    std::lock_guard lock(mutex);
    for (Stream& stream : streams)
      if (stream.link == socket_context) stream.link = nullptr;
    links.remove_if([&](const Link& link) { return &link == socket_context; });
  }

  // Brings each stream the ring's events since it last looked; mutex held. A stream
  // whose reader leaves too much untaken is cut off.
  void FeedStreams(Clock::time_point now) {
    if (streams.empty()) return;
    const std::uint64_t next = board->events.Next();
    for (Stream& stream : streams) {
      if (stream.dropped) continue;
      for (; stream.next < next; ++stream.next)
        if (const auto event = board->events.At(stream.next)) AppendEvent(stream.bytes, event->kind, event->json.view());
      if (now - stream.fed >= StreamHeartbeat && stream.bytes.empty()) stream.bytes = ":\n\n";
      if (!stream.bytes.empty()) stream.fed = now;
      if (stream.bytes.size() > MostStreamBytes) {
        stream.dropped = true;
        stream.bytes.clear();
        stream.bytes.shrink_to_fit();
        if (stream.link != nullptr) stream.link->deadline = now;
      }
      if (stream.suspended && (stream.dropped || !stream.bytes.empty())) {
        stream.suspended = false;
        MHD_resume_connection(stream.connection);
      }
    }
  }

  // Cuts off the connections past their time and resumes the screen's waits once the
  // loop has copied the screen (or given up on it). shutdown() leaves the socket to the
  // library, which sees it end and closes it.
  void Watch() {
    std::unique_lock lock(mutex);
    while (!stopping) {
      wake.wait_for(lock, waits.empty() ? std::chrono::duration_cast<Clock::duration>(WatchInterval) : ScreenPoll);
      const auto now = Clock::now();
      for (Link& link : links)
        if (link.fd != MHD_INVALID_SOCKET && now >= link.deadline) {
          shutdown(link.fd, SHUT_RDWR);
          link.fd = MHD_INVALID_SOCKET;
        }
      FeedStreams(now);
      const std::int64_t copied_ns = board->screen_watch.UpToDateAt();
      std::erase_if(waits, [&](const ScreenWait& wait) {
        if (stopping || (copied_ns < wait.asked_ns && now < wait.give_up)) return false;
        MHD_resume_connection(wait.connection);
        return true;
      });
    }
  }

  void Stop() {
    {
      std::lock_guard lock(mutex);
      if (daemon == nullptr) return;
      stopping = true;
      for (const ScreenWait& wait : waits) MHD_resume_connection(wait.connection);
      waits.clear();
      for (Stream& stream : streams) {
        stream.dropped = true;
        if (stream.suspended) MHD_resume_connection(stream.connection);
        stream.suspended = false;
      }
    }
    wake.notify_one();
    watch.join();
    // Closes every connection, whatever it holds, and the listening socket.
    MHD_stop_daemon(daemon);
    daemon = nullptr;
  }
};

StatusServer::StatusServer(std::shared_ptr<SnapshotBoard> board, std::filesystem::path station_folder,
                           DayFileReader read_day_file)
    : serving_(std::make_unique<Serving>()) {
  serving_->board = std::move(board);
  serving_->folder = std::move(station_folder);
  serving_->read_day_file = std::move(read_day_file);
}

StatusServer::~StatusServer() { Stop(); }

std::optional<int> StatusServer::Start(const ListenAddress& address, std::string& error) {
  Serving& s = *serving_;
  int port = 0;
  errno = 0;
  const int sock = ListeningSocket(address, port);
  if (sock < 0) {
    const int cause = errno;
    error = "cannot listen on " + PageUrl(address) + (cause != 0 ? std::string(": ") + std::strerror(cause) : "");
    return std::nullopt;
  }
  const MHD_AccessHandlerCallback on_request = [](void* cls, MHD_Connection* connection, const char* url,
                                                  const char* method, const char*, const char*,
                                                  std::size_t* upload_size, void** context) {
    *upload_size = 0;  // a body, which nothing here takes, is dropped
    return static_cast<Serving*>(cls)->Request(connection, method, url, context);
  };
  const MHD_NotifyConnectionCallback on_connection = [](void* cls, MHD_Connection* connection,
                                                        void** socket_context, MHD_ConnectionNotificationCode code) {
    if (code == MHD_CONNECTION_NOTIFY_STARTED)
      static_cast<Serving*>(cls)->Opened(connection, socket_context);
    else
      static_cast<Serving*>(cls)->Closed(*socket_context);
  };
  // The next request on a kept connection has its own time.
  const MHD_RequestCompletedCallback on_completed = [](void* cls, MHD_Connection* connection, void**,
                                                       MHD_RequestTerminationCode) {
    auto* serving = static_cast<Serving*>(cls);
    serving->ReplyBy(serving->LinkOf(connection), RequestTime);
  };
  const StationSignalsBlocked blocked;
  s.daemon = MHD_start_daemon(
      MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME, 0, nullptr, nullptr, on_request,
      &s, MHD_OPTION_LISTEN_SOCKET, static_cast<MHD_socket>(sock), MHD_OPTION_CONNECTION_TIMEOUT, IdleSeconds,
      MHD_OPTION_PER_IP_CONNECTION_LIMIT, ConnectionsPerAddress, MHD_OPTION_CONNECTION_LIMIT, Connections,
      MHD_OPTION_CONNECTION_MEMORY_LIMIT, static_cast<std::size_t>(64 * 1024), MHD_OPTION_NOTIFY_CONNECTION,
      on_connection, &s, MHD_OPTION_NOTIFY_COMPLETED, on_completed, &s, MHD_OPTION_UNESCAPE_CALLBACK, KeepEscapes,
      nullptr, MHD_OPTION_END);
  if (s.daemon == nullptr) {
    close(sock);
    error = "cannot serve on " + PageUrl(address);
    return std::nullopt;
  }
  s.watch = std::thread([&s] { s.Watch(); });
  return port;
}

void StatusServer::Stop() { serving_->Stop(); }

}  // namespace quarne
