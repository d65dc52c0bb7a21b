/*
 * Checks the wording of upload reports and the masking of a secret within them. The masking cases
 * run through one parameterized test that requires the secret to be gone and, where a case gives
 * one, an exact result. The report lines are compared whole, with the server label built from an
 * account.
 */
#include "uplink/upload_reports.h"

#include <gtest/gtest.h>

#include <string>

namespace quarne {
namespace {

struct SecretCase {
  const char* what;
  std::string line;
  std::string secret;
  std::string hidden;  // empty: only checked for the secret's absence
};

class WithoutSecretTest : public ::testing::TestWithParam<SecretCase> {};

TEST_P(WithoutSecretTest, LeavesNoOccurrence) {
  const SecretCase& c = GetParam();
  const std::string hidden = WithoutSecret(c.line, c.secret);
  EXPECT_EQ(hidden.find(c.secret), std::string::npos) << c.what << ": " << hidden;
  if (!c.hidden.empty()) {
    EXPECT_EQ(hidden, c.hidden) << c.what;
  }
}

std::string EveryPrintableCharacter() {
  std::string all;
  // Runs from 0x21 to 0x7E, 94 characters without the space; the end value 0x7F still fits a
  // signed char, so the loop ends.
  for (char c = '!'; c <= '~'; ++c) all += c;
  return all;
}

// The mask must not contain the secret itself: "***" would hold "**", so that case expects "###".
// When the secret uses every printable character, no mask character is left and the secret is
// simply cut out, giving "xy".
INSTANTIATE_TEST_SUITE_P(
    Secrets, WithoutSecretTest,
    ::testing::Values(
        SecretCase{"in curl's words", "upload to h failed: Access denied: 530", "530",
                   "upload to h failed: Access denied: ***"},
        SecretCase{"every occurrence", "denied, denied", "denied", "***, ***"},
        SecretCase{"made of the mask's character", "a ** b", "**", "a ### b"},
        // Masked once, "a*bb" would read "a***b", which holds "*b" again.
        SecretCase{"rebuilt by the masking", "a*bb", "*b", ""},
        SecretCase{"every printable character", "x" + EveryPrintableCharacter() + "y", EveryPrintableCharacter(),
                   "xy"},
        SecretCase{"absent", "upload a sent to h", "zz", "upload a sent to h"}));

// Kept apart from the table because find("") returns 0, not npos, so LeavesNoOccurrence would
// fail.
TEST(WithoutSecretTest, AnEmptySecretHidesNothing) {
  EXPECT_EQ(WithoutSecret("upload a sent to h", ""), "upload a sent to h");
}

TEST(UploadLinesTest, NameTheFileTheServerAndWhatComesNext) {
  // The label omits port 21 but appends 2121 after a colon.
  const FtpAccount standard{"ftp.example.org", 21, "u", "p", ""};
  const FtpAccount other_port{"ftp.example.org", 2121, "u", "p", ""};
  EXPECT_EQ(SentLine("a.TXT", ServerLabel(standard)), "upload a.TXT sent to ftp.example.org");
  // An empty file name leaves only the server in the line; the last argument picks the ending.
  EXPECT_EQ(FailedLine(ServerLabel(other_port), "", "Access denied: 530", false),
            "upload to ftp.example.org:2121 failed: Access denied: 530; next try at the next hour");
  EXPECT_EQ(FailedLine(ServerLabel(standard), "a.jpg", "Failed FTP upload: 553", true),
            "upload a.jpg to ftp.example.org failed: Failed FTP upload: 553; not sent before the end");
  EXPECT_EQ(StoppedLine(ServerLabel(standard), {"a.TXT", "a.jpg"}),
            "upload to ftp.example.org stopped at the end: a.TXT, a.jpg not sent");
}

}  // namespace
}  // namespace quarne
