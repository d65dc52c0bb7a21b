#include "status_page/listen_address.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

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

bool IsLoopbackHost(std::string_view host) {
  const auto ipv4 = [](char c) { return (c >= '0' && c <= '9') || c == '.'; };
  return host == "localhost" || host == "::1" ||
         (host.starts_with("127.") && std::all_of(host.begin(), host.end(), ipv4));
}

bool IsAnyAddress(std::string_view host) { return host == "0.0.0.0" || host == "::"; }

HostAddresses AddressesOfThisHost() {
  HostAddresses found;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return found;
  for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    if (entry->ifa_addr == nullptr || (entry->ifa_flags & IFF_UP) == 0 || (entry->ifa_flags & IFF_LOOPBACK) != 0)
      continue;
    char text[INET6_ADDRSTRLEN] = "";
    if (entry->ifa_addr->sa_family == AF_INET) {
      inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr, text, sizeof text);
      found.ipv4.emplace_back(text);
    } else if (entry->ifa_addr->sa_family == AF_INET6) {
      const in6_addr& address = reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr)->sin6_addr;
      if (IN6_IS_ADDR_LINKLOCAL(&address)) continue;
      inet_ntop(AF_INET6, &address, text, sizeof text);
      found.ipv6.emplace_back(text);
    }
  }
  freeifaddrs(list);
  return found;
}

std::vector<std::string> PageUrls(const ListenAddress& address, const HostAddresses& host,
                                  std::string_view host_name) {
  if (!IsAnyAddress(address.host)) return {PageUrl(address)};
  std::vector<std::string> urls;
  for (const std::string& ip : host.ipv4) urls.push_back(PageUrl({ip, address.port}));
  // A socket on :: takes IPv4 as well.
  if (address.host == "::")
    for (const std::string& ip : host.ipv6) urls.push_back(PageUrl({ip, address.port}));
  if (urls.empty()) urls.push_back(PageUrl({std::string(host_name.empty() ? "localhost" : host_name), address.port}));
  return urls;
}

std::string OpenPageWarning(const ListenAddress& address) {
  if (IsLoopbackHost(address.host)) return "";
  const std::string reach = IsAnyAddress(address.host) ? "every network this computer is on"
                                                        : "the network of " + address.host;
  return "the status page is open to " + reach + ", with no password: anyone there can read it";
}

}  // namespace quarne
