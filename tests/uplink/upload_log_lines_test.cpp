#include "uplink/upload_log_lines.h"

#include <gtest/gtest.h>

#include <string>

namespace quarne {
namespace {

TEST(UploadLinesTest, NameTheFileTheServerAndWhatComesNext) {
  const FtpAccount standard{"ftp.example.org", 21, "u", "p", ""};
  const FtpAccount other_port{"ftp.example.org", 2121, "u", "p", ""};
  EXPECT_EQ(SentLine("a.TXT", ServerLabel(standard)), "upload a.TXT sent to ftp.example.org");
  EXPECT_EQ(FailedLine(ServerLabel(other_port), "", "Access denied: 530", false),
            "upload to ftp.example.org:2121 failed: Access denied: 530; next try at the next hour");
  EXPECT_EQ(FailedLine(ServerLabel(standard), "a.jpg", "Failed FTP upload: 553", true),
            "upload a.jpg to ftp.example.org failed: Failed FTP upload: 553; not sent before the end");
  EXPECT_EQ(StoppedLine(ServerLabel(standard), {"a.TXT", "a.jpg"}),
            "upload to ftp.example.org stopped at the end: a.TXT, a.jpg not sent");
}

}  // namespace
}  // namespace quarne
