#pragma once
// Requests sent byte for byte on a loopback socket, for paths no HTTP client would
// send as they are.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <string>
#include <string_view>

namespace quarne::testing {

struct RawReply {
  int status = 0;  // 0: no reply
  std::string head;
  std::string body;
};

inline RawReply SendRaw(int port, const std::string& request) {
  RawReply reply;
  const int sock = socket(AF_INET, SOCK_STREAM, 0);
  if (sock < 0) return reply;
  timeval timeout{10, 0};
  setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string bytes;
  if (connect(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
      send(sock, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
    char buffer[8192];
    for (ssize_t n; (n = recv(sock, buffer, sizeof buffer, 0)) > 0;) bytes.append(buffer, static_cast<std::size_t>(n));
  }
  close(sock);
  const std::size_t head_end = bytes.find("\r\n\r\n");
  if (!bytes.starts_with("HTTP/1.1 ") || head_end == std::string::npos) return reply;
  reply.status = std::stoi(bytes.substr(9, 3));
  reply.head = bytes.substr(0, head_end);
  reply.body = bytes.substr(head_end + 4);
  return reply;
}

// `method` `target` HTTP/1.1, the connection closed after the reply.
inline RawReply RawRequest(int port, std::string_view method, std::string_view target) {
  return SendRaw(port, std::string(method) + " " + std::string(target) +
                           " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
}

// The value of header `name` (case as the server writes it); empty when absent.
inline std::string HeaderValue(const RawReply& reply, std::string_view name) {
  const std::string key = "\r\n" + std::string(name) + ": ";
  const std::size_t at = reply.head.find(key);
  if (at == std::string::npos) return "";
  const std::size_t start = at + key.size();
  return reply.head.substr(start, reply.head.find("\r\n", start) - start);
}

}  // namespace quarne::testing
