#include "uplink/ftp_session.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <mutex>

#include "uplink/ftp_url.h"

namespace quarne {

namespace {

using Result = SendOutcome::Result;

constexpr long LeastBytesPerSecond = 1;  // slower than this for the stall limit, a transfer has stalled
constexpr long MillisecondsPerSecond = 1000;
constexpr const char* TemporarySuffix = ".tmp";

struct ReadCursor {
  const std::string* bytes = nullptr;
  std::size_t offset = 0;
};

std::size_t ReadNext(char* buffer, std::size_t size, std::size_t count, void* data) {
  auto& cursor = *static_cast<ReadCursor*>(data);
  const std::size_t length = std::min(size * count, cursor.bytes->size() - cursor.offset);
  std::memcpy(buffer, cursor.bytes->data() + cursor.offset, length);
  cursor.offset += length;
  return length;
}

// curl rewinds when it has to send again on a fresh connection.
int SeekTo(void* data, curl_off_t offset, int origin) {
  auto& cursor = *static_cast<ReadCursor*>(data);
  if (origin != SEEK_SET || offset < 0 || static_cast<std::size_t>(offset) > cursor.bytes->size()) {
    return CURL_SEEKFUNC_CANTSEEK;
  }
  cursor.offset = static_cast<std::size_t>(offset);
  return CURL_SEEKFUNC_OK;
}

int AbortPastDeadline(void* data, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const FinishDeadline*>(data)->Passed() ? 1 : 0;
}

struct CommandListCleanup {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CommandList = std::unique_ptr<curl_slist, CommandListCleanup>;

CommandList Commands(std::initializer_list<std::string> commands) {
  curl_slist* list = nullptr;
  for (const std::string& command : commands) {
    curl_slist* longer = curl_slist_append(list, command.c_str());
    if (longer == nullptr) {
      curl_slist_free_all(list);
      return nullptr;
    }
    list = longer;
  }
  return CommandList(list);
}

// A limit of zero would mean none to curl.
long AtLeastOne(long value) { return std::max(1L, value); }

long CeilingMilliseconds(FinishDeadline::Clock::duration left) {
  const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return static_cast<long>(std::max<decltype(milliseconds)>(1, milliseconds));
}

// Failures that concern the file itself, not the server or the login.
bool RefusesThisFile(CURLcode code) {
  switch (code) {
    case CURLE_UPLOAD_FAILED:
    case CURLE_QUOTE_ERROR:
    case CURLE_REMOTE_DISK_FULL:
    case CURLE_REMOTE_FILE_EXISTS:
    case CURLE_FILESIZE_EXCEEDED:
      return true;
    default:
      return false;
  }
}

}  // namespace

void PrepareCurl() {
  static std::once_flag prepared;
  std::call_once(prepared, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct FtpSession::Curl {
  CURL* easy = nullptr;
  CURLcode setup = CURLE_OK;  // the first option curl refused
  char error[CURL_ERROR_SIZE] = {};
  ReadCursor cursor;

  void Check(CURLcode code) {
    if (setup == CURLE_OK) setup = code;
  }
};

FtpSession::FtpSession(const FtpAccount& account, const UploadLimits& limits,
                       const FinishDeadline& deadline, ServerHabits& habits)
    : curl_(std::make_unique<Curl>()), account_(account), limits_(limits), deadline_(deadline),
      habits_(habits) {
  Curl& c = *curl_;
  c.easy = curl_easy_init();
  if (c.easy == nullptr) {
    c.setup = CURLE_FAILED_INIT;
    return;
  }
  CURL* easy = c.easy;
  c.Check(curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L));  // no SIGALRM: this is not the main thread
  c.Check(curl_easy_setopt(easy, CURLOPT_VERBOSE, 0L));   // its lines would show the login
  c.Check(curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, c.error));
  c.Check(curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "ftp"));
  c.Check(curl_easy_setopt(easy, CURLOPT_PATH_AS_IS, 1L));
  if (!account.user.empty()) {
    c.Check(curl_easy_setopt(easy, CURLOPT_USERNAME, account.user.c_str()));
    c.Check(curl_easy_setopt(easy, CURLOPT_PASSWORD, account.password.c_str()));
  }
  c.Check(curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L));
  c.Check(curl_easy_setopt(easy, CURLOPT_TRANSFERTEXT, 0L));
  c.Check(curl_easy_setopt(easy, CURLOPT_FTP_CREATE_MISSING_DIRS, static_cast<long>(CURLFTP_CREATE_DIR_RETRY)));
  c.Check(curl_easy_setopt(easy, CURLOPT_FTPPORT, static_cast<char*>(nullptr)));  // passive
  c.Check(curl_easy_setopt(easy, CURLOPT_FTP_SKIP_PASV_IP, 1L));  // a server behind NAT names its inside address
  c.Check(curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, AtLeastOne(limits.connect_seconds)));
  // A name lookup still hanging after the connect limit is left to end on its own thread
  // instead of being waited for, so the resolver cannot hold the uploader past its limits.
  c.Check(curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L));
  // The low-speed check watches only the data, judged on curl's speed of the last few
  // seconds; the server's replies have their own limit.
  c.Check(curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, LeastBytesPerSecond));
  c.Check(curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, AtLeastOne(limits.stalled_seconds)));
  c.Check(curl_easy_setopt(easy, CURLOPT_READFUNCTION, ReadNext));
  c.Check(curl_easy_setopt(easy, CURLOPT_READDATA, &c.cursor));
  c.Check(curl_easy_setopt(easy, CURLOPT_SEEKFUNCTION, SeekTo));
  c.Check(curl_easy_setopt(easy, CURLOPT_SEEKDATA, &c.cursor));
  c.Check(curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L));
  c.Check(curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, AbortPastDeadline));
  c.Check(curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &deadline));
}

