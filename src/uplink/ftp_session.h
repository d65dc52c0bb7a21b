#pragma once
// One round of uploads to the account, through libcurl: the files of a round share one
// connection and one login. Blocks for as long as the limits allow; the upload
// thread's alone.

#include <initializer_list>
#include <memory>
#include <string>

#include "station/station_record.h"
#include "uplink/finish_deadline.h"
#include "uplink/report_uploader.h"

namespace quarne {

struct SendOutcome {
  enum class Result {
    Sent,
    FileRefused,   // this file only: the next one may still go
    ServerFailed,  // connection, login or folder: the others would fail alike
    Stopped,       // the end of the station came first
  };
  Result result = Result::Sent;
  std::string cause;  // curl's words, for a report
};

// What the uploader has learnt of the server, kept from one round to the next.
struct ServerHabits {
  bool refuses_temporary_names = false;  // a temporary name or its rename was refused
};

// Prepares libcurl for the process, once; thread-safe. Call before any thread uses it.
void PrepareCurl();

class FtpSession {
 public:
  FtpSession(const FtpAccount& account, const UploadLimits& limits, const FinishDeadline& deadline,
             ServerHabits& habits);
  ~FtpSession();
  FtpSession(const FtpSession&) = delete;
  FtpSession& operator=(const FtpSession&) = delete;

  // Uploads `bytes` in binary under `name` in the account's folder, creating the folder
  // if it is missing.
  SendOutcome Send(const std::string& name, const std::string& bytes);

 private:
  struct Curl;
  struct Attempt;
  // One STOR of `bytes` to `url`, then the commands `after`, in the file's folder.
  Attempt Transfer(const std::string& url, const std::string& bytes,
                   std::initializer_list<std::string> after);

  std::unique_ptr<Curl> curl_;
  const FtpAccount& account_;
  const UploadLimits& limits_;
  const FinishDeadline& deadline_;
  ServerHabits& habits_;
};

}  // namespace quarne
