#include "control/status_page_start.h"

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "control/snapshot_publication.h"
#include "control/station_events.h"
#include "files/day_file.h"
#include "status_page/status_server.h"

namespace quarne {

namespace {

// Destroyed at the program's exit, which stops the serving before the process ends.
std::unique_ptr<StatusServer>& Server() {
  static std::unique_ptr<StatusServer> server;
  return server;
}

}  // namespace

void StartStatusPage(const ListenAddress& address) {
  auto board = std::make_shared<SnapshotBoard>();
  auto server = std::make_unique<StatusServer>(board, ".", [](std::string_view bytes, std::string_view name) {
    return DayCountsFrom(bytes, name);
  });
  std::string error;
  const auto port = server->Start(address, error);
  if (!port) {
    std::fprintf(stderr, "quarne: status page not started: %s\n", error.c_str());
    return;
  }
  StreamEventsOn(board);
  PublishOn(std::move(board));
  Server() = std::move(server);
  ListenAddress bound = address;
  bound.port = *port;
  char host_name[256] = "";
  gethostname(host_name, sizeof host_name - 1);
  std::string urls;
  for (const std::string& url : PageUrls(bound, AddressesOfThisHost(), host_name)) urls += (urls.empty() ? "" : " ") + url;
  std::fprintf(stderr, "quarne: status page on %s\n", urls.c_str());
  const std::string warning = OpenPageWarning(bound);
  if (!warning.empty()) std::fprintf(stderr, "quarne: %s\n", warning.c_str());
}

}  // namespace quarne
