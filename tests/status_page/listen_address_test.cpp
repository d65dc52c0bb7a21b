// `--http`'s value: where the page listens, and the address it prints.

#include "status_page/listen_address.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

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

}  // namespace
}  // namespace quarne
