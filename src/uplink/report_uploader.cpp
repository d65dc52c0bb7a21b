#include "uplink/report_uploader.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "uplink/finish_deadline.h"
#include "uplink/ftp_session.h"
#include "uplink/upload_queue.h"
#include "uplink/upload_log_lines.h"

namespace quarne {

namespace {

constexpr std::size_t KeptReports = 200;  // a station that never takes them must not grow without end

}  // namespace

struct ReportUploader::Shared {
  Shared(FtpAccount ftp, UploadLimits upload_limits)
      : account(std::move(ftp)), limits(upload_limits), server(ServerLabel(account)) {}

  // The upload thread: a round of uploads after each Offer, until Finish.
  void Run();
  bool AwaitRound();
  // False once the end of the station has stopped it.
  bool RunRound(ServerHabits& habits);
  // Keeps the outcome of names[index] for the station; whether the round goes on.
  bool Record(const std::vector<std::string>& names, std::size_t index, std::uint64_t version,
              const SendOutcome& outcome);
  // The round's names from `index` on, and those offered since it began; mutex held.
  std::vector<std::string> Unsent(const std::vector<std::string>& names, std::size_t index) const;
  // The round's one line for the files the server refused, with `then` (the server's
  // failure that ended the round) after their causes; mutex held.
  void ReportRefused(const std::string& then = "");
  void Report(const std::string& line);  // mutex held

  const FtpAccount account;
  const UploadLimits limits;
  const std::string server;
  FinishDeadline deadline;

  std::mutex mutex;
  std::condition_variable wake;
  UploadQueue queue;                 // guarded by mutex
  bool round_due = false;            // guarded: an Offer came since the last round began
  bool finishing = false;            // guarded
  std::vector<std::string> reports;  // guarded
  // This round's files the server refused, and why; the upload thread's own.
  std::vector<std::string> refused_names, refused_causes;

  std::once_flag finished;
  std::thread thread;
};

void ReportUploader::Shared::Run() {
  ServerHabits habits;
  while (AwaitRound() && RunRound(habits)) {
  }
}

bool ReportUploader::Shared::AwaitRound() {
  std::unique_lock lock(mutex);
  wake.wait(lock, [this] { return round_due || finishing; });
  const bool due = round_due;
  round_due = false;
  return due;
}

bool ReportUploader::Shared::RunRound(ServerHabits& habits) {
  std::vector<std::string> names;
  {
    std::lock_guard lock(mutex);
    names = queue.Names();
  }
  if (names.empty()) return true;
  FtpSession session(account, limits, deadline, habits);
  for (std::size_t index = 0; index < names.size(); ++index) {
    std::optional<QueuedFile> file;
    {
      std::lock_guard lock(mutex);
      file = queue.Find(names[index]);
    }
    if (!file) continue;
    const SendOutcome outcome = session.Send(names[index], *file->bytes);
    if (!Record(names, index, file->version, outcome)) return outcome.result != SendOutcome::Result::Stopped;
  }
  std::lock_guard lock(mutex);
  ReportRefused();
  return true;
}

bool ReportUploader::Shared::Record(const std::vector<std::string>& names, std::size_t index,
                                    std::uint64_t version, const SendOutcome& outcome) {
  using Result = SendOutcome::Result;
  const std::string& name = names[index];
  const bool ending = deadline.IsSet();
  std::lock_guard lock(mutex);
  switch (outcome.result) {
    case Result::Sent:
      queue.Sent(name, version);
      Report(SentLine(name, server));
      return true;
    case Result::FileRefused:
      refused_names.push_back(name);
      if (std::find(refused_causes.begin(), refused_causes.end(), outcome.cause) == refused_causes.end())
        refused_causes.push_back(outcome.cause);
      return true;
    case Result::ServerFailed:
      if (refused_names.empty()) {
        Report(FailedLine(server, "", outcome.cause, ending));
      } else {
        ReportRefused(outcome.cause);
      }
      return false;
    case Result::Stopped:
      ReportRefused();
      Report(StoppedLine(server, Unsent(names, index)));
      return false;
  }
  return false;
}

std::vector<std::string> ReportUploader::Shared::Unsent(const std::vector<std::string>& names,
                                                        std::size_t index) const {
  std::vector<std::string> unsent(names.begin() + static_cast<std::ptrdiff_t>(index), names.end());
  for (const std::string& waiting : queue.Names()) {
    if (std::find(names.begin(), names.end(), waiting) == names.end()) unsent.push_back(waiting);
  }
  return unsent;
}

void ReportUploader::Shared::ReportRefused(const std::string& then) {
  if (refused_names.empty()) return;
  const auto joined = [](const std::vector<std::string>& parts, const char* between) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : between) + part;
    return text;
  };
  std::string causes = joined(refused_causes, "; ");
  if (!then.empty()) causes += "; then " + then;
  Report(FailedLine(server, joined(refused_names, ", "), causes, deadline.IsSet()));
  refused_names.clear();
  refused_causes.clear();
}

void ReportUploader::Shared::Report(const std::string& line) {
  if (reports.size() == KeptReports) reports.erase(reports.begin());
  reports.push_back(line);
}

ReportUploader::ReportUploader(FtpAccount account, UploadLimits limits)
    : shared_(std::make_unique<Shared>(std::move(account), limits)) {
  if (!shared_->account.Configured()) return;
  PrepareCurl();
  shared_->thread = std::thread([shared = shared_.get()] { shared->Run(); });
}

ReportUploader::~ReportUploader() { Finish(); }

void ReportUploader::Offer(std::vector<UploadFile> files) {
  Shared& shared = *shared_;
  if (!shared.account.Configured() || files.empty()) return;
  {
    std::lock_guard lock(shared.mutex);
    if (shared.finishing) return;
    for (UploadFile& file : files) shared.queue.Put(std::move(file));
    shared.round_due = true;
  }
  shared.wake.notify_one();
}

std::vector<std::string> ReportUploader::TakeReports() {
  std::vector<std::string> taken;
  std::lock_guard lock(shared_->mutex);
  taken.swap(shared_->reports);
  return taken;
}

void ReportUploader::Finish() {
  Shared& shared = *shared_;
  std::call_once(shared.finished, [&shared] {
    const auto grace = std::chrono::seconds(std::max(0L, shared.limits.end_grace_seconds));
    shared.deadline.Set(FinishDeadline::Clock::now() + grace);
    {
      std::lock_guard lock(shared.mutex);
      shared.finishing = true;
    }
    shared.wake.notify_one();
    if (shared.thread.joinable()) shared.thread.join();
  });
}

}  // namespace quarne
