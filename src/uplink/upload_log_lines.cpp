#include "uplink/upload_log_lines.h"

namespace quarne {

namespace {

constexpr int FtpPort = 21;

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

}  // namespace quarne
