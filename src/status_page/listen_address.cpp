#include "status_page/listen_address.h"

#include <algorithm>
#include <charconv>

namespace quarne {

namespace {

std::optional<int> PortNumber(std::string_view text) {
  int port = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, port);
  if (text.empty() || ec != std::errc{} || ptr != end || port < 0 || port > 65535) return std::nullopt;
  return port;
}

bool IsHostNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

bool IsIpv6Character(char c) {
  return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || (c >= '0' && c <= '9') || c == ':' || c == '.';
}

bool AllOf(std::string_view text, bool (*allowed)(char)) {
  return !text.empty() && std::all_of(text.begin(), text.end(), allowed);
}

// "[::1]" holds an IPv6 address; a bare one would leave its port unclear.
std::optional<std::string> HostOf(std::string_view text) {
  if (text.empty()) return std::string(DefaultListenHost);
  if (text.front() == '[') {
    if (text.size() < 3 || text.back() != ']') return std::nullopt;
    const std::string_view inside = text.substr(1, text.size() - 2);
    if (!AllOf(inside, IsIpv6Character)) return std::nullopt;
    return std::string(inside);
  }
  if (!AllOf(text, IsHostNameCharacter)) return std::nullopt;
  return std::string(text);
}

}  // namespace

std::optional<ListenAddress> ParseListenAddress(std::string_view text) {
  const std::size_t colon = text.rfind(':');
  const std::string_view host_text = colon == std::string_view::npos ? std::string_view{} : text.substr(0, colon);
  const std::string_view port_text = colon == std::string_view::npos ? text : text.substr(colon + 1);
  const auto port = PortNumber(port_text);
  const auto host = HostOf(host_text);
  if (!port || !host) return std::nullopt;
  return ListenAddress{*host, *port};
}

std::string PageUrl(const ListenAddress& address) {
  const bool ipv6 = address.host.find(':') != std::string::npos;
  const std::string host = ipv6 ? "[" + address.host + "]" : address.host;
  return "http://" + host + ":" + std::to_string(address.port) + "/";
}

}  // namespace quarne
