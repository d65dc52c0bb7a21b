#include "mqtt/mqtt_publisher.h"

// libmosquitto without its own thread: this one polls the client's socket beside an
// eventfd the station writes to, so a message goes out as soon as it is handed over and
// the thread sleeps otherwise. A fresh client per connection: nothing of a lost one
// (its queue, its half-done handshake) carries over but what this file keeps itself.
#include <mosquitto.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace quarne {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr std::size_t KeptReports = 200;
constexpr milliseconds LongestPoll{1'000};  // the keepalive's and the status's timers
constexpr int MostPerPass = 64;             // messages handed to the client between two polls

enum class Topic : std::uint8_t { Echo, Hour, Status };

struct Message {
  Topic topic = Topic::Echo;
  ShortText payload;
};

std::once_flag library_started;

// The station's signals go to its own thread; a broker that hangs up is an error code.
void BlockSignals() {
  sigset_t blocked;
  sigemptyset(&blocked);
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&blocked, signal_number);
  pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
}

std::string HostForLibrary(const std::string& host) {
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') return host.substr(1, host.size() - 2);
  return host;
}

std::string Cause(int code) {
  if (code == MOSQ_ERR_ERRNO) return std::strerror(errno);
  return mosquitto_strerror(code);
}

std::string Seconds(milliseconds time) {
  const auto tenths = (time.count() + 50) / 100;
  return std::to_string(tenths / 10) + (tenths % 10 != 0 ? "." + std::to_string(tenths % 10) : "") + " s";
}

enum class SessionEnd { Flushed, Failed };

}  // namespace

struct MqttPublisher::Shared {
  Shared(MqttAccount broker, MqttLimits publisher_limits)
      : account(std::move(broker)),
        limits(publisher_limits),
        label(account.host + ":" + std::to_string(account.port)),
        topics{account.topic + "/echo", account.topic + "/hour", account.topic + "/status"} {}
  ~Shared() {
    if (wake_fd >= 0) close(wake_fd);
  }

  void Run();
  SessionEnd Session(std::string& cause);
  // Hands the client what waits; false when the client has failed (cause set).
  bool SendWaiting(mosquitto* client, std::string& cause);
  bool Flushed();  // mutex held
  void Wake() const {
    const std::uint64_t one = 1;
    if (write(wake_fd, &one, sizeof one) < 0) {
      // A full counter is a wake already pending.
    }
  }
  void Drain() const {
    std::uint64_t count = 0;
    if (read(wake_fd, &count, sizeof count) < 0) {
      // Nothing was pending.
    }
  }
  void Put(Message message);
  void Report(std::string line);  // mutex held
  bool Finishing() {
    std::lock_guard lock(mutex);
    return finishing;
  }
  milliseconds LeftToFinish() {
    std::lock_guard lock(mutex);
    if (!finishing) return milliseconds::max();
    return std::max(milliseconds(0), std::chrono::duration_cast<milliseconds>(finish_by - Clock::now()));
  }

  const MqttAccount account;
  const MqttLimits limits;
  const std::string label;
  const std::array<std::string, 3> topics;
  int wake_fd = -1;

  std::mutex mutex;
  std::deque<Message> waiting;          // guarded
  std::optional<StatusEvent> status;    // guarded: the latest given
  Clock::time_point status_given;       // guarded
  bool status_due = false;              // guarded: given or due again since last sent
  bool finishing = false;               // guarded
  Clock::time_point finish_by;          // guarded
  std::uint64_t dropped = 0;            // guarded: since the last report of it
  std::vector<std::string> reports;     // guarded

  // The thread's own.
  std::vector<std::pair<int, Message>> in_flight;  // QoS 1, by message id, until the broker has them
  int status_id = -1;
  Clock::time_point status_sent;
  int connack = -1;
  bool ever_connected = false;
  bool failure_told = false;

  std::mutex done_mutex;
  std::condition_variable done_changed;
  bool done = false;  // guarded by done_mutex
  std::thread thread;
  std::once_flag finished;
};

void MqttPublisher::Shared::Put(Message message) {
  {
    std::lock_guard lock(mutex);
    if (finishing) return;
    if (waiting.size() >= limits.most_waiting) {
      const auto echo = std::find_if(waiting.begin(), waiting.end(), [](const Message& m) { return m.topic == Topic::Echo; });
      waiting.erase(echo != waiting.end() ? echo : waiting.begin());
      ++dropped;
    }
    waiting.push_back(std::move(message));
  }
  Wake();
}

void MqttPublisher::Shared::Report(std::string line) {
  if (reports.size() == KeptReports) reports.erase(reports.begin());
  reports.push_back(std::move(line));
}

bool MqttPublisher::Shared::Flushed() { return waiting.empty() && !status_due && in_flight.empty() && status_id < 0; }

