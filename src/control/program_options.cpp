#include "control/program_options.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "boxes/serial_backends.h"
#include "build_version.h"

namespace quarne {

namespace {

std::optional<int> WholeNumber(std::string_view text, int lowest, int highest) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc{} || ptr != end || value < lowest || value > highest) return std::nullopt;
  return value;
}

// "YYYY-MM-DDTHH:MM:SS" as local time; a date that does not exist is refused.
std::optional<std::time_t> LocalStartTime(const std::string& text) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, length = 0;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &year, &month, &day, &hour, &minute,
                  &second, &length) != 6 ||
      static_cast<std::size_t>(length) != text.size() || text.size() != 19)
    return std::nullopt;
  // The files' names hold four digits of year, which a run started in 9999 can outgrow.
  constexpr int LastStartYear = 9998;
  if (text.find_first_not_of("0123456789") < 4 || year > LastStartYear)
    return std::nullopt;
  std::tm wanted{};
  wanted.tm_year = year - 1900;
  wanted.tm_mon = month - 1;
  wanted.tm_mday = day;
  wanted.tm_hour = hour;
  wanted.tm_min = minute;
  wanted.tm_sec = second;
  wanted.tm_isdst = -1;
  std::tm normalised = wanted;
  const std::time_t start = std::mktime(&normalised);
  if (start == static_cast<std::time_t>(-1) || normalised.tm_year != wanted.tm_year ||
      normalised.tm_mon != wanted.tm_mon || normalised.tm_mday != wanted.tm_mday ||
      normalised.tm_hour != wanted.tm_hour || normalised.tm_min != wanted.tm_min ||
      normalised.tm_sec != wanted.tm_sec)
    return std::nullopt;
  return start;
}

// The options so far, and what the checks after the last argument need.
struct CommandLine {
  ProgramOptions options;
  std::array<bool, 4> com_given{};
  bool simulate = false;
};

bool SetFlag(bool& flag) {
  flag = true;
  return true;
}

bool StoreText(std::string& field, const std::string& value) {
  field = value;
  return true;
}

// "fr" or "en" in any case, kept as QNC.CFG writes the language.
bool StoreLanguage(std::string& field, const std::string& value) {
  std::string lower;
  for (const char c : value) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (lower != "fr" && lower != "en") return false;
  field = lower == "fr" ? "FR" : "GB";
  return true;
}

bool StoreWholeNumber(int& field, const std::string& value, int lowest, int highest) {
  const auto number = WholeNumber(value, lowest, highest);
  if (number) field = *number;
  return number.has_value();
}

// "N=SOURCE" with N from 1 to 4; an empty SOURCE is refused after the options.
bool StoreComSource(CommandLine& line, const std::string& value) {
  const std::string_view text = value;
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) return false;
  const auto number = WholeNumber(text.substr(0, equals), 1, 4);
  if (!number) return false;
  const auto index = static_cast<std::size_t>(*number - 1);
  line.options.com_sources[index] = std::string(text.substr(equals + 1));
  line.com_given[index] = true;
  return true;
}

// An empty value name means the option takes no value; `needs` is what a value that
// `store` refuses should have been.
struct OptionRow {
  std::string_view name;
  std::string_view short_name = {};
  std::string_view value_name = {};
  std::string_view help;  // '\n' starts a continuation line
  std::string_view needs = {};
  bool (*store)(CommandLine& line, const std::string& value);
};

