#include "uplink/report_upload.h"

namespace quarne {

struct ReportUploader::Shared {};

ReportUploader::ReportUploader(FtpAccount, UploadLimits) : shared_(std::make_unique<Shared>()) {}
ReportUploader::~ReportUploader() { Finish(); }
void ReportUploader::Offer(std::vector<UploadFile>) {}
std::vector<std::string> ReportUploader::TakeReports() { return {}; }
void ReportUploader::Finish() {}

}  // namespace quarne
