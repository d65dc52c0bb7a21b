#pragma once
// Where a file goes on the account's server, as curl takes it: ftp://host:port/folder/name,
// each folder and the name escaped.

#include <string>
#include <string_view>

#include "station/station_record.h"

namespace quarne {

struct FtpUrl {
  enum class Fault { None, Account, Name };
  std::string url;      // empty unless fault is None
  Fault fault = Fault::None;
  std::string problem;  // what is wrong, for a report
};

// The folder is always under the login folder: slashes that begin or end it, or come
// twice, are dropped. An IPv6 address may come with or without its brackets. A name
// with a slash or a control character, like a host curl cannot take, gives a fault.
FtpUrl FtpFileUrl(const FtpAccount& account, std::string_view name);

}  // namespace quarne