// Closing sends QUIT and waits for its reply, at most the server's reply limit.
FtpSession::~FtpSession() {
  if (curl_->easy != nullptr) curl_easy_cleanup(curl_->easy);
}

struct FtpSession::Attempt {
  CURLcode code = CURLE_OK;
  std::string cause;
};

namespace {

SendOutcome Judged(CURLcode code, std::string cause, const FinishDeadline& deadline) {
  if (code == CURLE_OK) return {Result::Sent, ""};
  if (code == CURLE_ABORTED_BY_CALLBACK || (code == CURLE_OPERATION_TIMEDOUT && deadline.Passed())) {
    return {Result::Stopped, "the station ended first"};
  }
  return {RefusesThisFile(code) ? Result::FileRefused : Result::ServerFailed, std::move(cause)};
}

}  // namespace

SendOutcome FtpSession::Send(const std::string& name, const std::string& bytes) {
  if (curl_->setup != CURLE_OK) return {Result::ServerFailed, curl_easy_strerror(curl_->setup)};
  const FtpUrl final_url = FtpFileUrl(account_, name);
  if (final_url.fault == FtpUrl::Fault::Account) return {Result::ServerFailed, final_url.problem};
  if (final_url.fault == FtpUrl::Fault::Name) return {Result::FileRefused, final_url.problem};
  if (habits_.refuses_temporary_names) {
    const Attempt direct = Transfer(final_url.url, bytes, {});
    return Judged(direct.code, direct.cause, deadline_);
  }
  // Sent under a temporary name and renamed, a reader never finds half a file.
  const std::string temporary = name + TemporarySuffix;
  Attempt attempt = Transfer(FtpFileUrl(account_, temporary).url, bytes,
                             {"RNFR " + temporary, "RNTO " + name});
  if (attempt.code == CURLE_UPLOAD_FAILED || attempt.code == CURLE_QUOTE_ERROR) {
    habits_.refuses_temporary_names = true;
    attempt = Transfer(final_url.url, bytes, {"*DELE " + temporary});
  }
  return Judged(attempt.code, attempt.cause, deadline_);
}

FtpSession::Attempt FtpSession::Transfer(const std::string& url, const std::string& bytes,
                                         std::initializer_list<std::string> after) {
  if (deadline_.Passed()) return {CURLE_ABORTED_BY_CALLBACK, ""};
  const CommandList commands = Commands(after);
  if (after.size() > 0 && !commands) return {CURLE_OUT_OF_MEMORY, curl_easy_strerror(CURLE_OUT_OF_MEMORY)};
  long whole_ms = AtLeastOne(limits_.whole_seconds) * MillisecondsPerSecond;
  long reply_seconds = AtLeastOne(limits_.stalled_seconds);
  if (const auto left = deadline_.Left()) {
    const long left_ms = CeilingMilliseconds(*left);
    whole_ms = std::min(whole_ms, left_ms);
    reply_seconds = std::min(reply_seconds, (left_ms + MillisecondsPerSecond - 1) / MillisecondsPerSecond);
  }
  Curl& c = *curl_;
  c.cursor = ReadCursor{&bytes, 0};
  c.error[0] = '\0';
  CURLcode code = CURLE_OK;
  const auto check = [&code](CURLcode result) {
    if (code == CURLE_OK) code = result;
  };
  check(curl_easy_setopt(c.easy, CURLOPT_URL, url.c_str()));
  check(curl_easy_setopt(c.easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(bytes.size())));
  check(curl_easy_setopt(c.easy, CURLOPT_POSTQUOTE, commands.get()));
  check(curl_easy_setopt(c.easy, CURLOPT_TIMEOUT_MS, whole_ms));
  check(curl_easy_setopt(c.easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, reply_seconds));
  if (code == CURLE_OK) code = curl_easy_perform(c.easy);
  curl_easy_setopt(c.easy, CURLOPT_POSTQUOTE, static_cast<curl_slist*>(nullptr));  // freed on return
  return {code, c.error[0] != '\0' ? std::string(c.error) : std::string(curl_easy_strerror(code))};
}

}  // namespace quarne
