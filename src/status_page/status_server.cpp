#include "status_page/status_server.h"

#include <httplib.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

#include "status_page/folder_space.h"
#include "status_page/page_texts.h"
#include "status_page/screen_png.h"
#include "status_page/station_files.h"
#include "status_page/status_html.h"
#include "status_page/status_json.h"

namespace quarne {

namespace {

using namespace std::chrono_literals;

// A reader of the screen keeps the loop copying it this long.
constexpr auto ScreenWatchTime = 60s;
// A block ends every few seconds: the wait for the first copy after a while unwatched.
constexpr auto FreshScreenWait = 5s;
constexpr auto FreshScreenPoll = 5ms;
constexpr std::size_t Workers = 4;

std::int64_t SteadyNowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void SetPlainText(httplib::Response& response, int status, std::string_view text) {
  response.status = status;
  response.set_content(std::string(text), "text/plain");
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

}  // namespace

struct StatusServer::Serving {
  std::shared_ptr<SnapshotBoard> board;
  std::filesystem::path folder;
  httplib::Server http;
  std::thread thread;
  std::atomic<bool> stopping{false};
  std::atomic<bool> listening_ended{false};
  ScreenPngCache screen_png;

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

  void ServePage(httplib::Response& response) const {
    const StationSnapshot snapshot = Figures();
    response.set_content(StatusHtml(snapshot, FactsFor(snapshot, true)), "text/html; charset=utf-8");
  }

  void ServeStatus(httplib::Response& response) const {
    const StationSnapshot snapshot = Figures();
    response.set_content(StatusJson(snapshot, FactsFor(snapshot, false)), "application/json");
  }

  // After a while without readers the copy is old: the next block end renews it,
  // unless the loop is elsewhere (paused, calibrating), when the old copy is all there is.
  void WaitForFreshScreen(std::int64_t asked_ns) const {
    if (!Acquiring(FactsFor(Figures(), false))) return;
    const auto give_up = std::chrono::steady_clock::now() + FreshScreenWait;
    while (board->screen_watch.UpToDateAt() < asked_ns && !stopping && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(FreshScreenPoll);
  }

  void ServeScreen(httplib::Response& response) {
    const std::int64_t asked_ns = SteadyNowNs();
    const bool unwatched =
        board->screen_watch.Watch(asked_ns, std::chrono::nanoseconds(ScreenWatchTime).count());
    if (unwatched) WaitForFreshScreen(asked_ns);
    const std::string png =
        board->screen.Read([&](const ScreenCopy& copy) { return copy.copies > 0 ? screen_png.PngOf(copy) : ""; });
    if (png.empty()) return SetPlainText(response, 503, page_texts::NoScreenYet);
    response.set_content(png, "image/png");
  }

  void ServeFile(const httplib::Request& request, httplib::Response& response) const {
    const auto file = ReadStationFile(folder, request.matches[1].str());
    if (!file) return SetPlainText(response, 404, page_texts::NotFound);
    response.set_content(file->bytes, std::string(file->content_type));
  }

  void Route() {
    http.new_task_queue = [] { return new httplib::ThreadPool(Workers); };
    // Without the library's SO_REUSEPORT a port in use is refused, not shared with
    // whoever holds it.
    http.set_socket_options([](socket_t sock) {
      const int yes = 1;
      setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // The head and the body go out in two writes: without this the second waits for the
    // client's delayed acknowledgement of the first on a kept connection.
    http.set_tcp_nodelay(true);
    // A connection left open holds a worker, and the end of the serving, this long.
    http.set_keep_alive_timeout(1);
    http.set_read_timeout(2);
    http.set_default_headers({{"Cache-Control", "no-store"}, {"X-Content-Type-Options", "nosniff"}});
    http.set_payload_max_length(64 * 1024);
    // HEAD is GET without the body, as every server must take it.
    http.set_pre_routing_handler([](const httplib::Request& request, httplib::Response& response) {
      if (request.method == "GET" || request.method == "HEAD") return httplib::Server::HandlerResponse::Unhandled;
      response.set_header("Allow", "GET, HEAD");
      SetPlainText(response, 405, page_texts::MethodNotAllowed);
      return httplib::Server::HandlerResponse::Handled;
    });
    http.Get("/", [this](const httplib::Request&, httplib::Response& response) { ServePage(response); });
    http.Get("/status.json", [this](const httplib::Request&, httplib::Response& response) { ServeStatus(response); });
    http.Get("/screen.png", [this](const httplib::Request&, httplib::Response& response) { ServeScreen(response); });
    http.Get("/files/(.*)", [this](const httplib::Request& request, httplib::Response& response) {
      ServeFile(request, response);
    });
    http.set_error_handler([](const httplib::Request&, httplib::Response& response) {
      if (response.status == 404 && response.body.empty()) SetPlainText(response, 404, page_texts::NotFound);
    });
  }
};

StatusServer::StatusServer(std::shared_ptr<SnapshotBoard> board, std::filesystem::path station_folder)
    : serving_(std::make_unique<Serving>()) {
  serving_->board = std::move(board);
  serving_->folder = std::move(station_folder);
  serving_->Route();
}

StatusServer::~StatusServer() { Stop(); }

std::optional<int> StatusServer::Start(const ListenAddress& address, std::string& error) {
  Serving& s = *serving_;
  errno = 0;
  const int port = address.port == 0 ? s.http.bind_to_any_port(address.host)
                                     : (s.http.bind_to_port(address.host, address.port) ? address.port : -1);
  if (port < 0) {
    const int cause = errno;
    error = "cannot listen on " + PageUrl(address) + (cause != 0 ? std::string(": ") + std::strerror(cause) : "");
    return std::nullopt;
  }
  {
    const StationSignalsBlocked blocked;
    s.thread = std::thread([&s] {
      s.http.listen_after_bind();
      s.listening_ended = true;
    });
  }
  // Stop must find it listening, or it would stop nothing.
  while (!s.http.is_running() && !s.listening_ended) std::this_thread::sleep_for(1ms);
  return port;
}

void StatusServer::Stop() {
  Serving& s = *serving_;
  if (!s.thread.joinable()) return;
  s.stopping = true;
  s.http.stop();
  s.thread.join();
}

}  // namespace quarne
