#include "control/program_options.h"

#include <charconv>
#include <cstdio>
#include <string_view>

namespace quarne {

namespace {

constexpr int LargestScale = 16;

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

// "N=SOURCE" with N from 1 to 4: the port's index 0..3, or empty.
std::optional<std::size_t> StoreComSource(std::string_view text, ProgramOptions& options) {
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  const auto number = WholeNumber(text.substr(0, equals), 1, 4);
  if (!number) return std::nullopt;
  const auto index = static_cast<std::size_t>(*number - 1);
  options.com_sources[index] = std::string(text.substr(equals + 1));
  return index;
}

struct Arguments {
  int argc;
  char** argv;
  int next = 1;
  bool Done() const { return next >= argc; }
};

}  // namespace

std::optional<ProgramOptions> ParseProgramOptions(int argc, char** argv, std::string& error) {
  ProgramOptions options;
  std::array<bool, 4> com_given{};
  bool simulate = false;
  Arguments args{argc, argv};
  while (!args.Done()) {
    std::string option = args.argv[args.next++];
    std::optional<std::string> inline_value;
    if (const std::size_t equals = option.find('='); option.rfind("--", 0) == 0 && equals != std::string::npos) {
      inline_value = option.substr(equals + 1);
      option.erase(equals);
    }
    auto takes_value = [&](std::string& value) {
      if (inline_value) {
        value = *inline_value;
        return true;
      }
      if (args.Done()) {
        error = "option " + option + " needs a value";
        return false;
      }
      value = args.argv[args.next++];
      return true;
    };
    auto no_value = [&] {
      if (!inline_value) return true;
      error = "option " + option + " takes no value";
      return false;
    };
    std::string value;
    if (option == "--headless") {
      if (!no_value()) return std::nullopt;
      options.headless = true;
    } else if (option == "--simulate") {
      if (!no_value()) return std::nullopt;
      simulate = true;
    } else if (option == "--list-audio") {
      if (!no_value()) return std::nullopt;
      options.list_audio = true;
    } else if (option == "--help" || option == "-h") {
      if (!no_value()) return std::nullopt;
      options.help = true;
    } else if (option == "--script") {
      if (!takes_value(options.script_path)) return std::nullopt;
    } else if (option == "--trace") {
      if (!takes_value(options.trace_path)) return std::nullopt;
    } else if (option == "--start") {
      if (!takes_value(value)) return std::nullopt;
      options.start_time = LocalStartTime(value);
      if (!options.start_time) {
        error = "option --start needs a local time YYYY-MM-DDTHH:MM:SS, not \"" + value + "\"";
        return std::nullopt;
      }
    } else if (option == "--scale") {
      if (!takes_value(value)) return std::nullopt;
      const auto scale = WholeNumber(value, 1, LargestScale);
      if (!scale) {
        error = "option --scale needs a whole number from 1 to " + std::to_string(LargestScale) +
                ", not \"" + value + "\"";
        return std::nullopt;
      }
      options.scale = *scale;
    } else if (option == "--com") {
      if (!takes_value(value)) return std::nullopt;
      const auto port_index = StoreComSource(value, options);
      if (!port_index) {
        error = "option --com needs N=SOURCE with N from 1 to 4, not \"" + value + "\"";
        return std::nullopt;
      }
      com_given[*port_index] = true;
    } else {
      error = (option.rfind("-", 0) == 0 ? "unknown option " : "unexpected argument ") + option;
      return std::nullopt;
    }
  }
  if (simulate)
    for (std::size_t i = 0; i < options.com_sources.size(); ++i)
      if (!com_given[i]) options.com_sources[i] = "sim";
  if (!options.headless && (!options.script_path.empty() || options.start_time)) {
    error = options.start_time ? "option --start needs --headless" : "option --script needs --headless";
    return std::nullopt;
  }
  return options;
}

std::string ProgramUsage() {
  return "Usage: quarne [OPTION]...\n"
         "Radio meteor station: samples the interface box on a COM port, counts echoes per\n"
         "hour and keeps its files in the current folder.\n"
         "\n"
         "  --headless           run without a window: screen in memory, virtual time\n"
         "  --script FILE        (headless) input events, one \"T command args...\" a line\n"
         "  --start YYYY-MM-DDTHH:MM:SS\n"
         "                       (headless) local time at the start; default now\n"
         "  --trace FILE         write one line per platform event to FILE\n"
         "  --com N=SOURCE         what COM port N (1 to 4) reaches; repeatable. SOURCE is a\n"
         "                       serial device (/dev/...), io, msr:FILE, sim[:k=v,...],\n"
         "                       audio[:...] or wav:FILE[,loop]; default /dev/ttyS(N-1)\n"
         "  --simulate           the simulated interface box on every port without --com\n"
         "  --scale N            window scale factor; default the largest that fits, at most 3\n"
         "  --list-audio         list the audio capture devices and exit\n"
         "  --help               show this help and exit\n"
         "\n"
         "Script commands: key NAME...  code N...  move X Y  press X Y  release\n"
         "                 buttons MASK  click X Y  shot FILE  close\n";
}

}  // namespace quarne