// In the order --help lists them.
constexpr std::array OptionTable{
    OptionRow{.name = "--headless",
              .help = "run without a window: screen in memory, virtual time",
              .store = [](CommandLine& line, const std::string&) { return SetFlag(line.options.headless); }},
    OptionRow{.name = "--service",
              .help = "run as a service: real time, no window, no questions;\n"
                      "a log on standard error, systemd's notify and watchdog;\n"
                      "not with --headless",
              .store = [](CommandLine& line, const std::string&) {
                line.options.unattended = true;
                return SetFlag(line.options.service);
              }},
    OptionRow{.name = "--unattended",
              .help = "as --service, with a window or --headless: no questions,\n"
                      "failed calibrations tried again, a log on standard error",
              .store = [](CommandLine& line, const std::string&) { return SetFlag(line.options.unattended); }},
    OptionRow{.name = "--script",
              .value_name = "FILE",
              .help = "(headless) input events, one \"T command args...\" a line",
              .store = [](CommandLine& line, const std::string& file) {
                return StoreText(line.options.script_path, file);
              }},
    OptionRow{.name = "--start",
              .value_name = "YYYY-MM-DDTHH:MM:SS",
              .help = "(headless) local time at the start; default now",
              .needs = "a local time YYYY-MM-DDTHH:MM:SS",
              .store = [](CommandLine& line, const std::string& time) {
                line.options.start_time = LocalStartTime(time);
                return line.options.start_time.has_value();
              }},
    OptionRow{.name = "--utc",
              .help = "count in UT (universal time) instead of local time:\n"
                      "hours, day files, reports; --start stays local time",
              .store = [](CommandLine& line, const std::string&) { return SetFlag(line.options.utc); }},
    OptionRow{.name = "--echo-log",
              .help = "keep DDMMYYYY.csv beside each day file: a line per echo",
              .store = [](CommandLine& line, const std::string&) { return SetFlag(line.options.echo_log); }},
    OptionRow{.name = "--counting",
              .value_name = "blocks|events",
              .help = "the rule that counts echoes: blocks (the default), a block\n"
                      "of samples spread beyond the threshold; events, each echo\n"
                      "once, clicks and aircraft set aside; wins over STATION.INI",
              .needs = "blocks or events",
              .store = [](CommandLine& line, const std::string& rule) {
                line.options.counting = CountingRuleNamed(rule);
                return line.options.counting.has_value();
              }},
    OptionRow{.name = "--trace",
              .value_name = "FILE",
              .help = "write one line per platform event to FILE",
              .store = [](CommandLine& line, const std::string& file) {
                return StoreText(line.options.trace_path, file);
              }},
    OptionRow{.name = "--com",
              .value_name = "N=SOURCE",
              .help = "what COM port N (1 to 4) reaches, one of the sources\n"
                      "below; repeatable; default the serial device\n"
                      "/dev/ttyS(N-1)",
              .needs = "N=SOURCE with N from 1 to 4",
              .store = StoreComSource},
    OptionRow{.name = "--language",
              .value_name = "fr|en",
              .help = "the answer to the language question of a first use",
              .needs = "fr or en",
              .store = [](CommandLine& line, const std::string& language) {
                return StoreLanguage(line.options.language, language);
              }},
    OptionRow{.name = "--port",
              .value_name = "N",
              .help = "the answer to the port question of a first use:\n"
                      "COM N (1 to 4)",
              .needs = "a COM port number from 1 to 4",
              .store = [](CommandLine& line, const std::string& number) {
                return StoreWholeNumber(line.options.port, number, 1, 4);
              }},
    OptionRow{.name = "--simulate",
              .help = "the simulated interface box on every port without --com",
              .store = [](CommandLine& line, const std::string&) { return SetFlag(line.simulate); }},
    OptionRow{.name = "--scale",
              .value_name = "N",
              .help = "the window's size: the 640x480 screen scaled N times\n"
                      "(1 to 16); default the largest that fits, at most 3",
              .needs = "a whole number from 1 to 16",
              .store = [](CommandLine& line, const std::string& factor) {
                return StoreWholeNumber(line.options.scale, factor, 1, 16);
              }},
    OptionRow{.name = "--http",
              .value_name = "ADDR:PORT",
              .help = "serve the status page on ADDR:PORT, with no password;\n"
                      "PORT or :PORT alone listens on 127.0.0.1, port 0 on a\n"
                      "free port",
              .needs = "PORT, :PORT or ADDR:PORT with PORT from 0 to 65535",
              .store = [](CommandLine& line, const std::string& address) {
                line.options.http = ParseListenAddress(address);
                return line.options.http.has_value();
              }},
    OptionRow{.name = "--list-audio",
              .help = "list the audio capture devices and exit",
              .store = [](CommandLine& line, const std::string&) { return SetFlag(line.options.list_audio); }},
    OptionRow{.name = "--list-sdr",
              .help = "list the software-defined radios SoapySDR sees, with the\n"
                      "arguments that name each for device=, and exit (with\n"
                      "the quarne-sdr package, as sdr: and iq:)",
              .store = [](CommandLine& line, const std::string&) { return SetFlag(line.options.list_sdr); }},
    OptionRow{.name = "--verbose",
              .help = "show the radio, sound and display libraries' own messages\n"
                      "while devices are looked for and opened",
              .store = [](CommandLine& line, const std::string&) { return SetFlag(line.options.verbose); }},
    OptionRow{.name = "--per-read",
              .help = "(for checking the station) take each sample one register\n"
                      "read at a time, as the hardware is read",
              .store = [](CommandLine& line, const std::string&) { return SetFlag(line.options.per_read_samples); }},
    OptionRow{.name = "--version",
              .help = "show the version and the commit it was built from,\n"
                      "and exit",
              .store = [](CommandLine& line, const std::string&) { return SetFlag(line.options.version); }},
    OptionRow{.name = "--help",
              .short_name = "-h",
              .help = "show this help and exit",
              .store = [](CommandLine& line, const std::string&) { return SetFlag(line.options.help); }},
};