bool MqttPublisher::Shared::SendWaiting(mosquitto* client, std::string& cause) {
  std::unique_lock lock(mutex);
  const Clock::time_point now = Clock::now();
  if (status && !status_due && status_id < 0 && now - status_sent >= limits.status_interval) status_due = true;
  if (status_due && status_id < 0) {
    StatusEvent sent = *status;
    sent.uptime_s += std::chrono::duration_cast<std::chrono::seconds>(now - status_given).count();
    const ShortText json = EventJson(sent);
    status_due = false;
    status_sent = now;
    lock.unlock();
    const int code = mosquitto_publish(client, &status_id, topics[2].c_str(), static_cast<int>(json.size()),
                                       json.view().data(), 1, true);
    if (code != MOSQ_ERR_SUCCESS) {
      cause = Cause(code);
      return false;
    }
    lock.lock();
  }
  for (int sent = 0; sent < MostPerPass && !waiting.empty(); ++sent) {
    Message message = std::move(waiting.front());
    waiting.pop_front();
    lock.unlock();
    const int qos = message.topic == Topic::Hour ? 1 : 0;
    int id = 0;
    const int code = mosquitto_publish(client, &id, topics[static_cast<std::size_t>(message.topic)].c_str(),
                                       static_cast<int>(message.payload.size()), message.payload.view().data(), qos,
                                       false);
    if (qos == 1) in_flight.emplace_back(id, std::move(message));
    if (code != MOSQ_ERR_SUCCESS) {
      cause = Cause(code);
      return false;
    }
    lock.lock();
  }
  return true;
}

