#pragma once
// The upload of the station's reports to the network's FTP account, on a thread of its
// own: the station hands over the files it has just rebuilt and never waits.

#include <memory>
#include <string>
#include <vector>

#include "station/station_record.h"

namespace quarne {

struct UploadFile {
  std::string name;   // the name on the server, in the account's folder
  std::string bytes;  // a snapshot: the file as the station last wrote it
};

struct UploadLimits {
  long connect_seconds = 20;     // to reach the server and log in
  long stalled_seconds = 30;     // a transfer that moves nothing, or a reply that does not come
  long whole_seconds = 120;      // one file, from start to end
  long end_grace_seconds = 5;    // what Finish gives the upload under way and those waiting
};

// One transfer at a time, on the uploader's own thread. Each Offer starts a round that
// tries every file waiting, over one login; a file that fails waits for the next Offer
// and is never tried again before it, so a server that is down costs one try per hour.
class ReportUploader {
 public:
  // An account without a host uploads nothing and starts no thread.
  explicit ReportUploader(FtpAccount account, UploadLimits limits = {});
  ~ReportUploader();  // Finish()
  ReportUploader(const ReportUploader&) = delete;
  ReportUploader& operator=(const ReportUploader&) = delete;

  // Hands over the latest files and returns at once. A file still waiting, even one
  // on its way, is replaced by the newer one of the same name; a failed file waits for
  // the next Offer. Offers after Finish are ignored.
  void Offer(std::vector<UploadFile> files);
  // One line per outcome since the last call: "upload NAME sent to HOST", one line per
  // failed round ("upload to HOST failed: ...; next try at the next hour", or "upload
  // A, B to HOST failed: ..." naming the files the server refused), the password never
  // in them. Never blocks; the last 200 lines are kept.
  std::vector<std::string> TakeReports();
  // Gives the upload under way and the files waiting at most end_grace_seconds, then
  // stops the thread. Later calls do nothing.
  void Finish();

 private:
  struct Shared;
  std::unique_ptr<Shared> shared_;
};

}  // namespace quarne
