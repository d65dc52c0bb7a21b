// The command line parsed in-process: exact messages, values, and --help against the parser.

#include "control/program_options.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "boxes/serial_backends.h"
#include "support/test_support.h"

namespace quarne {
namespace {

struct Parsed {
  std::optional<ProgramOptions> options;
  std::string error;
};

Parsed Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "quarne");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  Parsed parsed;
  parsed.options = ParseProgramOptions(static_cast<int>(argv.size()), argv.data(), parsed.error);
  return parsed;
}

auto Fields(const ProgramOptions& o) {
  return std::tie(o.headless, o.script_path, o.start_time, o.trace_path, o.com_sources, o.scale, o.list_audio, o.help,
                  o.http);
}

struct Refused {
  std::vector<std::string> args;
  std::string error;
};

void PrintTo(const Refused& c, std::ostream* out) {
  for (const std::string& arg : c.args) *out << arg << ' ';
}

constexpr const char* SourceForms =
    "a device path such as /dev/ttyUSB0, io, sim[:seed=N,echoes=R,signal=normal|weak|none,read-us=X,rate=HZ], "
    "audio[:device=NAME,band=LO-HI,read-us=X,rate=HZ], wav:FILE[,loop,band=LO-HI,read-us=X,rate=HZ], "
    "sdr:freq=HZ[,device=ARGS,rate=HZ,gain=DB|auto,ppm=X,beat=HZ,band=LO-HI,read-us=X], "
    "iq:FILE[,loop,rate=HZ,freq=HZ,beat=HZ,band=LO-HI,read-us=X] or msr:FILE";

class RefusedCommandLines : public ::testing::TestWithParam<Refused> {};

TEST_P(RefusedCommandLines, GiveTheirMessageWordForWord) {
  const Parsed parsed = Parse(GetParam().args);
  EXPECT_FALSE(parsed.options.has_value());
  EXPECT_EQ(parsed.error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedCommandLines,
    ::testing::Values(
        Refused{{"--headless", "--scale", "x"}, "option --scale needs a whole number from 1 to 16, not \"x\""},
        Refused{{"--headless", "--scale=17"}, "option --scale needs a whole number from 1 to 16, not \"17\""},
        Refused{{"--headless", "--start", "2023-02-30T10:00:00"},
                "option --start needs a local time YYYY-MM-DDTHH:MM:SS, not \"2023-02-30T10:00:00\""},
        // The day files' names hold four digits of year: a run must not reach 10000.
        Refused{{"--headless", "--start", "9999-12-31T23:00:00"},
                "option --start needs a local time YYYY-MM-DDTHH:MM:SS, not \"9999-12-31T23:00:00\""},
        Refused{{"--headless", "--start", "-999-01-01T10:00:00"},
                "option --start needs a local time YYYY-MM-DDTHH:MM:SS, not \"-999-01-01T10:00:00\""},
        Refused{{"--headless", "--start", "+999-01-01T10:00:00"},
                "option --start needs a local time YYYY-MM-DDTHH:MM:SS, not \"+999-01-01T10:00:00\""},
        Refused{{"--headless", "--com=5=sim"}, "option --com needs N=SOURCE with N from 1 to 4, not \"5=sim\""},
        Refused{{"--headless", "--com", "1"}, "option --com needs N=SOURCE with N from 1 to 4, not \"1\""},
        Refused{{"--headless", "--com", "2="}, "option --com 2= needs a source (" + std::string(SourceForms) + ")"},
        Refused{{"--headless", "--com=1="}, "option --com 1= needs a source (" + std::string(SourceForms) + ")"},
        Refused{{"--headless", "--trace"}, "option --trace needs a value"},
        Refused{{"--http", "80x"}, "option --http needs PORT, :PORT or ADDR:PORT with PORT from 0 to 65535, not \"80x\""},
        Refused{{"--http=::1:80"},
                "option --http needs PORT, :PORT or ADDR:PORT with PORT from 0 to 65535, not \"::1:80\""},
        Refused{{"--simulate=yes"}, "option --simulate takes no value"},
        Refused{{"--x"}, "unknown option --x"},
        Refused{{"--x=1"}, "unknown option --x"},
        Refused{{"-x"}, "unknown option -x"},
        Refused{{"x"}, "unexpected argument x"},
        Refused{{"--script", "s.txt"}, "option --script needs --headless"},
        Refused{{"--script", "s.txt", "--start", "2023-02-03T10:00:00"}, "option --start needs --headless"},
        Refused{{"--service", "--headless"}, "options --service and --headless exclude each other"},
        Refused{{"--headless", "--service"}, "options --service and --headless exclude each other"},
        Refused{{"--service", "--script", "s.txt"}, "option --script needs --headless"},
        Refused{{"--language", "de"}, "option --language needs fr or en, not \"de\""},
        Refused{{"--language=french"}, "option --language needs fr or en, not \"french\""},
        Refused{{"--counting", "block"}, "option --counting needs blocks or events, not \"block\""},
        Refused{{"--counting"}, "option --counting needs a value"},
        Refused{{"--port", "0"}, "option --port needs a COM port number from 1 to 4, not \"0\""},
        Refused{{"--port=COM1"}, "option --port needs a COM port number from 1 to 4, not \"COM1\""}));

TEST(ProgramOptions, InlineAndSeparateValuesAgree) {
  for (const auto& [option, value] : std::vector<std::pair<std::string, std::string>>{
           {"--script", "s.txt"},
           {"--trace", "t.txt"},
           {"--start", "2003-01-05T10:30:00"},
           {"--scale", "16"},
           {"--com", "2=wav:a=b.wav"},
           {"--http", "[::1]:0"}}) {
    const Parsed separate = Parse({"--headless", option, value});
    const Parsed joined = Parse({"--headless", option + "=" + value});
    ASSERT_TRUE(separate.options && joined.options) << option << separate.error << joined.error;
    EXPECT_TRUE(Fields(*separate.options) == Fields(*joined.options)) << option;
  }
}

TEST(ProgramOptions, ValuesLandInTheirFields) {
  const Parsed parsed = Parse({"--headless", "--script", "s.txt", "--trace=t.txt", "--start", "2003-01-05T10:30:00",
                               "--scale", "2", "--com", "3=io", "-h"});
  ASSERT_TRUE(parsed.options) << parsed.error;
  const ProgramOptions& o = *parsed.options;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.script_path, "s.txt");
  EXPECT_EQ(o.trace_path, "t.txt");
  EXPECT_EQ(o.start_time, testing::LocalTime(2003, 1, 5, 10, 30, 0));
  EXPECT_EQ(o.scale, 2);
  EXPECT_EQ(o.com_sources, (std::array<std::string, 4>{"", "", "io", ""}));
  EXPECT_TRUE(o.help);
  EXPECT_FALSE(o.list_audio);
}