SessionEnd MqttPublisher::Shared::Session(std::string& cause) {
  mosquitto* client = mosquitto_new(nullptr, true, this);
  if (client == nullptr) {
    cause = "no client: " + std::string(std::strerror(errno));
    return SessionEnd::Failed;
  }
  struct Destroy {
    mosquitto* client;
    ~Destroy() { mosquitto_destroy(client); }
  } destroy{client};
  mosquitto_int_option(client, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
  mosquitto_will_set(client, topics[2].c_str(), static_cast<int>(OfflineStatusJson.size()), OfflineStatusJson.data(),
                     1, true);
  if (!account.user.empty())
    mosquitto_username_pw_set(client, account.user.c_str(), account.password.empty() ? nullptr : account.password.c_str());
  if (account.tls) {
    const char* ca_file = account.ca_file.empty() ? nullptr : account.ca_file.c_str();
    const int code = mosquitto_tls_set(client, ca_file, ca_file == nullptr ? "/etc/ssl/certs" : nullptr, nullptr,
                                       nullptr, nullptr);
    if (code != MOSQ_ERR_SUCCESS) {
      cause = "TLS not set up (" + Cause(code) + "): check mqtt_ca_file";
      return SessionEnd::Failed;
    }
  }
  mosquitto_connect_callback_set(client, [](mosquitto*, void* self, int code) { static_cast<Shared*>(self)->connack = code; });
  mosquitto_publish_callback_set(client, [](mosquitto*, void* self, int id) {
    auto* shared = static_cast<Shared*>(self);
    if (id == shared->status_id) shared->status_id = -1;
    std::erase_if(shared->in_flight, [id](const auto& sent) { return sent.first == id; });
  });
  connack = -1;
  status_id = -1;
  const Clock::time_point started = Clock::now();
  const int connected_code =
      mosquitto_connect_async(client, HostForLibrary(account.host).c_str(), account.port, limits.keepalive_seconds);
  if (connected_code != MOSQ_ERR_SUCCESS) {
    cause = Cause(connected_code);
    return SessionEnd::Failed;
  }
  bool connected = false;
  for (;;) {
    const int sock = mosquitto_socket(client);
    if (sock < 0) {
      cause = "the connection closed";
      return SessionEnd::Failed;
    }
    milliseconds timeout = LongestPoll;
    if (!connected)
      timeout = std::min(timeout, std::max(milliseconds(0), limits.handshake - std::chrono::duration_cast<milliseconds>(
                                                                                  Clock::now() - started)));
    timeout = std::min(timeout, LeftToFinish());
    pollfd fds[2] = {{sock, static_cast<short>(POLLIN | (mosquitto_want_write(client) ? POLLOUT : 0)), 0},
                     {wake_fd, POLLIN, 0}};
    poll(fds, 2, static_cast<int>(timeout.count()));
    if (fds[1].revents & POLLIN) Drain();
    int code = MOSQ_ERR_SUCCESS;
    if (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) code = mosquitto_loop_read(client, 1);
    if (code == MOSQ_ERR_SUCCESS && (fds[0].revents & POLLOUT)) code = mosquitto_loop_write(client, 1);
    if (code == MOSQ_ERR_SUCCESS) code = mosquitto_loop_misc(client);
    if (connack > 0) {
      cause = "refused: " + std::string(mosquitto_connack_string(connack));
      return SessionEnd::Failed;
    }
    if (code != MOSQ_ERR_SUCCESS) {
      cause = code == MOSQ_ERR_CONN_LOST && !connected ? "the connection closed before the broker answered" : Cause(code);
      return SessionEnd::Failed;
    }
    if (!connected && connack == 0) {
      connected = true;
      std::lock_guard lock(mutex);
      if (!ever_connected || failure_told) Report("MQTT connected to " + label + (ever_connected ? " again" : ""));
      if (dropped > 0) Report("MQTT dropped " + std::to_string(dropped) + " messages while the broker was away");
      dropped = 0;
      ever_connected = true;
      failure_told = false;
    }
    if (!connected && Clock::now() - started >= limits.handshake) {
      cause = "no answer from the broker within " + Seconds(limits.handshake);
      return SessionEnd::Failed;
    }
    if (connected && !SendWaiting(client, cause)) return SessionEnd::Failed;
    bool flushed = false, out_of_time = false;
    {
      std::lock_guard lock(mutex);
      flushed = finishing && Flushed();
      out_of_time = finishing && Clock::now() >= finish_by;
    }
    if (connected && flushed && !mosquitto_want_write(client)) {
      mosquitto_disconnect(client);
      return SessionEnd::Flushed;
    }
    if (out_of_time) {
      cause = "stopped at the end";
      return SessionEnd::Failed;
    }
  }
}

void MqttPublisher::Shared::Run() {
  BlockSignals();
  milliseconds retry = limits.first_retry;
  std::string told_cause;
  for (;;) {
    std::string cause;
    if (Session(cause) == SessionEnd::Flushed) break;
    std::lock_guard lock(mutex);
    // What the broker had not confirmed waits for the next connection, in its order.
    for (auto sent = in_flight.rbegin(); sent != in_flight.rend(); ++sent) waiting.push_front(std::move(sent->second));
    in_flight.clear();
    if (status_id >= 0) status_due = true;
    status_id = -1;
    if (ever_connected && !failure_told) retry = limits.first_retry;
    const bool ending = finishing && Clock::now() >= finish_by;
    if (ending) break;
    if (!failure_told || cause != told_cause) {
      Report("MQTT to " + label + " failed: " + cause + "; trying again");
      failure_told = true;
      told_cause = cause;
    }
    if (finishing && Flushed()) break;
    const milliseconds wait = std::min(retry, finishing ? std::chrono::duration_cast<milliseconds>(finish_by - Clock::now())
                                                        : retry);
    retry = std::min(retry * 2, limits.longest_retry);
    mutex.unlock();
    // A wake (a new message, the end) does not cut the wait short but for the end.
    const Clock::time_point until = Clock::now() + wait;
    while (Clock::now() < until && !Finishing()) {
      pollfd wake{wake_fd, POLLIN, 0};
      poll(&wake, 1, static_cast<int>(std::chrono::duration_cast<milliseconds>(until - Clock::now()).count()) + 1);
      Drain();
    }
    mutex.lock();
  }
  {
    std::lock_guard lock(mutex);
    const std::size_t left = waiting.size() + in_flight.size() + (status_due || status_id >= 0 ? 1 : 0);
    if (left > 0)
      Report("MQTT to " + label + " stopped at the end: " + std::to_string(left) + " message" + (left == 1 ? "" : "s") +
             " not sent");
  }
  std::lock_guard lock(done_mutex);
  done = true;
  done_changed.notify_all();
}

MqttPublisher::MqttPublisher(MqttAccount account, MqttLimits limits)
    : shared_(std::make_shared<Shared>(std::move(account), limits)) {
  if (!shared_->account.Configured()) return;
  std::call_once(library_started, [] { mosquitto_lib_init(); });
  shared_->wake_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // The thread keeps what it uses alive, even past a Finish that gave up on it.
  shared_->thread = std::thread([shared = shared_] { shared->Run(); });
}

MqttPublisher::~MqttPublisher() { Finish(); }

void MqttPublisher::PublishEcho(const ShortText& json) {
  if (shared_->account.Configured()) shared_->Put({Topic::Echo, json});
}

void MqttPublisher::PublishHour(const ShortText& json) {
  if (shared_->account.Configured()) shared_->Put({Topic::Hour, json});
}

void MqttPublisher::PublishStatus(const StatusEvent& status) {
  Shared& shared = *shared_;
  if (!shared.account.Configured()) return;
  {
    std::lock_guard lock(shared.mutex);
    if (shared.finishing) return;
    shared.status = status;
    shared.status_given = Clock::now();
    shared.status_due = true;
  }
  shared.Wake();
}

std::vector<std::string> MqttPublisher::TakeReports() {
  std::vector<std::string> taken;
  std::lock_guard lock(shared_->mutex);
  taken.swap(shared_->reports);
  return taken;
}

void MqttPublisher::Finish() {
  Shared& shared = *shared_;
  std::call_once(shared.finished, [&shared] {
    if (!shared.thread.joinable()) return;
    {
      std::lock_guard lock(shared.mutex);
      shared.finishing = true;
      shared.finish_by = Clock::now() + shared.limits.end_grace;
    }
    shared.Wake();
    // A name the resolver takes long over holds the thread inside the library: past the
    // grace and a second more, the thread is left to end on its own.
    std::unique_lock lock(shared.done_mutex);
    if (shared.done_changed.wait_for(lock, shared.limits.end_grace + milliseconds(1'000), [&] { return shared.done; })) {
      lock.unlock();
      shared.thread.join();
    } else {
      shared.thread.detach();
    }
  });
}

const std::string& MqttPublisher::BrokerLabel() const { return shared_->label; }

}  // namespace quarne
