#include "uplink/ftp_url.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>

namespace quarne {

namespace {

struct UrlHandleCleanup {
  void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlHandleCleanup>;

bool HasControlCharacter(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

// curl wants an IPv6 address in brackets, with the % of a zone escaped.
std::string BracketedHost(const std::string& host) {
  if (host.find(':') == std::string::npos || host.starts_with('[')) return host;
  std::string bracketed = "[";
  for (char c : host) bracketed += c == '%' ? std::string("%25") : std::string(1, c);
  return bracketed + "]";
}

// "/", the folder's names without the empty ones, and the file's name, joined by slashes.
std::string FilePath(std::string_view folder, std::string_view name) {
  std::string path = "/";
  while (!folder.empty()) {
    const std::size_t slash = std::min(folder.find('/'), folder.size());
    if (slash > 0) path.append(folder.substr(0, slash)).append("/");
    folder.remove_prefix(std::min(slash + 1, folder.size()));
  }
  return path.append(name);
}

FtpUrl Fault(FtpUrl::Fault fault, std::string problem) {
  return FtpUrl{"", fault, std::move(problem)};
}

}  // namespace

FtpUrl FtpFileUrl(const FtpAccount& account, std::string_view name) {
  if (account.port < 1 || account.port > 65535) {
    return Fault(FtpUrl::Fault::Account, "the FTP port " + std::to_string(account.port) + " is not a port");
  }
  if (HasControlCharacter(account.folder)) {
    return Fault(FtpUrl::Fault::Account, "the FTP folder holds a control character");
  }
  if (name.empty() || name.find('/') != std::string_view::npos || HasControlCharacter(name)) {
    return Fault(FtpUrl::Fault::Name, "the name is not a file name on a server");
  }
  const UrlHandle handle(curl_url());
  if (!handle) return Fault(FtpUrl::Fault::Account, "out of memory");
  CURLU* url = handle.get();
  if (curl_url_set(url, CURLUPART_SCHEME, "ftp", 0) != CURLUE_OK ||
      curl_url_set(url, CURLUPART_HOST, BracketedHost(account.host).c_str(), 0) != CURLUE_OK) {
    return Fault(FtpUrl::Fault::Account, "the FTP host \"" + account.host + "\" is not a host name");
  }
  const std::string path = FilePath(account.folder, name);
  char* text = nullptr;
  if (curl_url_set(url, CURLUPART_PORT, std::to_string(account.port).c_str(), 0) != CURLUE_OK ||
      curl_url_set(url, CURLUPART_PATH, path.c_str(), CURLU_URLENCODE | CURLU_PATH_AS_IS) != CURLUE_OK ||
      curl_url_get(url, CURLUPART_URL, &text, CURLU_PATH_AS_IS) != CURLUE_OK) {
    return Fault(FtpUrl::Fault::Account, "the FTP account does not make a URL");
  }
  FtpUrl made{text, FtpUrl::Fault::None, ""};
  curl_free(text);
  return made;
}

}  // namespace quarne
