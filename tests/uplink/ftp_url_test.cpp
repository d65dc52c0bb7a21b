#include "uplink/ftp_url.h"

#include <gtest/gtest.h>

#include <string>

namespace quarne {
namespace {

struct UrlCase {
  const char* what;
  const char* host;
  int port;
  const char* folder;
  const char* name;
  const char* url;
};

class FtpFileUrlTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(FtpFileUrlTest, EscapesEveryNameOnThePath) {
  const UrlCase& c = GetParam();
  const FtpUrl made = FtpFileUrl(FtpAccount{c.host, c.port, "user", "secret", c.folder}, c.name);
  EXPECT_EQ(made.fault, FtpUrl::Fault::None) << c.what << ": " << made.problem;
  EXPECT_EQ(made.url, c.url) << c.what;
  EXPECT_EQ(made.url.find("secret"), std::string::npos) << c.what;
  EXPECT_EQ(made.url.find("user"), std::string::npos) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Accounts, FtpFileUrlTest,
    ::testing::Values(
        UrlCase{"the login folder", "ftp.example.org", 21, "", "Dupont_122026rmob.TXT",
                "ftp://ftp.example.org:21/Dupont_122026rmob.TXT"},
        UrlCase{"a folder", "ftp.example.org", 2121, "rmob", "a.jpg", "ftp://ftp.example.org:2121/rmob/a.jpg"},
        UrlCase{"slashes around and doubled", "ftp.example.org", 21, "//rmob//2026/", "a.jpg",
                "ftp://ftp.example.org:21/rmob/2026/a.jpg"},
        UrlCase{"spaces and reserved characters", "ftp.example.org", 21, "my reports", "a#b?c%d.txt",
                "ftp://ftp.example.org:21/my%20reports/a%23b%3fc%25d.txt"},
        // Unescaped, ";type=a" would switch curl to text mode.
        UrlCase{"a name that looks like a transfer type", "ftp.example.org", 21, "", "x;type=a",
                "ftp://ftp.example.org:21/x%3btype%3da"},
        UrlCase{"a dot folder kept as written", "ftp.example.org", 21, "../up", "a", "ftp://ftp.example.org:21/../up/a"},
        UrlCase{"IPv6 without brackets", "::1", 21, "", "a", "ftp://[::1]:21/a"},
        UrlCase{"IPv6 with brackets", "[2001:db8::7]", 21, "", "a", "ftp://[2001:db8::7]:21/a"},
        UrlCase{"IPv6 with a zone", "fe80::1%eth0", 21, "", "a", "ftp://[fe80::1%25eth0]:21/a"},
        UrlCase{"IPv4", "127.0.0.1", 40021, "x", "a", "ftp://127.0.0.1:40021/x/a"}));

struct FaultCase {
  const char* what;
  const char* host;
  int port;
  const char* folder;
  const char* name;
  FtpUrl::Fault fault;
};

class FtpFileUrlFaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FtpFileUrlFaultTest, GivesNoUrl) {
  const FaultCase& c = GetParam();
  const FtpUrl made = FtpFileUrl(FtpAccount{c.host, c.port, "user", "secret", c.folder}, c.name);
  EXPECT_EQ(made.fault, c.fault) << c.what;
  EXPECT_TRUE(made.url.empty()) << c.what;
  EXPECT_FALSE(made.problem.empty()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Refused, FtpFileUrlFaultTest,
    ::testing::Values(
        FaultCase{"a host with a space", "ftp example.org", 21, "", "a", FtpUrl::Fault::Account},
        FaultCase{"a host with a slash", "ftp.example.org/x", 21, "", "a", FtpUrl::Fault::Account},
        FaultCase{"port 0", "ftp.example.org", 0, "", "a", FtpUrl::Fault::Account},
        FaultCase{"port past 65535", "ftp.example.org", 65536, "", "a", FtpUrl::Fault::Account},
        FaultCase{"a line break in the folder", "ftp.example.org", 21, "a\r\nDELE b", "a", FtpUrl::Fault::Account},
        FaultCase{"an empty name", "ftp.example.org", 21, "", "", FtpUrl::Fault::Name},
        FaultCase{"a name with a slash", "ftp.example.org", 21, "", "x/a", FtpUrl::Fault::Name},
        FaultCase{"a line break in the name", "ftp.example.org", 21, "", "a\r\nDELE b", FtpUrl::Fault::Name}));

}  // namespace
}  // namespace quarne
