#pragma once
// The station record (STATION.INI): who and where the station is for the network,
// which clock it counts in, whether it keeps an echo log, where its reports are
// uploaded, and how it starts unattended.

#include <optional>
#include <string>

#include "station/counting_rule.h"

namespace quarne {

struct FtpAccount {
  std::string host;      // without the port
  int port = 21;
  std::string user;
  std::string password;  // never printed, traced or written anywhere else
  std::string folder;    // empty: the account's root
  bool Configured() const { return !host.empty(); }
};

struct MqttAccount {
  std::string host;      // empty: no MQTT; an IPv6 address in brackets
  int port = 1883;       // 8883 with TLS when the record gives none
  std::string user;      // empty: no login
  std::string password;  // never printed, traced or written anywhere else
  std::string topic;     // empty: quarne/OBSERVER, or quarne/station without an observer
  bool tls = false;
  std::string ca_file;   // with TLS; empty: the system's certificates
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
  std::optional<CountingRule> counting;  // which rule counts the echoes; none: not said
  FtpAccount ftp;
  MqttAccount mqtt;
  // For a station that starts with nobody at the keyboard: the answers to the first
  // use's questions, and how long a silence while the signal is there is worth a line.
  std::string language;               // "FR" or "GB", as QNC.CFG holds it; empty: not said
  std::optional<int> port;            // COM 1 to 4
  std::optional<int> silence_hours;   // 0: never
};

}  // namespace quarne
