// `--http`'s value: where the page listens, and the address it prints.

#include "status_page/listen_address.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quarne {
namespace {

struct AddressCase {
  const char* text;
  std::optional<ListenAddress> expected;
};

TEST(ListenAddress, PortAloneIsForThisComputerAndAnyOtherFormIsRefused) {
  const AddressCase cases[] = {
      {"8080", ListenAddress{"127.0.0.1", 8080}},
      {":8080", ListenAddress{"127.0.0.1", 8080}},
      {"0", ListenAddress{"127.0.0.1", 0}},
      {"127.0.0.1:0", ListenAddress{"127.0.0.1", 0}},
      {"0.0.0.0:80", ListenAddress{"0.0.0.0", 80}},
      {"192.168.1.20:65535", ListenAddress{"192.168.1.20", 65535}},
      {"station.local:8000", ListenAddress{"station.local", 8000}},
      {"[::1]:8080", ListenAddress{"::1", 8080}},
      {"[::]:1", ListenAddress{"::", 1}},
      {"", std::nullopt},
      {":", std::nullopt},
      {"65536", std::nullopt},
      {"-1", std::nullopt},
      {"+80", std::nullopt},
      {"80 ", std::nullopt},
      {"http", std::nullopt},
      {"127.0.0.1", std::nullopt},
      {"127.0.0.1:", std::nullopt},
      {"127.0.0.1:80x", std::nullopt},
      {"::1:8080", std::nullopt},
      {"[::1]", std::nullopt},
      {"[::1:8080", std::nullopt},
      {"[]:8080", std::nullopt},
      {"[fe80::1%eth0]:8080", std::nullopt},
      {"host name:80", std::nullopt},
      {"a/b:80", std::nullopt},
  };
  for (const AddressCase& c : cases) EXPECT_EQ(ParseListenAddress(c.text), c.expected) << '"' << c.text << '"';
}

TEST(ListenAddress, ThePageUrlPutsAnIpv6AddressInBrackets) {
  EXPECT_EQ(PageUrl({"127.0.0.1", 8080}), "http://127.0.0.1:8080/");
  EXPECT_EQ(PageUrl({"::1", 41000}), "http://[::1]:41000/");
}

TEST(ListenAddress, OnlyTheLoopbackGoesWithoutAWarning) {
  for (const char* host : {"127.0.0.1", "127.1.2.3", "::1", "localhost"})
    EXPECT_EQ(OpenPageWarning({host, 80}), "") << host;
  EXPECT_EQ(OpenPageWarning({"192.168.1.20", 80}),
            "the status page is open to the network of 192.168.1.20, with no password: anyone there can read it");
  for (const char* host : {"0.0.0.0", "::"})
    EXPECT_NE(OpenPageWarning({host, 80}).find("every network this computer is on, with no password"),
              std::string::npos)
        << host;
  for (const char* host : {"127.example.org", "10.0.0.1", "station.local", "::2"})
    EXPECT_NE(OpenPageWarning({host, 80}), "") << host;
}

struct UrlCase {
  const char* host;
  HostAddresses addresses;
  std::vector<std::string> expected;
};

TEST(ListenAddress, AnyAddressIsAnnouncedAsTheHostsOwnAndNeverAsItself) {
  const HostAddresses both{{"192.168.1.20", "10.8.0.2"}, {"2001:db8::5"}};
  const UrlCase cases[] = {
      {"0.0.0.0", both, {"http://192.168.1.20:8080/", "http://10.8.0.2:8080/"}},
      {"::", both, {"http://192.168.1.20:8080/", "http://10.8.0.2:8080/", "http://[2001:db8::5]:8080/"}},
      {"0.0.0.0", {}, {"http://station:8080/"}},
      {"::", {}, {"http://station:8080/"}},
      {"192.168.1.20", both, {"http://192.168.1.20:8080/"}},
      {"127.0.0.1", both, {"http://127.0.0.1:8080/"}},
  };
  for (const UrlCase& c : cases) EXPECT_EQ(PageUrls({c.host, 8080}, c.addresses, "station"), c.expected) << c.host;
}

TEST(ListenAddress, TheHostsAddressesLeaveOutTheLoopbackAndLinkLocalOnes) {
  const HostAddresses found = AddressesOfThisHost();
  for (const std::string& ip : found.ipv4) EXPECT_FALSE(ip.starts_with("127.")) << ip;
  for (const std::string& ip : found.ipv6) {
    EXPECT_NE(ip, "::1");
    EXPECT_FALSE(ip.starts_with("fe80:")) << ip;
  }
}

}  // namespace
}  // namespace quarne
