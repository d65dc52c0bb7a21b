#include "uplink/upload_reports.h"

namespace quarne {

namespace {

constexpr int FtpPort = 21;
constexpr std::size_t MaskLength = 3;

// A mask made of a character the secret lacks cannot rebuild it, so masking ends.
std::string MaskFor(std::string_view secret) {
  for (char c : std::string_view("*#~-.x")) {
    if (secret.find(c) == std::string_view::npos) return std::string(MaskLength, c);
  }
  for (char c = '!'; c <= '~'; ++c) {
    if (secret.find(c) == std::string_view::npos) return std::string(MaskLength, c);
  }
  return "";
}

std::string Joined(const std::vector<std::string>& names) {
  std::string joined;
  for (const std::string& name : names) {
    if (!joined.empty()) joined += ", ";
    joined += name;
  }
  return joined;
}

}  // namespace

std::string ServerLabel(const FtpAccount& account) {
  if (account.port == FtpPort) return account.host;
  return account.host + ":" + std::to_string(account.port);
}

std::string SentLine(std::string_view name, std::string_view server) {
  return "upload " + std::string(name) + " sent to " + std::string(server);
}

std::string FailedLine(std::string_view server, std::string_view name, std::string_view cause,
                       bool ending) {
  std::string line = "upload ";
  if (!name.empty()) line.append(name).append(" ");
  line.append("to ").append(server).append(" failed: ").append(cause);
  line.append(ending ? "; not sent before the end" : "; next try at the next hour");
  return line;
}

std::string StoppedLine(std::string_view server, const std::vector<std::string>& names) {
  return "upload to " + std::string(server) + " stopped at the end: " + Joined(names) + " not sent";
}

std::string WithoutSecret(std::string line, std::string_view secret) {
  if (secret.empty()) return line;
  const std::string mask = MaskFor(secret);
  for (std::size_t at = line.find(secret); at != std::string::npos; at = line.find(secret)) {
    line.replace(at, secret.size(), mask);
  }
  return line;
}

}  // namespace quarne
