#include "files/station_record_file.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "machine/input_file.h"

namespace quarne {

namespace {

constexpr std::size_t MostRecordBytes = 64 * 1024;
constexpr std::size_t MostQuotedCharacters = 40;
constexpr std::size_t MostHostCharacters = 253;
constexpr double LowestFrequencyHz = 1e6;
constexpr int LowestPort = 1, HighestPort = 65535;
constexpr int MostSilenceHours = 720;
constexpr mode_t GroupAndOthers = 077;
constexpr std::string_view Blanks = " \t";

// What a rule gives back: empty when the value is taken, else what is wrong with it.
using Problem = std::string;

bool IsPrintableAscii(char c) { return c >= 0x20 && c <= 0x7E; }
bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetterOrDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool AllOf(std::string_view text, bool (*holds)(char)) { return std::all_of(text.begin(), text.end(), holds); }

std::string_view Trimmed(std::string_view text) {
  const std::size_t start = text.find_first_not_of(Blanks);
  if (start == std::string_view::npos) return {};
  return text.substr(start, text.find_last_not_of(Blanks) - start + 1);
}

// A text in quotes for a message: unprintable bytes shown as "?", a long one cut.
std::string Quoted(std::string_view text) {
  std::string shown;
  for (const char c : text.substr(0, MostQuotedCharacters)) shown += IsPrintableAscii(c) ? c : '?';
  if (text.size() > MostQuotedCharacters) shown += "...";
  return "\"" + shown + "\"";
}

std::string AtLine(std::string_view file_name, int line) {
  return std::string(file_name) + " line " + std::to_string(line) + ": ";
}

// ---- the values ----

// What the lines have said so far.
struct Taken {
  StationRecord record;
  bool inline_password = false;
  std::string password_file;
  bool mqtt_inline_password = false;
  std::string mqtt_password_file;
  bool mqtt_port_given = false;
};

std::optional<double> NumberOf(std::string_view text) {
  // from_chars takes no "+"; a leading one is passed over here.
  if (!text.empty() && text[0] == '+') {
    text.remove_prefix(1);
    if (text.empty() || text[0] == '+' || text[0] == '-') return std::nullopt;
  }
  double value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (result.ec != std::errc{} || result.ptr != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

Problem TakeDegrees(std::string_view value, std::optional<double>& into, std::string_view key, double limit,
                    std::string_view positive, std::string_view example) {
  const std::optional<double> degrees = NumberOf(value);
  const std::string how = "(write decimal degrees, " + std::string(positive) + " positive: " + std::string(key) +
                          " = " + std::string(example) + ")";
  if (!degrees) return std::string(key) + " " + Quoted(value) + " is not a number " + how;
  if (std::fabs(*degrees) > limit) {
    return std::string(key) + " " + Quoted(value) + " is outside -" + std::to_string(static_cast<int>(limit)) +
           ".." + std::to_string(static_cast<int>(limit)) + " " + how;
  }
  into = *degrees;
  return {};
}

Problem TakeObserver(std::string_view value, Taken& taken) {
  if (value.empty()) {
    return "observer is empty (write the network's code for the station, e.g. observer = Dupont)";
  }
  if (!IsObserverCode(value)) {
    return "observer " + Quoted(value) + " may hold only letters, digits, \"_\" and \"-\", at most " +
           std::to_string(ObserverCodeMostCharacters) + " (it names the upload file: e.g. observer = Dupont)";
  }
  taken.record.observer = std::string(value);
  return {};
}

Problem TakeFrequency(std::string_view value, Taken& taken) {
  const std::optional<double> hertz = NumberOf(value);
  if (!hertz) return "frequency " + Quoted(value) + " is not a number of Hz (write e.g. frequency = 143050000)";
  if (*hertz < LowestFrequencyHz) {
    return "frequency " + Quoted(value) + " is below 1 MHz: it is in Hz (write 143.05 MHz as 143050000 or 143.05e6)";
  }
  taken.record.frequency = std::string(value);
  return {};
}

bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// "yes" or "no" in any case into `into`; otherwise what to write, after the key and value.
Problem TakeYesNo(std::string_view value, std::optional<bool>& into, std::string_view key, std::string_view advice) {
  if (SameLetters(value, "yes")) {
    into = true;
  } else if (SameLetters(value, "no")) {
    into = false;
  } else {
    return std::string(key) + " " + Quoted(value) + " is neither yes nor no (" + std::string(advice) + ")";
  }
  return {};
}

Problem TakeUtc(std::string_view value, Taken& taken) {
  return TakeYesNo(value, taken.record.utc, "utc", "write utc = yes when the PC clock keeps UT");
}

Problem TakeEchoLog(std::string_view value, Taken& taken) {
  return TakeYesNo(value, taken.record.echo_log, "echo_log",
                   "write echo_log = yes for a line per echo in DDMMYYYY.csv");
}

Problem TakeCounting(std::string_view value, Taken& taken) {
  taken.record.counting = CountingRuleNamed(value);
  if (taken.record.counting) return {};
  return "counting " + Quoted(value) + " is neither blocks nor events (write counting = events to count each "
         "echo once, or counting = blocks for the block rule)";
}

bool IsPort(std::string_view text, int& port) {
  if (text.empty() || text.size() > 5 || !AllOf(text, IsDigit)) return false;
  std::from_chars(text.data(), text.data() + text.size(), port);
  return port >= LowestPort && port <= HighestPort;
}

bool IsAddressOf(int family, std::string_view text) {
  unsigned char address[sizeof(in6_addr)];
  return inet_pton(family, std::string(text).c_str(), address) == 1;
}

bool IsHostCharacter(char c) { return IsLetterOrDigit(c) || c == '-' || c == '.' || c == '_'; }
bool IsAddressCharacter(char c) { return IsDigit(c) || c == '.'; }

// A host name of labels between dots, or an IPv4 address.
bool IsHostName(std::string_view host) {
  if (host.empty() || host.size() > MostHostCharacters || !AllOf(host, IsHostCharacter)) return false;
  if (AllOf(host, IsAddressCharacter)) return IsAddressOf(AF_INET, host);
  for (std::size_t start = 0; start <= host.size();) {
    const std::size_t end = std::min(host.find('.', start), host.size());
    if (end == start || host[start] == '-' || host[end - 1] == '-') return false;
    start = end + 1;
  }
  return true;
}

// A key that names a server: ftp_host, mqtt_host.
struct HostKey {
  std::string_view key;
  std::string_view name, other_port, scheme;  // "ftp.example.org", "2121", "ftp://"
  int default_port;
};
constexpr HostKey FtpHostKey{"ftp_host", "ftp.example.org", "2121", "ftp://", 21};
constexpr HostKey MqttHostKey{"mqtt_host", "broker.example.org", "1884", "mqtt://", 1883};

Problem HostProblem(const HostKey& k, std::string_view value) {
  const std::string key(k.key), name(k.name), port = std::to_string(k.default_port);
  return key + " " + Quoted(value) + " is not a host with an optional port (write e.g. " + key + " = " + name +
         ", " + name + ":" + std::string(k.other_port) + ", 192.0.2.7 or [2001:db8::7]:" + port + ", without " +
         std::string(k.scheme) + ")";
}

Problem TakeBracketedHost(const HostKey& k, std::string_view value, std::string& host, int& port) {
  const std::size_t close = value.find(']');
  if (close == std::string_view::npos || !IsAddressOf(AF_INET6, value.substr(1, close - 1))) {
    return HostProblem(k, value);
  }
  const std::string_view after = value.substr(close + 1);
  int given = port;
  if (!after.empty() && (after[0] != ':' || !IsPort(after.substr(1), given))) return HostProblem(k, value);
  host = std::string(value.substr(0, close + 1));
  port = given;
  return {};
}

// `port` stays as it was when the value gives none.
Problem TakeHost(const HostKey& k, std::string_view value, std::string& into_host, int& into_port) {
  const std::string key(k.key);
  if (value.find_first_of(" /") != std::string_view::npos) return HostProblem(k, value);
  if (value[0] == '[') return TakeBracketedHost(k, value, into_host, into_port);
  const std::size_t colon = value.find(':');
  if (colon != std::string_view::npos && value.find(':', colon + 1) != std::string_view::npos) {
    return key + " " + Quoted(value) + " holds more than one \":\" (an IPv6 address goes in brackets: " + key +
           " = [2001:db8::7]:" + std::to_string(k.default_port) + ")";
  }
  const std::string_view host = value.substr(0, colon);
  int port = into_port;
  if (!IsHostName(host)) return HostProblem(k, value);
  if (colon != std::string_view::npos && !IsPort(value.substr(colon + 1), port)) {
    return key + " " + Quoted(value) + " has a port outside 1..65535 (write e.g. " + key + " = " +
           std::string(k.name) + ":" + std::string(k.other_port) + ")";
  }
  into_host = std::string(host);
  into_port = port;
  return {};
}

Problem TakeFtpHost(std::string_view value, Taken& taken) {
  taken.record.ftp.port = FtpHostKey.default_port;
  return TakeHost(FtpHostKey, value, taken.record.ftp.host, taken.record.ftp.port);
}

Problem TakeMqttHost(std::string_view value, Taken& taken) {
  constexpr int NoPort = 0;
  int port = NoPort;
  Problem problem = TakeHost(MqttHostKey, value, taken.record.mqtt.host, port);
  taken.mqtt_port_given = port != NoPort;
  if (taken.mqtt_port_given) taken.record.mqtt.port = port;
  return problem;
}

// The levels of a topic the station publishes under: no wildcard, no empty level.
Problem TakeMqttTopic(std::string_view value, Taken& taken) {
  constexpr std::size_t MostTopicCharacters = 200;
  bool empty_level = value.front() == '/' || value.back() == '/' || value.find("//") != std::string_view::npos;
  if (value.find_first_of("+# ") != std::string_view::npos || value.front() == '$' || empty_level ||
      value.size() > MostTopicCharacters) {
    return "mqtt_topic " + Quoted(value) + " is not a topic to publish under (write levels between single " +
           "slashes, without +, #, spaces or a leading $, e.g. mqtt_topic = meteors/Dupont)";
  }
  taken.record.mqtt.topic = std::string(value);
  return {};
}

Problem TakeMqttTls(std::string_view value, Taken& taken) {
  std::optional<bool> tls;
  Problem problem = TakeYesNo(value, tls, "mqtt_tls", "write mqtt_tls = yes for a broker that takes TLS");
  taken.record.mqtt.tls = tls.value_or(false);
  return problem;
}

Problem TakeFtpFolder(std::string_view value, Taken& taken) {
  for (std::size_t start = 0; start <= value.size();) {
    const std::size_t end = std::min(value.find_first_of("/\\", start), value.size());
    if (value.substr(start, end - start) == "..") {
      return "ftp_folder " + Quoted(value) +
             " climbs out with \"..\" (write the folder from the account's root, e.g. ftp_folder = meteors)";
    }
    start = end + 1;
  }
  taken.record.ftp.folder = std::string(value);
  return {};
}

// A whole number from `lowest` to `highest`, digits only.
std::optional<int> WholeNumberOf(std::string_view text, int lowest, int highest) {
  int number = 0;
  if (text.empty() || text.size() > 5 || !AllOf(text, IsDigit)) return std::nullopt;
  std::from_chars(text.data(), text.data() + text.size(), number);
  if (number < lowest || number > highest) return std::nullopt;
  return number;
}

Problem TakeLanguage(std::string_view value, Taken& taken) {
  if (SameLetters(value, "fr")) {
    taken.record.language = "FR";
  } else if (SameLetters(value, "en")) {
    taken.record.language = "GB";
  } else {
    return "language " + Quoted(value) + " is neither fr nor en (write language = fr for French, language = en "
           "for English)";
  }
  return {};
}

Problem TakeComPort(std::string_view value, Taken& taken) {
  taken.record.port = WholeNumberOf(value, 1, 4);
  if (taken.record.port) return {};
  return "port " + Quoted(value) + " is not a COM port from 1 to 4 (write port = 1 for COM1)";
}

Problem TakeSilenceHours(std::string_view value, Taken& taken) {
  taken.record.silence_hours = WholeNumberOf(value, 0, MostSilenceHours);
  if (taken.record.silence_hours) return {};
  return "silence_hours " + Quoted(value) + " is not a whole number of hours from 0 to " +
         std::to_string(MostSilenceHours) + " (write e.g. silence_hours = 3, or 0 for never)";
}

Problem TakeLongitude(std::string_view value, Taken& taken) {
  return TakeDegrees(value, taken.record.longitude, "longitude", 180, "east", "-0.5792 for 0.5792 W");
}
Problem TakeLatitude(std::string_view value, Taken& taken) {
  return TakeDegrees(value, taken.record.latitude, "latitude", 90, "north", "-33.8688 for 33.8688 S");
}

// ---- the keys ----

struct KeyRule {
  std::string_view key;
  Problem (*take)(std::string_view value, Taken& taken);
  bool takes_empty = false;  // an empty value is given to `take` instead of counting as not written
};

template <auto Member>
Problem TakeText(std::string_view value, Taken& taken) {
  taken.record.*Member = std::string(value);
  return {};
}

Problem TakeFtpUser(std::string_view value, Taken& taken) {
  taken.record.ftp.user = std::string(value);
  return {};
}
Problem TakeFtpPassword(std::string_view value, Taken& taken) {
  taken.record.ftp.password = std::string(value);
  taken.inline_password = true;
  return {};
}
// The file is read once the whole record is known (its folder, the other keys).
Problem TakePasswordFile(std::string_view value, Taken& taken) {
  taken.password_file = std::string(value);
  return {};
}
Problem TakeMqttUser(std::string_view value, Taken& taken) {
  taken.record.mqtt.user = std::string(value);
  return {};
}
Problem TakeMqttPassword(std::string_view value, Taken& taken) {
  taken.record.mqtt.password = std::string(value);
  taken.mqtt_inline_password = true;
  return {};
}
Problem TakeMqttPasswordFile(std::string_view value, Taken& taken) {
  taken.mqtt_password_file = std::string(value);
  return {};
}
Problem TakeMqttCaFile(std::string_view value, Taken& taken) {
  taken.record.mqtt.ca_file = std::string(value);
  return {};
}

constexpr std::array<KeyRule, 31> KeyRules{{
    {"observer", TakeObserver, true},
    {"country", TakeText<&StationRecord::country>},
    {"city", TakeText<&StationRecord::city>},
    {"longitude", TakeLongitude},
    {"latitude", TakeLatitude},
    {"frequency", TakeFrequency},
    {"antenna", TakeText<&StationRecord::antenna>},
    {"azimuth", TakeText<&StationRecord::azimuth>},
    {"elevation", TakeText<&StationRecord::elevation>},
    {"preamplifier", TakeText<&StationRecord::preamplifier>},
    {"receiver", TakeText<&StationRecord::receiver>},
    {"method", TakeText<&StationRecord::method>},
    {"remarks", TakeText<&StationRecord::remarks>},
    {"utc", TakeUtc},
    {"echo_log", TakeEchoLog},
    {"counting", TakeCounting},
    {"ftp_host", TakeFtpHost},
    {"ftp_user", TakeFtpUser},
    {"ftp_password", TakeFtpPassword},
    {"ftp_password_file", TakePasswordFile},
    {"ftp_folder", TakeFtpFolder},
    {"language", TakeLanguage},
    {"port", TakeComPort},
    {"silence_hours", TakeSilenceHours},
    {"mqtt_host", TakeMqttHost},
    {"mqtt_user", TakeMqttUser},
    {"mqtt_password", TakeMqttPassword},
    {"mqtt_password_file", TakeMqttPasswordFile},
    {"mqtt_topic", TakeMqttTopic},
    {"mqtt_tls", TakeMqttTls},
    {"mqtt_ca_file", TakeMqttCaFile},
}};

const KeyRule* RuleOf(std::string_view key) {
  const auto found =
      std::find_if(KeyRules.begin(), KeyRules.end(), [&](const KeyRule& rule) { return rule.key == key; });
  return found == KeyRules.end() ? nullptr : &*found;
}

// Edits from `a` to `b`, letters compared without case; stops counting past `most`.
std::size_t EditsBetween(std::string_view a, std::string_view b, std::size_t most) {
  const auto lower = [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); };
  if ((a.size() > b.size() ? a.size() - b.size() : b.size() - a.size()) > most) return most + 1;
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// A misspelt key is worth quoting; anything else may be a password on the wrong line.
bool LooksLikeAKey(std::string_view text) {
  constexpr std::size_t MostEdits = 2;
  for (const KeyRule& rule : KeyRules)
    if (EditsBetween(text, rule.key, MostEdits) <= MostEdits) return true;
  return false;
}

std::string KeyList() {
  std::string list;
  for (const KeyRule& rule : KeyRules) list += (list.empty() ? "" : ", ") + std::string(rule.key);
  return list;
}

// ---- the lines ----

struct Parse {
  std::string_view file_name;
  Taken taken;
  std::map<std::string_view, int> lines;  // the line of each key met
};

int LineOf(const Parse& parse, std::string_view key) {
  const auto found = parse.lines.find(key);
  return found == parse.lines.end() ? 0 : found->second;
}

Problem ValueBytesProblem(std::string_view key, std::string_view value) {
  if (std::any_of(value.begin(), value.end(), IsControl)) {
    return "the value of " + std::string(key) + " holds a tab or another control character (write plain text)";
  }
  if (!AllOf(value, IsPrintableAscii)) {
    return "the value of " + std::string(key) +
           " holds a byte outside plain ASCII (write letters without accents)";
  }
  return {};
}

// The problem of one line of the record, empty when it is taken (or is a comment).
Problem TakeLine(Parse& parse, std::string_view line, int number) {
  // Before the comment test: a file of lone CRs is one line, comment and all.
  if (line.find('\r') != std::string_view::npos) {
    return "a carriage return (CR) ends no line (save " + std::string(StationRecordFileName) +
           " with LF or CR LF line ends)";
  }
  const std::string_view content = Trimmed(line);
  if (content.empty() || content[0] == '#') return {};
  const std::size_t equals = content.find('=');
  if (equals == std::string_view::npos) {
    return "no \"=\" on the line (write key = value, or start a comment with #)";
  }
  const std::string_view key = Trimmed(content.substr(0, equals));
  const std::string_view value = Trimmed(content.substr(equals + 1));
  const KeyRule* rule = RuleOf(key);
  if (rule == nullptr)
    return "unknown key " + (LooksLikeAKey(key) ? Quoted(key) + " " : std::string("(not shown) ")) +
           "(the keys are: " + KeyList() + ")";
  if (const int first = LineOf(parse, key); first != 0) {
    return std::string(key) + " is given again (first on line " + std::to_string(first) + "): keep one";
  }
  parse.lines[rule->key] = number;
  if (Problem bytes = ValueBytesProblem(rule->key, value); !bytes.empty()) return bytes;
  if (value.empty() && !rule->takes_empty) return {};
  return rule->take(value, parse.taken);
}

std::string BothGiven(const Parse& parse, std::string_view one, std::string_view other) {
  const int a = LineOf(parse, one), b = LineOf(parse, other);
  return AtLine(parse.file_name, std::max(a, b)) + std::string(one) + " and " + std::string(other) +
         " are both given (lines " + std::to_string(std::min(a, b)) + " and " + std::to_string(std::max(a, b)) +
         "): keep one";
}

std::string MqttRecordProblem(const Parse& parse) {
  const Taken& taken = parse.taken;
  if (taken.mqtt_inline_password && !taken.mqtt_password_file.empty())
    return BothGiven(parse, "mqtt_password", "mqtt_password_file");
  const MqttAccount& mqtt = taken.record.mqtt;
  if ((taken.mqtt_inline_password || !taken.mqtt_password_file.empty()) && mqtt.user.empty()) {
    const int line = std::max(LineOf(parse, "mqtt_password"), LineOf(parse, "mqtt_password_file"));
    return AtLine(parse.file_name, line) + "a password for the broker is given without mqtt_user (add a line "
                                           "mqtt_user = NAME)";
  }
  if (!mqtt.ca_file.empty() && !mqtt.tls) {
    return AtLine(parse.file_name, LineOf(parse, "mqtt_ca_file")) +
           "mqtt_ca_file is given without mqtt_tls = yes (add mqtt_tls = yes, or leave the line out)";
  }
  if (!mqtt.Configured() && LineOf(parse, "mqtt_user") + LineOf(parse, "mqtt_topic") + LineOf(parse, "mqtt_tls") > 0) {
    const int line = std::max({LineOf(parse, "mqtt_user"), LineOf(parse, "mqtt_topic"), LineOf(parse, "mqtt_tls")});
    return AtLine(parse.file_name, line) + "the broker's keys are given without mqtt_host (add mqtt_host = HOST)";
  }
  return {};
}

// What the keys say together, once every line is taken.
std::string WholeRecordProblem(const Parse& parse) {
  const int host = LineOf(parse, "ftp_host");
  if (parse.taken.inline_password && !parse.taken.password_file.empty())
    return BothGiven(parse, "ftp_password", "ftp_password_file");
  if (std::string mqtt = MqttRecordProblem(parse); !mqtt.empty()) return mqtt;
  const StationRecord& record = parse.taken.record;
  if (!record.ftp.Configured()) return {};
  if (record.ftp.user.empty()) {
    return AtLine(parse.file_name, host) + "ftp_host is given without ftp_user (add a line ftp_user = NAME)";
  }
  if (record.observer.empty()) {
    return AtLine(parse.file_name, host) +
           "ftp_host is given without observer (the upload file is named after it: add observer = CODE)";
  }
  return {};
}

// ---- the files ----

struct WholeFile {
  std::string bytes;
  mode_t mode = 0;
  bool missing = false;
  std::string error;  // what went wrong, after the file's name
};

WholeFile ReadWholeFile(const std::string& path) {
  WholeFile file;
  // Not blocking: a pipe put in the file's place must not hang the start.
  const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (descriptor < 0) {
    file.missing = errno == ENOENT;
    file.error = std::string("cannot be read: ") + std::strerror(errno);
    return file;
  }
  struct stat status {};
  if (fstat(descriptor, &status) != 0) {
    file.error = std::string("cannot be read: ") + std::strerror(errno);
  } else if (!S_ISREG(status.st_mode)) {
    file.error = "is " + KindOfFile(status.st_mode) + ", not a file";
  } else if (static_cast<std::size_t>(status.st_size) > MostRecordBytes) {
    file.error = "is larger than " + std::to_string(MostRecordBytes / 1024) + " KiB";
  } else {
    file.mode = status.st_mode;
    char chunk[4096];
    for (;;) {
      const ssize_t got = read(descriptor, chunk, sizeof chunk);
      if (got == 0) break;
      if (got < 0 && errno == EINTR) continue;
      if (got < 0 || file.bytes.size() + static_cast<std::size_t>(got) > MostRecordBytes) {
        file.error = got < 0 ? std::string("cannot be read: ") + std::strerror(errno) : "is growing while read";
        break;
      }
      file.bytes.append(chunk, static_cast<std::size_t>(got));
    }
  }
  close(descriptor);
  return file;
}

// An account is used whole or not at all: none of it stays beside a problem.
void WithoutAccount(StationRecord& record) {
  record.ftp = FtpAccount{};
  record.mqtt = MqttAccount{};
}

bool OpenToOthers(mode_t mode) { return (mode & GroupAndOthers) != 0; }

std::string FirstLineOf(std::string_view bytes) {
  std::string_view line = bytes.substr(0, bytes.find('\n'));
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return std::string(line);
}

// The problem of a password, without a word of it.
std::string PasswordProblem(std::string_view password, std::string_view where) {
  if (password.empty()) return std::string(where) + " is empty (write the password there)";
  if (!AllOf(password, IsPrintableAscii)) {
    return std::string(where) + " holds a control character or a byte outside plain ASCII";
  }
  return {};
}

std::string PasswordFilePath(const std::string& record_path, const std::string& password_file) {
  const std::filesystem::path written(password_file);
  if (written.is_absolute()) return password_file;
  return (std::filesystem::path(record_path).parent_path() / written).string();
}

// The password from the file the record names, or the one line that says why not.
std::string ReadPasswordFile(const std::string& record_path, const std::string& password_file, int line,
                             std::string& password) {
  const std::string path = PasswordFilePath(record_path, password_file);
  const std::string at = AtLine(record_path, line) + "the password file " + Quoted(path);
  const WholeFile file = ReadWholeFile(path);
  if (!file.error.empty()) return at + " " + file.error;
  if (OpenToOthers(file.mode)) {
    return at + " may be read or written by group or others: run chmod 600 " + path;
  }
  password = FirstLineOf(file.bytes);
  const std::string problem = PasswordProblem(password, "its first line");
  return problem.empty() ? problem : at + ": " + problem;
}

std::string PasswordFromEnvironment(const std::string& record_path, const StationRecordText& text,
                                    std::string& password) {
  const char* value = std::getenv(std::string(FtpPasswordVariable).c_str());
  password = value == nullptr ? "" : value;
  const std::string at = AtLine(record_path, text.ftp_host_line);
  if (password.empty()) {
    return at + "ftp_host is given but no password (write ftp_password_file = PATH, or set " +
           std::string(FtpPasswordVariable) + ")";
  }
  const std::string problem = PasswordProblem(password, FtpPasswordVariable);
  return problem.empty() ? problem : at + problem;
}

StationRecordReading Refused(std::string error, std::optional<StationRecord> record = std::nullopt) {
  StationRecordReading reading;
  reading.error = std::move(error);
  reading.record = std::move(record);
  if (reading.record) WithoutAccount(*reading.record);
  return reading;
}

}  // namespace

bool IsObserverCode(std::string_view text) {
  return !text.empty() && text.size() <= ObserverCodeMostCharacters &&
         AllOf(text, [](char c) { return IsLetterOrDigit(c) || c == '_' || c == '-'; });
}

std::string DefaultMqttTopic(std::string_view observer) {
  return "quarne/" + std::string(observer.empty() ? "station" : observer);
}

StationRecordText ParseStationRecord(std::string_view bytes, std::string_view file_name) {
  Parse parse{file_name, {}, {}};
  StationRecordText text;
  int number = 0;
  for (std::size_t start = 0; start < bytes.size();) {
    const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
    std::string_view line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    start = end + 1;
    ++number;
    // A refused line is left out; the lines after it are still read.
    if (const Problem problem = TakeLine(parse, line, number); !problem.empty() && text.error.empty())
      text.error = AtLine(file_name, number) + problem;
  }
  if (text.error.empty()) text.error = WholeRecordProblem(parse);
  text.record = std::move(parse.taken.record);
  if (!text.error.empty()) {
    WithoutAccount(*text.record);
    return text;
  }
  text.inline_password = parse.taken.inline_password;
  text.password_file = std::move(parse.taken.password_file);
  text.password_file_line = LineOf(parse, "ftp_password_file");
  text.ftp_host_line = LineOf(parse, "ftp_host");
  text.mqtt_inline_password = parse.taken.mqtt_inline_password;
  text.mqtt_password_file = std::move(parse.taken.mqtt_password_file);
  text.mqtt_password_file_line = LineOf(parse, "mqtt_password_file");
  MqttAccount& mqtt = text.record->mqtt;
  if (mqtt.Configured()) {
    if (mqtt.topic.empty()) mqtt.topic = DefaultMqttTopic(text.record->observer);
    if (mqtt.tls && !parse.taken.mqtt_port_given) mqtt.port = MqttTlsPort;
  }
  return text;
}

StationRecordReading ReadStationRecord(const std::string& path) {
  const WholeFile file = ReadWholeFile(path);
  if (file.missing) {
    StationRecordReading reading;
    reading.missing = true;
    return reading;
  }
  if (!file.error.empty()) return Refused(path + " " + file.error);
  StationRecordText text = ParseStationRecord(file.bytes, path);
  if (!text.error.empty()) return Refused(text.error, std::move(text.record));
  for (const auto& [inline_password, key] : {std::pair{text.inline_password, "ftp_password"},
                                               std::pair{text.mqtt_inline_password, "mqtt_password"}}) {
    if (inline_password && OpenToOthers(file.mode)) {
      return Refused(path + " holds " + key + " but may be read or written by group or others: run chmod 600 " + path,
                     std::move(text.record));
    }
  }
  FtpAccount& ftp = text.record->ftp;
  if (ftp.Configured() && !text.inline_password) {
    const std::string problem = text.password_file.empty()
                                    ? PasswordFromEnvironment(path, text, ftp.password)
                                    : ReadPasswordFile(path, text.password_file, text.password_file_line, ftp.password);
    if (!problem.empty()) return Refused(problem, std::move(text.record));
  }
  MqttAccount& mqtt = text.record->mqtt;
  if (mqtt.Configured() && !text.mqtt_password_file.empty()) {
    const std::string problem =
        ReadPasswordFile(path, text.mqtt_password_file, text.mqtt_password_file_line, mqtt.password);
    if (!problem.empty()) return Refused(problem, std::move(text.record));
  }
  if (mqtt.Configured() && !mqtt.ca_file.empty()) mqtt.ca_file = PasswordFilePath(path, mqtt.ca_file);
  StationRecordReading reading;
  reading.record = std::move(text.record);
  return reading;
}

}  // namespace quarne
