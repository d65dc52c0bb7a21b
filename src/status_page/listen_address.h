#pragma once
// Where the status page listens: `--http ADDR:PORT`, `--http :PORT` or `--http PORT`.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// 127.0.0.0/8, ::1 or "localhost": the page is for this computer only.
bool IsLoopbackHost(std::string_view host);
// 0.0.0.0 or ::: every address of this computer.
bool IsAnyAddress(std::string_view host);

// The addresses of this computer's interfaces a browser elsewhere can reach: up, not
// the loopback, not IPv6's link-local ones (they need an interface name).
struct HostAddresses {
  std::vector<std::string> ipv4, ipv6;
};
HostAddresses AddressesOfThisHost();

// The addresses to announce for a page bound to `address` on `port`: the bound one, or
// for 0.0.0.0 and :: the host's own (IPv4 first; :: takes both); with none, the host's
// name `host_name`.
std::vector<std::string> PageUrls(const ListenAddress& address, const HostAddresses& host,
                                  std::string_view host_name);
// Standard error's line for a page open to more than this computer; empty for the loopback.
std::string OpenPageWarning(const ListenAddress& address);

}  // namespace quarne
