#pragma once
// The command line: which backends the machine services and the COM ports get.

#include <array>
#include <ctime>
#include <optional>
#include <string>

#include "station/counting_rule.h"
#include "status_page/listen_address.h"

namespace quarne {

struct ProgramOptions {
  bool headless = false;
  bool service = false;                   // --service: the service backend, and unattended
  bool unattended = false;                // --service, or --unattended: nobody at the keyboard
  std::string language;                   // --language fr|en as QNC.CFG holds it, "FR" or "GB"; empty: not given
  int port = 0;                           // --port N, COM 1 to 4; 0: not given
  std::string script_path;                // --script FILE (headless)
  std::optional<std::time_t> start_time;  // --start YYYY-MM-DDTHH:MM:SS, local time
  bool utc = false;                       // --utc: the station counts in UT
  bool echo_log = false;                  // --echo-log: a CSV line per echo counted
  std::optional<CountingRule> counting;   // --counting blocks|events; none: not given
  std::string trace_path;                 // --trace FILE
  std::array<std::string, 4> com_sources;   // --com N=SOURCE; empty: the port's serial device
  int scale = 0;                          // --scale N (window)
  std::optional<ListenAddress> http;      // --http ADDR:PORT: the status page
  bool list_audio = false;                // --list-audio
  bool list_sdr = false;                  // --list-sdr
  bool verbose = false;                   // --verbose: the libraries' messages shown
  bool help = false;                      // --help
  bool version = false;                   // --version
  bool per_read_samples = false;          // --per-read: samples read by read
};

// Parses argv; on an unknown or malformed option, sets `error` naming it.
std::optional<ProgramOptions> ParseProgramOptions(int argc, char** argv, std::string& error);
// The text of --help.
std::string ProgramUsage();
// The line --version prints: "quarne 5.1 (commit 4f945a8)".
std::string ProgramVersion();

// Exit status for a command line or script that does not parse, for no display, and
// for a configuration that needs an answer nobody is there to give (EX_CONFIG).
constexpr int UsageExitStatus = 64;
constexpr int NoDisplayExitStatus = 69;
constexpr int ConfigExitStatus = 78;

}  // namespace quarne
