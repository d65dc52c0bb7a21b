#pragma once
// The station record (STATION.INI): who and where the station is for the network,
// which clock it counts in, whether it keeps an echo log, and where its reports are
// uploaded.

#include <optional>
#include <string>

namespace quarne {

struct FtpAccount {
  std::string host;      // without the port
  int port = 21;
  std::string user;
  std::string password;  // never printed, traced or written anywhere else
  std::string folder;    // empty: the account's root
  bool Configured() const { return !host.empty(); }
};

struct StationRecord {
  std::string observer;  // the network's code for the station, case kept
  std::string country, city;
  std::optional<double> longitude;  // decimal degrees, east positive
  std::optional<double> latitude;   // decimal degrees, north positive
  std::string frequency;            // Hz, as written
  std::string antenna, azimuth, elevation, preamplifier, receiver, method, remarks;
  std::optional<bool> utc;          // none: the record does not say
  std::optional<bool> echo_log;     // a CSV line per echo (files/echo_log.h); none: not said
  FtpAccount ftp;
};

}  // namespace quarne
