#pragma once
// The status page's HTTP server: on threads of its own, GET only, reading nothing of the
// station but its SnapshotBoard and the files of its folder.
//   /              the page (status_html.h)
//   /status.json   the figures (status_json.h)
//   /metrics       the figures for Prometheus (metrics_text.h)
//   /events        the echo, hour and status events as they come (Server-Sent Events)
//   /screen.png    the screen as it is now (screen_png.h)
//   /days.json     every day file's counts (day_history.h)
//   /day/DDMMYYYY  one day's page (history_html.h)
//   /files/        the index of the files below
//   /files/NAME    one of the station's files (station_files.h)

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "station/station_snapshot.h"
#include "status_page/day_history.h"
#include "status_page/listen_address.h"

namespace quarne {

class StatusServer {
 public:
  // Without `read_day_file` the history is empty.
  StatusServer(std::shared_ptr<SnapshotBoard> board, std::filesystem::path station_folder,
               DayFileReader read_day_file = {});
  ~StatusServer();
  StatusServer(const StatusServer&) = delete;
  StatusServer& operator=(const StatusServer&) = delete;

  // Binds to `address` and serves until Stop. The port bound (the system's pick for
  // port 0), or none with `error` saying why.
  std::optional<int> Start(const ListenAddress& address, std::string& error);
  // Ends the serving at once: every connection is closed, whatever it holds.
  void Stop();

 private:
  struct Serving;
  std::unique_ptr<Serving> serving_;
};

}  // namespace quarne
