#pragma once
// Where the status page listens: `--http ADDR:PORT`, `--http :PORT` or `--http PORT`.

#include <optional>
#include <string>
#include <string_view>

namespace quarne {

// Without an address the page is for this computer only.
constexpr std::string_view DefaultListenHost = "127.0.0.1";

struct ListenAddress {
  std::string host = std::string(DefaultListenHost);  // a name, an IPv4 address, or an IPv6 one without brackets
  int port = 0;                                       // 0: one the system picks
  bool operator==(const ListenAddress&) const = default;
};

// PORT (0 to 65535), :PORT, HOST:PORT or [IPv6]:PORT; empty for anything else.
std::optional<ListenAddress> ParseListenAddress(std::string_view text);
// The page's address as a browser takes it: "http://127.0.0.1:8080/", "http://[::1]:8080/".
std::string PageUrl(const ListenAddress& address);

}  // namespace quarne