TEST(ProgramOptions, SimulateFillsOnlyThePortsThatComLeftOut) {
  const Parsed parsed = Parse({"--com", "2=io", "--simulate", "--com", "4=/dev/ttyS3"});
  ASSERT_TRUE(parsed.options) << parsed.error;
  EXPECT_EQ(parsed.options->com_sources, (std::array<std::string, 4>{"sim", "io", "sim", "/dev/ttyS3"}));
}

// Each "  [-h, ]--name [VALUE]  meaning" line of --help: its names and whether it shows a value.
struct HelpEntry {
  std::vector<std::string> names;
  bool shows_value = false;
};

std::vector<HelpEntry> HelpEntries() {
  std::vector<HelpEntry> entries;
  std::istringstream usage(ProgramUsage());
  for (std::string line; std::getline(usage, line);) {
    if (!line.starts_with("  -")) continue;
    std::istringstream words(line.substr(0, line.find("  ", 2)));
    HelpEntry entry;
    for (std::string word; words >> word;) {
      if (word.ends_with(",")) word.pop_back();
      if (word.starts_with("-"))
        entry.names.push_back(word);
      else
        entry.shows_value = true;
    }
    entries.push_back(entry);
  }
  return entries;
}

TEST(ProgramOptions, EveryOptionInTheHelpTakesAValueExactlyWhenTheHelpShowsOne) {
  const std::vector<HelpEntry> entries = HelpEntries();
  ASSERT_FALSE(entries.empty());
  for (const HelpEntry& entry : entries)
    for (const std::string& name : entry.names) {
      // --service refuses --headless beside it; every other option takes it.
      const Parsed bare = name == "--service" ? Parse({name}) : Parse({"--headless", name});
      if (entry.shows_value) {
        EXPECT_EQ(bare.error, "option " + name + " needs a value");
      } else {
        EXPECT_TRUE(bare.options) << name << ": " << bare.error;
        if (name.starts_with("--")) {
          EXPECT_EQ(Parse({name + "=1"}).error, "option " + name + " takes no value");
        }
      }
    }
}

