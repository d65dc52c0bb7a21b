#pragma once
// STATION.INI, the station record, beside QNC.CFG: `key = value` lines, whole-line
// `#` comments and blank lines, CR LF or LF. Its values end up in file names, in the
// plain ASCII upload file and in an FTP login, so anything doubtful is refused with
// one line that names the file, the line and what to write instead.
//
// The keys: observer country city longitude latitude frequency antenna azimuth
// elevation preamplifier receiver method remarks utc echo_log counting ftp_host ftp_user
// ftp_password ftp_password_file ftp_folder language port silence_hours mqtt_host
// mqtt_user mqtt_password mqtt_password_file mqtt_topic mqtt_tls mqtt_ca_file, exact names,
// each at most once. A key with an empty
// value counts as not written, except `observer`, which may not be empty. Further:
//   observer     1 to 40 letters, digits, "_" or "-" (it names the upload file)
//   longitude    decimal degrees -180..180, east positive
//   latitude     decimal degrees -90..90, north positive
//   frequency    Hz, a number of at least 1 MHz ("143050000", "143.05e6"), kept as written
//   utc          yes or no, in any case
//   echo_log     yes or no, in any case
//   counting     blocks or events, exactly (station/counting_rule.h)
//   ftp_host     host name, IPv4 address or [IPv6 address], each with an optional
//                ":port" (1..65535, 21 when not given); an IPv6 address keeps its
//                brackets in FtpAccount::host, so that host + ":" + port is the address;
//                it needs ftp_user and observer
//   ftp_folder   no ".." between its slashes or backslashes
//   language     fr or en, in any case (kept as QNC.CFG writes it, FR or GB)
//   port         the COM port's number, 1 to 4
//   silence_hours  a whole number of hours from 0 (never) to 720
//   mqtt_host    as ftp_host, the port 1883 when not given (8883 with mqtt_tls = yes)
//   mqtt_topic   levels between single slashes, no +, # or space, no leading $;
//                quarne/OBSERVER when not given, quarne/station without an observer
//   mqtt_tls     yes or no; mqtt_ca_file (relative to the record's folder) with it
//   mqtt_password or mqtt_password_file need mqtt_user; without either the login has
//                no password. They follow the FTP password's rules below.
// Every value is printable ASCII: no control character, no byte above 126; the file
// is at most 64 KiB.
// With ftp_host, the password comes from ftp_password, or from the first line of the
// file ftp_password_file names (relative to the record's folder; the line kept as it
// is but for its line end), or, when neither is written, from the environment variable
// QUARNE_FTP_PASSWORD; no password at all is refused. A record holding ftp_password,
// and a password file, must be closed to group and others (chmod 600). No message
// ever holds the password: the ftp_password line's errors quote nothing of it.
// A refused line is left out and the others are still read; the first problem is the
// one named. A record with a problem never keeps its upload account, not even a part.

#include <optional>
#include <string>
#include <string_view>

#include "station/station_record.h"

namespace quarne {

inline constexpr std::string_view StationRecordFileName = "STATION.INI";
inline constexpr std::string_view FtpPasswordVariable = "QUARNE_FTP_PASSWORD";
inline constexpr std::size_t ObserverCodeMostCharacters = 40;
inline constexpr int MqttTlsPort = 8883;

// Missing (no file: the station runs as without a record, and that is no error), or
// what the file holds: a record that reads whole, without an error; or an error, with
// the lines that read beside it (none when the file itself could not be read) and
// never an upload account.
struct StationRecordReading {
  std::optional<StationRecord> record;
  std::string error;  // one line naming the file, the line and what to write instead
  bool missing = false;
};

// The record of the file at `path`, with its password from wherever the record says.
StationRecordReading ReadStationRecord(const std::string& path = std::string(StationRecordFileName));

// What the bytes of a record say, before any file beside it or the environment is
// looked at: the account's password is only the inline one here. The record is always
// there: with an error, it holds the lines that read and no account.
struct StationRecordText {
  std::optional<StationRecord> record;
  std::string error;               // one line, `file_name` first; empty: the bytes read whole
  bool inline_password = false;    // ftp_password was written
  std::string password_file;       // ftp_password_file as written; empty when not
  int password_file_line = 0;      // the lines of those keys, for the errors found later
  int ftp_host_line = 0;
  bool mqtt_inline_password = false;  // the same for the broker's login
  std::string mqtt_password_file;
  int mqtt_password_file_line = 0;
};
StationRecordText ParseStationRecord(std::string_view bytes, std::string_view file_name);

// 1 to 40 letters, digits, "_" or "-": safe inside a file name.
bool IsObserverCode(std::string_view text);

}  // namespace quarne
