#pragma once
// The lines the uploader leaves for the station's log, one per outcome. None is ever
// made with the password, which reaches libcurl only through its options.

#include <string>
#include <string_view>
#include <vector>

#include "station/station_record.h"

namespace quarne {

// The host as the lines name it: with its port when that is not FTP's own.
std::string ServerLabel(const FtpAccount& account);

std::string SentLine(std::string_view name, std::string_view server);
// `name` empty: the failure is the server's or the login's, not one file's. `ending`:
// there is no next hour to try again at.
std::string FailedLine(std::string_view server, std::string_view name, std::string_view cause,
                       bool ending);
// The files the end of the station left unsent.
std::string StoppedLine(std::string_view server, const std::vector<std::string>& names);

}  // namespace quarne