const OptionRow* FindOption(std::string_view name) {
  for (const OptionRow& row : OptionTable)
    if (name == row.name || (!row.short_name.empty() && name == row.short_name)) return &row;
  return nullptr;
}

struct Arguments {
  int argc;
  char** argv;
  int next = 1;
  bool Done() const { return next >= argc; }
  std::string Take() { return argv[next++]; }
};

// The value after '=' in the same argument, else the next argument.
std::optional<std::string> TakeValue(Arguments& args, const std::string& option,
                                     std::optional<std::string> inline_value, std::string& error) {
  if (inline_value) return inline_value;
  if (!args.Done()) return args.Take();
  error = "option " + option + " needs a value";
  return std::nullopt;
}

bool ParseOneOption(Arguments& args, CommandLine& line, std::string& error) {
  std::string option = args.Take();
  std::optional<std::string> inline_value;
  if (const std::size_t equals = option.find('='); option.starts_with("--") && equals != std::string::npos) {
    inline_value = option.substr(equals + 1);
    option.erase(equals);
  }
  const OptionRow* row = FindOption(option);
  if (row == nullptr) {
    error = (option.starts_with("-") ? "unknown option " : "unexpected argument ") + option;
    return false;
  }
  if (row->value_name.empty()) {
    if (!inline_value) return row->store(line, "");
    error = "option " + option + " takes no value";
    return false;
  }
  const auto value = TakeValue(args, option, std::move(inline_value), error);
  if (!value) return false;
  if (row->store(line, *value)) return true;
  error = "option " + option + " needs " + std::string(row->needs) + ", not \"" + *value + "\"";
  return false;
}

void SimulateThePortsWithoutCom(CommandLine& line) {
  for (std::size_t i = 0; i < line.options.com_sources.size(); ++i)
    if (!line.com_given[i]) line.options.com_sources[i] = "sim";
}

constexpr std::size_t HelpColumn = 23;

std::string OptionLabel(const OptionRow& row) {
  std::string label = "  ";
  if (!row.short_name.empty()) label += std::string(row.short_name) + ", ";
  label += row.name;
  if (!row.value_name.empty()) label += " " + std::string(row.value_name);
  return label;
}

// The label, then the help text in its column, on the next line if the label reaches it.
std::string UsageEntry(std::string text, std::string_view help) {
  const std::string indent(HelpColumn, ' ');
  text += text.size() < HelpColumn ? std::string(HelpColumn - text.size(), ' ') : "\n" + indent;
  for (const char c : help) text += c == '\n' ? "\n" + indent : std::string(1, c);
  return text + "\n";
}

std::string OptionUsage(const OptionRow& row) { return UsageEntry(OptionLabel(row), row.help); }

}  // namespace

std::optional<ProgramOptions> ParseProgramOptions(int argc, char** argv, std::string& error) {
  CommandLine line;
  Arguments args{argc, argv};
  while (!args.Done())
    if (!ParseOneOption(args, line, error)) return std::nullopt;
  for (std::size_t i = 0; i < line.com_given.size(); ++i) {
    if (line.com_given[i] && line.options.com_sources[i].empty()) {
      error = "option --com " + std::to_string(i + 1) + "= needs a source (" + SerialSourceForms() + ")";
      return std::nullopt;
    }
  }
  if (line.simulate) SimulateThePortsWithoutCom(line);
  const ProgramOptions& options = line.options;
  if (options.service && options.headless) {
    error = "options --service and --headless exclude each other";
    return std::nullopt;
  }
  if (!options.headless && (!options.script_path.empty() || options.start_time)) {
    error = options.start_time ? "option --start needs --headless" : "option --script needs --headless";
    return std::nullopt;
  }
  return options;
}

std::string ProgramUsage() {
  std::string usage =
      "Usage: quarne [OPTION]...\n"
      "Radio meteor station: samples the interface box on a COM port, counts echoes per\n"
      "hour and keeps its files in the current folder.\n"
      "\n";
  for (const OptionRow& row : OptionTable) usage += OptionUsage(row);
  usage += "\nSources of --com N=SOURCE, and their keys (key=VALUE, loop alone):\n";
  for (const PortSource& source : PortSources()) usage += UsageEntry("  " + PortSourceForm(source), source.help);
  return usage +
         "\n"
         "Script commands: key NAME...  code N...  move X Y  press X Y  release\n"
         "                 buttons MASK  click X Y  shot FILE  close\n";
}

std::string ProgramVersion() {
  return "quarne " + std::string(BuildVersion) + " (commit " + std::string(BuildCommit) + ")\n";
}

}  // namespace quarne