// The help's list of sources is the factory's table: every kind, with its keys, and
// nothing else after the heading but the script's commands.
TEST(ProgramOptions, TheHelpListsEverySourceOfTheTableWithItsKeys) {
  const std::string usage = ProgramUsage();
  const std::size_t heading = usage.find("\nSources of --com N=SOURCE");
  ASSERT_NE(heading, std::string::npos) << usage;
  std::vector<std::string> listed;
  std::istringstream lines(usage.substr(heading + 1));
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line) && !line.empty())
    if (line.starts_with("  ") && line[2] != ' ') listed.push_back(line.substr(2, line.find("  ", 2) - 2));
  std::vector<std::string> table;
  for (const PortSource& source : PortSources()) table.push_back(PortSourceForm(source));
  EXPECT_EQ(listed, table);
  for (const char* form : {"sdr:freq=HZ[,device=ARGS,", "iq:FILE[,loop,", "wav:FILE[,loop,", "sim[:seed=N,"})
    EXPECT_NE(usage.find("\n  " + std::string(form)), std::string::npos) << form;
}

TEST(ProgramOptions, TheServiceIsUnattendedAndTheAnswersAreKeptAsTheConfigurationWritesThem) {
  struct Case {
    std::vector<std::string> args;
    bool service, unattended;
    std::string language;
    int port;
  };
  const Case cases[] = {
      {{}, false, false, "", 0},
      {{"--service"}, true, true, "", 0},
      {{"--headless", "--unattended"}, false, true, "", 0},
      {{"--unattended"}, false, true, "", 0},
      {{"--service", "--language", "fr", "--port", "2"}, true, true, "FR", 2},
      {{"--language=EN", "--port=4"}, false, false, "GB", 4},
      {{"--headless", "--language", "Fr", "--port", "1"}, false, false, "FR", 1},
  };
  for (const Case& c : cases) {
    const Parsed parsed = Parse(c.args);
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->service, c.service);
    EXPECT_EQ(parsed.options->unattended, c.unattended);
    EXPECT_EQ(parsed.options->language, c.language);
    EXPECT_EQ(parsed.options->port, c.port);
  }
  const std::string usage = ProgramUsage();
  for (const char* shown : {"  --service ", "  --unattended ", "  --language fr|en ", "  --port N "})
    EXPECT_NE(usage.find(shown), std::string::npos) << shown;
}

TEST(ProgramOptions, StartsOfFourDigitYearsBefore9999AreTaken) {
  for (const char* start : {"0001-01-01T00:00:00", "9998-12-31T23:59:59"}) {
    const Parsed parsed = Parse({"--headless", "--start", start});
    EXPECT_TRUE(parsed.options) << start << ": " << parsed.error;
  }
}

TEST(ProgramOptions, UtcIsOffUnlessGivenAndLeavesTheStartInLocalTime) {
  const Parsed plain = Parse({"--headless", "--start", "2003-01-31T23:30:00"});
  ASSERT_TRUE(plain.options) << plain.error;
  EXPECT_FALSE(plain.options->utc);
  const Parsed utc = Parse({"--headless", "--utc", "--start", "2003-01-31T23:30:00"});
  ASSERT_TRUE(utc.options) << utc.error;
  EXPECT_TRUE(utc.options->utc);
  EXPECT_EQ(utc.options->start_time, plain.options->start_time) << "the same instant, with and without --utc";
  const Parsed window = Parse({"--utc"});
  ASSERT_TRUE(window.options) << window.error;
  EXPECT_TRUE(window.options->utc) << "a station with a window counts in UT as well";
  EXPECT_NE(ProgramUsage().find("  --utc "), std::string::npos);
}

TEST(ProgramOptions, TheCountingRuleIsNotSaidUnlessGiven) {
  EXPECT_EQ(Parse({"--headless"}).options->counting, std::nullopt);
  EXPECT_EQ(Parse({"--counting", "events"}).options->counting, CountingRule::Events);
  EXPECT_EQ(Parse({"--counting=blocks"}).options->counting, CountingRule::Blocks);
}

TEST(ProgramOptions, HttpIsOffUnlessGivenAndAPortAloneListensOnThisComputer) {
  EXPECT_FALSE(Parse({"--headless"}).options->http);
  const Parsed port = Parse({"--http", "8080"});
  ASSERT_TRUE(port.options) << port.error;
  EXPECT_EQ(port.options->http, (ListenAddress{"127.0.0.1", 8080}));
  const Parsed lan = Parse({"--http=0.0.0.0:0"});
  ASSERT_TRUE(lan.options) << lan.error;
  EXPECT_EQ(lan.options->http, (ListenAddress{"0.0.0.0", 0}));
  EXPECT_NE(ProgramUsage().find("  --http ADDR:PORT "), std::string::npos);
}

}  // namespace
}  // namespace quarne
