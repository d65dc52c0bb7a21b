#include "files/station_record_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace quarne {
namespace {

using testing::TempFolder;
using testing::WriteFile;

const std::string Password = "Wx7-pass#word";

// The process's QUARNE_FTP_PASSWORD, cleared for the test and given back after it.
class SavedPasswordVariable {
 public:
  SavedPasswordVariable() {
    if (const char* value = std::getenv("QUARNE_FTP_PASSWORD")) saved_ = value;
    unsetenv("QUARNE_FTP_PASSWORD");
  }
  ~SavedPasswordVariable() {
    if (saved_) {
      setenv("QUARNE_FTP_PASSWORD", saved_->c_str(), 1);
    } else {
      unsetenv("QUARNE_FTP_PASSWORD");
    }
  }

 private:
  std::optional<std::string> saved_;
};

class StationRecordFile : public ::testing::Test {
 protected:
  // STATION.INI in the test's folder, with `mode`, read back.
  StationRecordReading ReadRecord(const std::string& bytes, mode_t mode = 0600) {
    WriteFile(folder / "STATION.INI", bytes);
    chmod((folder / "STATION.INI").c_str(), mode);
    return ReadStationRecord("STATION.INI");
  }
  // The problem of a record, which never leaves an upload account behind it.
  std::string ErrorOf(const std::string& bytes, mode_t mode = 0600) {
    const StationRecordReading reading = ReadRecord(bytes, mode);
    EXPECT_FALSE(reading.missing);
    if (reading.record) {
      EXPECT_FALSE(reading.record->ftp.Configured());
      EXPECT_EQ(reading.record->ftp.user, "");
      EXPECT_EQ(reading.record->ftp.password, "");
    }
    return reading.error;
  }
  StationRecord RecordOf(const std::string& bytes, mode_t mode = 0600) {
    const StationRecordReading reading = ReadRecord(bytes, mode);
    EXPECT_EQ(reading.error, "");
    return reading.record.value_or(StationRecord{});
  }

  SavedPasswordVariable variable;
  TempFolder folder{true};
};

TEST_F(StationRecordFile, EveryKeyOfAFullRecord) {
  const StationRecord record = RecordOf(
      "# The station at the observatory\n"
      "\n"
      "observer = Dupont\n"
      "country = France\n"
      "city = Lyon\n"
      "longitude = 4.8356\n"
      "latitude = 45.7639\n"
      "frequency = 143.05e6\n"
      "antenna = 3-element Yagi\n"
      "azimuth = 45\n"
      "elevation = 20\n"
      "preamplifier = none\n"
      "receiver = SDR\n"
      "method = echo counting\n"
      "remarks = tuned 1 kHz low # since May\n"
      "utc = yes\n"
      "echo_log = yes\n"
      "ftp_host = ftp.example.org:2121\n"
      "ftp_user = dupont\n"
      "ftp_password = " + Password + "\n"
      "ftp_folder = uploads/meteors\n");
  EXPECT_EQ(record.observer, "Dupont");
  EXPECT_EQ(record.country, "France");
  EXPECT_EQ(record.city, "Lyon");
  EXPECT_EQ(record.longitude, 4.8356);
  EXPECT_EQ(record.latitude, 45.7639);
  EXPECT_EQ(record.frequency, "143.05e6");
  EXPECT_EQ(record.antenna, "3-element Yagi");
  EXPECT_EQ(record.azimuth, "45");
  EXPECT_EQ(record.elevation, "20");
  EXPECT_EQ(record.preamplifier, "none");
  EXPECT_EQ(record.receiver, "SDR");
  EXPECT_EQ(record.method, "echo counting");
  EXPECT_EQ(record.remarks, "tuned 1 kHz low # since May");
  EXPECT_EQ(record.utc, true);
  EXPECT_EQ(record.echo_log, true);
  EXPECT_EQ(record.ftp.host, "ftp.example.org");
  EXPECT_EQ(record.ftp.port, 2121);
  EXPECT_EQ(record.ftp.user, "dupont");
  EXPECT_EQ(record.ftp.password, Password);
  EXPECT_EQ(record.ftp.folder, "uploads/meteors");
}

TEST_F(StationRecordFile, LayoutOfTheLinesDoesNotMatter) {
  const StationRecord lf = RecordOf("observer = Dupont\ncity = Lyon\nutc = no\n");
  const StationRecord variants[] = {
      RecordOf("observer = Dupont\r\ncity = Lyon\r\nutc = no\r\n"),
      RecordOf("  observer=Dupont  \n\t city\t=\tLyon\t\n\n   \n  # utc = yes\nutc =no"),
      RecordOf("observer = Dupont\r\n\r\n#\r\ncity = Lyon\r\nutc = NO"),
  };
  for (const StationRecord& record : variants) {
    EXPECT_EQ(record.observer, lf.observer);
    EXPECT_EQ(record.city, lf.city);
    EXPECT_EQ(record.utc, false);
  }
}

TEST_F(StationRecordFile, TheEchoLogIsYesOrNoInAnyCase) {
  const struct {
    const char* line;
    std::optional<bool> echo_log;
  } cases[] = {
      {"echo_log = yes\n", true}, {"echo_log=YES", true},   {"echo_log = Yes\r\n", true},
      {"echo_log = no\n", false}, {"\techo_log =\tNO\t\n", false}, {"# echo_log = yes\n", std::nullopt},
      {"city = Lyon\n", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(RecordOf(c.line).echo_log, c.echo_log);
  }
}

TEST_F(StationRecordFile, TheCountingRuleIsBlocksOrEvents) {
  const struct {
    const char* line;
    std::optional<CountingRule> counting;
  } cases[] = {
      {"counting = events\n", CountingRule::Events}, {"counting=blocks", CountingRule::Blocks},
      {"counting =\n", std::nullopt},               {"city = Lyon\n", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(RecordOf(c.line).counting, c.counting);
  }
  EXPECT_EQ(ErrorOf("counting = Events\n"),
            "STATION.INI line 1: counting \"Events\" is neither blocks nor events (write counting = events to count "
            "each echo once, or counting = blocks for the block rule)");
}

TEST_F(StationRecordFile, EmptyValuesAndAbsentKeysLeaveFieldsUnset) {
  const StationRecord record = RecordOf("observer = A1\nlongitude =\nutc = \nfrequency=\necho_log =\n");
  EXPECT_FALSE(record.longitude);
  EXPECT_FALSE(record.latitude);
  EXPECT_FALSE(record.utc);
  EXPECT_FALSE(record.echo_log);
  EXPECT_EQ(record.frequency, "");
  EXPECT_FALSE(record.ftp.Configured());
  EXPECT_EQ(record.ftp.port, 21);
}

TEST_F(StationRecordFile, AcceptedNumbersAndHosts) {
  struct Case {
    std::string line;
    std::optional<double> longitude;
    std::string host;
    int port;
  };
  const Case cases[] = {
      {"longitude = -0.5792", -0.5792, "", 21},
      {"longitude = +180", 180, "", 21},
      {"longitude = -180.0", -180, "", 21},
      {"longitude = 1.5e1", 15, "", 21},
      {"ftp_host = ftp.example.org", std::nullopt, "ftp.example.org", 21},
      {"ftp_host = 192.0.2.7:65535", std::nullopt, "192.0.2.7", 65535},
      {"ftp_host = localhost:1", std::nullopt, "localhost", 1},
      {"ftp_host = [2001:db8::7]", std::nullopt, "[2001:db8::7]", 21},
      {"ftp_host = [::1]:2121", std::nullopt, "[::1]", 2121},
      {"ftp_host = my_box-2.example.org", std::nullopt, "my_box-2.example.org", 21},
  };
  setenv("QUARNE_FTP_PASSWORD", "from-the-environment", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const StationRecord record = RecordOf("observer = Dupont\nftp_user = u\n" + c.line + "\n");
    EXPECT_EQ(record.longitude, c.longitude);
    EXPECT_EQ(record.ftp.host, c.host);
    EXPECT_EQ(record.ftp.port, c.port);
  }
}

TEST_F(StationRecordFile, EachRefusedLineNamedWithWhatToWrite) {
  struct Case {
    std::string record;
    std::string error;
  };
  const std::string keys =
      "observer, country, city, longitude, latitude, frequency, antenna, azimuth, elevation, preamplifier, "
      "receiver, method, remarks, utc, echo_log, counting, ftp_host, ftp_user, ftp_password, ftp_password_file, ftp_folder, "
      "language, port, silence_hours, mqtt_host, mqtt_user, mqtt_password, mqtt_password_file, mqtt_topic, mqtt_tls, "
      "mqtt_ca_file";
  const std::string host_advice =
      " is not a host with an optional port (write e.g. ftp_host = ftp.example.org, ftp.example.org:2121, "
      "192.0.2.7 or [2001:db8::7]:21, without ftp://)";
  const std::string folder_advice =
      " climbs out with \"..\" (write the folder from the account's root, e.g. ftp_folder = meteors)";
  const std::string observer_advice =
      " may hold only letters, digits, \"_\" and \"-\", at most 40 (it names the upload file: e.g. observer = Dupont)";
  const std::string echo_log_advice =
      " is neither yes nor no (write echo_log = yes for a line per echo in DDMMYYYY.csv)";
  const std::string account = "observer = D\nftp_user = u\n";
  const Case cases[] = {
      {"observer = Dupont\ncountry = France\n\nobsrver = Dupont\n",
       "STATION.INI line 4: unknown key \"obsrver\" (the keys are: " + keys + ")"},
      {"Observer = Dupont\n", "STATION.INI line 1: unknown key \"Observer\" (the keys are: " + keys + ")"},
      {"# fine\r\ncity Lyon\r\n",
       "STATION.INI line 2: no \"=\" on the line (write key = value, or start a comment with #)"},
      {"city = Lyon\nremarks = x\ncity = Paris\n",
       "STATION.INI line 3: city is given again (first on line 1): keep one"},
      {"utc =\nutc = yes\n", "STATION.INI line 2: utc is given again (first on line 1): keep one"},
      {"longitude = 4.8 E\n",
       "STATION.INI line 1: longitude \"4.8 E\" is not a number (write decimal degrees, east positive: "
       "longitude = -0.5792 for 0.5792 W)"},
      {"longitude = 4,8356\n",
       "STATION.INI line 1: longitude \"4,8356\" is not a number (write decimal degrees, east positive: "
       "longitude = -0.5792 for 0.5792 W)"},
      {"longitude = 180.01\n",
       "STATION.INI line 1: longitude \"180.01\" is outside -180..180 (write decimal degrees, east positive: "
       "longitude = -0.5792 for 0.5792 W)"},
      {"latitude = -90.5\n",
       "STATION.INI line 1: latitude \"-90.5\" is outside -90..90 (write decimal degrees, north positive: "
       "latitude = -33.8688 for 33.8688 S)"},
      {"latitude = nan\n",
       "STATION.INI line 1: latitude \"nan\" is not a number (write decimal degrees, north positive: "
       "latitude = -33.8688 for 33.8688 S)"},
      {"latitude = +-5\n",
       "STATION.INI line 1: latitude \"+-5\" is not a number (write decimal degrees, north positive: "
       "latitude = -33.8688 for 33.8688 S)"},
      {"frequency = 143 MHz\n",
       "STATION.INI line 1: frequency \"143 MHz\" is not a number of Hz (write e.g. frequency = 143050000)"},
      {"frequency = 143.05\n",
       "STATION.INI line 1: frequency \"143.05\" is below 1 MHz: it is in Hz (write 143.05 MHz as 143050000 or "
       "143.05e6)"},
      {"observer = Du/pont\n", "STATION.INI line 1: observer \"Du/pont\"" + observer_advice},
      {"observer = ../x\n", "STATION.INI line 1: observer \"../x\"" + observer_advice},
      {"observer = Du pont\n", "STATION.INI line 1: observer \"Du pont\"" + observer_advice},
      {"observer = " + std::string(41, 'a') + "\n",
       "STATION.INI line 1: observer \"" + std::string(40, 'a') + "...\"" + observer_advice},
      {"observer =\n",
       "STATION.INI line 1: observer is empty (write the network's code for the station, e.g. observer = Dupont)"},
      {"utc = maybe\n",
       "STATION.INI line 1: utc \"maybe\" is neither yes nor no (write utc = yes when the PC clock keeps UT)"},
      {"echo_log = on\n", "STATION.INI line 1: echo_log \"on\"" + echo_log_advice},
      {"echo_log = 1\n", "STATION.INI line 1: echo_log \"1\"" + echo_log_advice},
      {"echo_log = yes please\n", "STATION.INI line 1: echo_log \"yes please\"" + echo_log_advice},
      {"echo_log = no\ncity = Lyon\necho_log = yes\n",
       "STATION.INI line 3: echo_log is given again (first on line 1): keep one"},
      {"echolog = yes\n", "STATION.INI line 1: unknown key \"echolog\" (the keys are: " + keys + ")"},
      {"city = Ly\ton\n",
       "STATION.INI line 1: the value of city holds a tab or another control character (write plain text)"},
      {"city = Vienne\ncountry = Fran\xC3\xA7" "e\n",
       "STATION.INI line 2: the value of country holds a byte outside plain ASCII (write letters without accents)"},
      {"# Lyon, pr\xC3\xA8s du Rh\xC3\xB4ne\nobserver = Dupont\nfrequency = 1e999\n",
       "STATION.INI line 3: frequency \"1e999\" is not a number of Hz (write e.g. frequency = 143050000)"},
      {account + "ftp_host = ftp://ftp.example.org\n",
       "STATION.INI line 3: ftp_host \"ftp://ftp.example.org\"" + host_advice},
      {account + "ftp_host = ftp example.org\n", "STATION.INI line 3: ftp_host \"ftp example.org\"" + host_advice},
      {account + "ftp_host = -ftp.example.org\n", "STATION.INI line 3: ftp_host \"-ftp.example.org\"" + host_advice},
      {account + "ftp_host = ftp..example.org\n", "STATION.INI line 3: ftp_host \"ftp..example.org\"" + host_advice},
      {account + "ftp_host = 999.0.2.7\n", "STATION.INI line 3: ftp_host \"999.0.2.7\"" + host_advice},
      {account + "ftp_host = :21\n", "STATION.INI line 3: ftp_host \":21\"" + host_advice},
      {account + "ftp_host = [2001:db8::7\n", "STATION.INI line 3: ftp_host \"[2001:db8::7\"" + host_advice},
      {account + "ftp_host = [2001:db8::7]21\n", "STATION.INI line 3: ftp_host \"[2001:db8::7]21\"" + host_advice},
      {account + "ftp_host = [2001:zz8::7]:21\n", "STATION.INI line 3: ftp_host \"[2001:zz8::7]:21\"" + host_advice},
      {account + "ftp_host = [2001:db8::7]:0\n", "STATION.INI line 3: ftp_host \"[2001:db8::7]:0\"" + host_advice},
      {account + "ftp_host = 2001:db8::7\n",
       "STATION.INI line 3: ftp_host \"2001:db8::7\" holds more than one \":\" (an IPv6 address goes in brackets: "
       "ftp_host = [2001:db8::7]:21)"},
      {account + "ftp_host = ftp.example.org:0\n",
       "STATION.INI line 3: ftp_host \"ftp.example.org:0\" has a port outside 1..65535 (write e.g. ftp_host = "
       "ftp.example.org:2121)"},
      {account + "ftp_host = ftp.example.org:65536\n",
       "STATION.INI line 3: ftp_host \"ftp.example.org:65536\" has a port outside 1..65535 (write e.g. ftp_host = "
       "ftp.example.org:2121)"},
      {account + "ftp_host = ftp.example.org:\n",
       "STATION.INI line 3: ftp_host \"ftp.example.org:\" has a port outside 1..65535 (write e.g. ftp_host = "
       "ftp.example.org:2121)"},
      {"ftp_folder = ..\n", "STATION.INI line 1: ftp_folder \"..\"" + folder_advice},
      {"ftp_folder = /meteors/../etc\n", "STATION.INI line 1: ftp_folder \"/meteors/../etc\"" + folder_advice},
      {"ftp_folder = meteors\\..\\..\n", "STATION.INI line 1: ftp_folder \"meteors\\..\\..\"" + folder_advice},
      {"observer = D\nftp_host = ftp.example.org\n",
       "STATION.INI line 2: ftp_host is given without ftp_user (add a line ftp_user = NAME)"},
      {"ftp_user = u\nftp_host = ftp.example.org\n",
       "STATION.INI line 2: ftp_host is given without observer (the upload file is named after it: add "
       "observer = CODE)"},
      {account + "ftp_password_file = pw\nftp_host = h\nftp_password = p\n",
       "STATION.INI line 5: ftp_password and ftp_password_file are both given (lines 3 and 5): keep one"},
  };
  setenv("QUARNE_FTP_PASSWORD", "from-the-environment", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    EXPECT_EQ(ErrorOf(c.record), c.error);
  }
}

TEST_F(StationRecordFile, LineEndsOtherThanLfOrCrLfAreNamedAsSuch) {
  const std::string advice =
      ": a carriage return (CR) ends no line (save STATION.INI with LF or CR LF line ends)";
  const std::pair<std::string, std::string> cases[] = {
      {"observer = Dupont\rcity = Lyon\r", "STATION.INI line 1" + advice},
      {"# the station\robserver = Dupont\r", "STATION.INI line 1" + advice},
      {"observer = Dupont\r\r\ncity = Lyon\r\r\n", "STATION.INI line 1" + advice},
      {"observer = Dupont\r\ncity = Ly\ron\r\n", "STATION.INI line 2" + advice},
      {"observer = Dupont\n\r\n\r\r\n", "STATION.INI line 3" + advice},
  };
  for (const auto& [record, error] : cases) {
    SCOPED_TRACE(record);
    EXPECT_EQ(ErrorOf(record), error);
  }
}

// A bad line is left out and named; the lines that read stay, but never an upload
// account, whichever of its lines or files is at fault.
TEST_F(StationRecordFile, ABadLineLeavesTheOtherLinesButNoAccount) {
  struct Case {
    std::string what;
    std::string record;
    mode_t mode;
    std::string error_start;
  };
  const std::string account = "observer = Dupont\nftp_host = ftp.example.org\nftp_user = dupont\n";
  const std::string valid = "utc = yes\nlanguage = en\nport = 2\necho_log = yes\nsilence_hours = 5\n";
  const Case cases[] = {
      {"an accent in remarks", account + "ftp_password = " + Password + "\nremarks = pr\xC3\xA8s\n" + valid, 0600,
       "STATION.INI line 5: the value of remarks holds a byte outside plain ASCII"},
      {"a password open to others", account + "ftp_password = " + Password + "\n" + valid, 0644,
       "STATION.INI holds ftp_password but may be read or written by group or others"},
      {"a bad account line", account + "ftp_folder = ../up\nftp_password = " + Password + "\n" + valid, 0600,
       "STATION.INI line 4: ftp_folder \"../up\""},
      {"a bad password line", account + "ftp_password = " + Password + "\tx\n" + valid, 0600,
       "STATION.INI line 4: the value of ftp_password holds a tab"},
      {"a missing password file", account + "ftp_password_file = none\n" + valid, 0600,
       "STATION.INI line 4: the password file"},
      {"an unknown key", account + "ftp_password = " + Password + "\nobsrver = x\n" + valid, 0600,
       "STATION.INI line 5: unknown key \"obsrver\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string error = ErrorOf(c.record, c.mode);
    EXPECT_TRUE(error.starts_with(c.error_start)) << error;
    EXPECT_EQ(error.find(Password), std::string::npos) << error;
    const StationRecordReading reading = ReadRecord(c.record, c.mode);
    ASSERT_TRUE(reading.record);
    EXPECT_EQ(reading.record->observer, "Dupont");
    EXPECT_EQ(reading.record->utc, true);
    EXPECT_EQ(reading.record->language, "GB");
    EXPECT_EQ(reading.record->port, 2);
    EXPECT_EQ(reading.record->echo_log, true);
    EXPECT_EQ(reading.record->silence_hours, 5);
  }
  // The first bad line is named; those after it are left out all the same.
  const StationRecordReading two = ReadRecord("utc = maybe\ncity = Lyon\nport = 9\nlanguage = fr\n");
  EXPECT_TRUE(two.error.starts_with("STATION.INI line 1: utc \"maybe\"")) << two.error;
  ASSERT_TRUE(two.record);
  EXPECT_FALSE(two.record->utc);
  EXPECT_FALSE(two.record->port);
  EXPECT_EQ(two.record->city, "Lyon");
  EXPECT_EQ(two.record->language, "FR");
}

TEST_F(StationRecordFile, TheAnswersOfAnUnattendedStart) {
  struct Case {
    std::string lines;
    std::string language;
    std::optional<int> port;
    std::optional<int> silence_hours;
  };
  const Case cases[] = {
      {"language = fr\nport = 1\n", "FR", 1, std::nullopt},
      {"language = EN\nport = 4\nsilence_hours = 0\n", "GB", 4, 0},
      {"language = En\nsilence_hours = 720\n", "GB", std::nullopt, 720},
      {"language =\nport =\nsilence_hours =\n", "", std::nullopt, std::nullopt},
      {"city = Lyon\n", "", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    const StationRecord record = RecordOf(c.lines);
    EXPECT_EQ(record.language, c.language);
    EXPECT_EQ(record.port, c.port);
    EXPECT_EQ(record.silence_hours, c.silence_hours);
  }
}

TEST_F(StationRecordFile, RefusedAnswersSayWhatToWrite) {
  const std::string language_advice = " is neither fr nor en (write language = fr for French, language = en for English)";
  const std::string port_advice = " is not a COM port from 1 to 4 (write port = 1 for COM1)";
  const std::string hours_advice =
      " is not a whole number of hours from 0 to 720 (write e.g. silence_hours = 3, or 0 for never)";
  const std::pair<std::string, std::string> cases[] = {
      {"language = de\n", "STATION.INI line 1: language \"de\"" + language_advice},
      {"language = GB\n", "STATION.INI line 1: language \"GB\"" + language_advice},
      {"language = french\n", "STATION.INI line 1: language \"french\"" + language_advice},
      {"port = 0\n", "STATION.INI line 1: port \"0\"" + port_advice},
      {"port = 5\n", "STATION.INI line 1: port \"5\"" + port_advice},
      {"port = COM1\n", "STATION.INI line 1: port \"COM1\"" + port_advice},
      {"port = -1\n", "STATION.INI line 1: port \"-1\"" + port_advice},
      {"city = Lyon\nsilence_hours = 721\n", "STATION.INI line 2: silence_hours \"721\"" + hours_advice},
      {"silence_hours = 2.5\n", "STATION.INI line 1: silence_hours \"2.5\"" + hours_advice},
      {"silence_hours = 99999999999\n", "STATION.INI line 1: silence_hours \"99999999999\"" + hours_advice},
      {"port = 1\nport = 2\n", "STATION.INI line 2: port is given again (first on line 1): keep one"},
  };
  for (const auto& [record, error] : cases) {
    SCOPED_TRACE(record);
    EXPECT_EQ(ErrorOf(record), error);
  }
}

TEST_F(StationRecordFile, AcceptedDotsAndColonsAreNotTakenForEscapes) {
  const StationRecord record = RecordOf("ftp_folder = ..meteors/a..b/.\nremarks = a = b\n");
  EXPECT_EQ(record.ftp.folder, "..meteors/a..b/.");
  EXPECT_EQ(record.remarks, "a = b");
}

TEST_F(StationRecordFile, MissingFileIsNoError) {
  const StationRecordReading reading = ReadStationRecord("STATION.INI");
  EXPECT_TRUE(reading.missing);
  EXPECT_FALSE(reading.record);
  EXPECT_EQ(reading.error, "");
}

TEST_F(StationRecordFile, AFolderInTheRecordsPlaceIsRefused) {
  std::filesystem::create_directory(folder / "STATION.INI");
  const StationRecordReading reading = ReadStationRecord("STATION.INI");
  EXPECT_FALSE(reading.missing);
  EXPECT_FALSE(reading.record);
  EXPECT_EQ(reading.error, "STATION.INI is a folder, not a file");
}

const std::string Account = "observer = Dupont\nftp_host = ftp.example.org\nftp_user = dupont\n";

TEST_F(StationRecordFile, InlinePasswordOnlyInARecordClosedToOthers) {
  const std::string record = Account + "ftp_password = " + Password + "\n";
  const std::string refusal =
      "STATION.INI holds ftp_password but may be read or written by group or others: run chmod 600 STATION.INI";
  for (const mode_t mode : {0644, 0640, 0604, 0620, 0602, 0660}) {
    SCOPED_TRACE(mode);
    EXPECT_EQ(ErrorOf(record, mode), refusal);
  }
  EXPECT_EQ(RecordOf(record, 0600).ftp.password, Password);
  EXPECT_EQ(RecordOf(record, 0400).ftp.password, Password);
  // Without a password in it, the record may be open to all.
  EXPECT_EQ(RecordOf("observer = Dupont\ncity = Lyon\n", 0644).city, "Lyon");
}

TEST_F(StationRecordFile, PasswordFileBesideTheRecord) {
  // The record is read from another folder: the password file's path is the record's folder's.
  std::filesystem::create_directory(folder / "station");
  WriteFile(folder / "station" / "STATION.INI", Account + "ftp_password_file = secret.txt\n");
  chmod((folder / "station" / "STATION.INI").c_str(), 0644);
  WriteFile(folder / "station" / "secret.txt", Password + "\r\nsecond line\r\n");
  chmod((folder / "station" / "secret.txt").c_str(), 0600);
  WriteFile(folder / "secret.txt", "the wrong one\n");
  chmod((folder / "secret.txt").c_str(), 0600);
  setenv("QUARNE_FTP_PASSWORD", "not-this-one", 1);

  const StationRecordReading reading = ReadStationRecord((folder / "station" / "STATION.INI").string());
  ASSERT_EQ(reading.error, "");
  EXPECT_EQ(reading.record->ftp.password, Password);
}

TEST_F(StationRecordFile, PasswordFileByAbsolutePathAndWithoutLineEnd) {
  std::filesystem::create_directory(folder / "keys");
  WriteFile(folder / "keys" / "ftp", Password);
  chmod((folder / "keys" / "ftp").c_str(), 0400);
  const StationRecord record = RecordOf(Account + "ftp_password_file = " + (folder / "keys" / "ftp").string() + "\n");
  EXPECT_EQ(record.ftp.password, Password);
}

TEST_F(StationRecordFile, RefusedPasswordFiles) {
  struct Case {
    std::string bytes;  // none: no file
    mode_t mode;
    std::string error;
  };
  const std::string at = "STATION.INI line 4: the password file \"pw\"";
  const Case cases[] = {
      {"", 0600, at + ": its first line is empty (write the password there)"},
      {"\nsecond\n", 0600, at + ": its first line is empty (write the password there)"},
      {Password + "\t\n", 0600, at + ": its first line holds a control character or a byte outside plain ASCII"},
      {Password + "\xC3\xA9\n", 0600, at + ": its first line holds a control character or a byte outside plain ASCII"},
      {Password + "\n", 0644, at + " may be read or written by group or others: run chmod 600 pw"},
      {Password + "\n", 0660, at + " may be read or written by group or others: run chmod 600 pw"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    WriteFile(folder / "pw", c.bytes);
    chmod((folder / "pw").c_str(), c.mode);
    const std::string error = ErrorOf(Account + "ftp_password_file = pw\n");
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(error.find(Password), std::string::npos);
  }
  std::filesystem::remove(folder / "pw");
  EXPECT_EQ(ErrorOf(Account + "ftp_password_file = pw\n"), at + " cannot be read: No such file or directory");
}

TEST_F(StationRecordFile, PasswordFromTheEnvironmentOnlyWhenTheRecordNamesNone) {
  setenv("QUARNE_FTP_PASSWORD", Password.c_str(), 1);
  EXPECT_EQ(RecordOf(Account).ftp.password, Password);
  EXPECT_EQ(RecordOf(Account + "ftp_password = inline\n").ftp.password, "inline");
  // No account, no password taken.
  EXPECT_EQ(RecordOf("observer = Dupont\n").ftp.password, "");

  const std::string none =
      "STATION.INI line 2: ftp_host is given but no password (write ftp_password_file = PATH, or set "
      "QUARNE_FTP_PASSWORD)";
  setenv("QUARNE_FTP_PASSWORD", "", 1);
  EXPECT_EQ(ErrorOf(Account), none);
  unsetenv("QUARNE_FTP_PASSWORD");
  EXPECT_EQ(ErrorOf(Account), none);
  setenv("QUARNE_FTP_PASSWORD", (Password + "\n").c_str(), 1);
  EXPECT_EQ(ErrorOf(Account),
            "STATION.INI line 2: QUARNE_FTP_PASSWORD holds a control character or a byte outside plain ASCII");
}

TEST_F(StationRecordFile, PasswordInNoErrorText) {
  const std::string records[] = {
      Account + "ftp_password = " + Password + "\tmore\n",
      Account + "ftp_password = " + Password + "\xC3\xA9\n",
      Account + "ftp_password : " + Password + "\n",
      Account + "ftp_password = " + Password + "\nftp_password = " + Password + "\n",
      Account + "ftp_password = " + Password + "\nftp_password_file = " + Password + "\n",
      Account + Password + "\n",
      "ftp_host = ftp.example.org\nftp_password = " + Password + "\n",
      "observer = D/x\nftp_password = " + Password + "\n",
  };
  for (const std::string& record : records) {
    SCOPED_TRACE(record);
    const std::string error = ErrorOf(record);
    EXPECT_NE(error, "");
    EXPECT_EQ(error.find(Password), std::string::npos) << error;
  }
  const std::string error = ErrorOf(Account + "ftp_password = " + Password + "\n", 0644);
  EXPECT_NE(error, "");
  EXPECT_EQ(error.find(Password), std::string::npos) << error;
}

TEST_F(StationRecordFile, EveryErrorIsOneLineOfPlainText) {
  const std::string records[] = {
      "\x01\x02=\x03\n", "city\xFF = x\n", std::string("ab\0cd = x\n", 10), "= x\n", "x\r\r\n",
  };
  for (const std::string& record : records) {
    const std::string error = ErrorOf(record);
    ASSERT_NE(error, "");
    for (const char c : error) EXPECT_TRUE(c >= 0x20 && c <= 0x7E) << error;
  }
  EXPECT_EQ(ErrorOf("city\xFF = x\n").substr(0, 39), "STATION.INI line 1: unknown key \"city?\"");
}

TEST_F(StationRecordFile, AnUnknownKeyIsQuotedOnlyWhenItIsAMisspeltKey) {
  const std::string keys = ErrorOf("obsrver = x\n").substr(ErrorOf("obsrver = x\n").find("(the keys"));
  // A password written on a line of its own, with an "=" in it, stays out of the message.
  EXPECT_EQ(ErrorOf("ftp_user = me\nS3cr=t\n"), "STATION.INI line 2: unknown key (not shown) " + keys);
  EXPECT_EQ(ErrorOf("Latitud = 45\n"), "STATION.INI line 1: unknown key \"Latitud\" " + keys);
}

TEST_F(StationRecordFile, ObserverCodes) {
  for (const std::string& code : std::vector<std::string>{"Dupont", "A", "st-42_b", std::string(40, 'z')}) {
    EXPECT_TRUE(IsObserverCode(code)) << code;
  }
  const std::vector<std::string> refused = {"", "a.b", "a/b", "a b", "a\\b", "..", "\xC3\xA9t\xC3\xA9",
                                            std::string(41, 'z')};
  for (const std::string& code : refused) {
    EXPECT_FALSE(IsObserverCode(code)) << code;
  }
}

}  // namespace
}  // namespace quarne

namespace quarne {
namespace {

TEST_F(StationRecordFile, TheBrokersKeys) {
  struct Case {
    std::string lines;
    std::string host;
    int port;
    std::string topic;
    bool tls;
  };
  const Case cases[] = {
      {"mqtt_host = broker.example.org\n", "broker.example.org", 1883, "quarne/Dupont", false},
      {"mqtt_host = 192.0.2.7:1884\nmqtt_topic = meteors/Dupont\n", "192.0.2.7", 1884, "meteors/Dupont", false},
      {"mqtt_host = [2001:db8::7]\n", "[2001:db8::7]", 1883, "quarne/Dupont", false},
      {"mqtt_host = [2001:db8::7]:1999\n", "[2001:db8::7]", 1999, "quarne/Dupont", false},
      {"mqtt_host = broker.example.org\nmqtt_tls = YES\n", "broker.example.org", 8883, "quarne/Dupont", true},
      {"mqtt_host = broker.example.org:1883\nmqtt_tls = yes\n", "broker.example.org", 1883, "quarne/Dupont", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    const StationRecord record = RecordOf("observer = Dupont\n" + c.lines);
    EXPECT_EQ(record.mqtt.host, c.host);
    EXPECT_EQ(record.mqtt.port, c.port);
    EXPECT_EQ(record.mqtt.topic, c.topic);
    EXPECT_EQ(record.mqtt.tls, c.tls);
    EXPECT_FALSE(record.ftp.Configured());
  }
  EXPECT_EQ(RecordOf("mqtt_host = b.example.org\n").mqtt.topic, "quarne/station") << "no observer";
  // The CA file is found beside the record, as a password file is.
  EXPECT_EQ(RecordOf("mqtt_host = b.example.org\nmqtt_tls = yes\nmqtt_ca_file = ca.pem\n").mqtt.ca_file, "ca.pem");
  EXPECT_FALSE(RecordOf("observer = Dupont\n").mqtt.Configured());
}

TEST_F(StationRecordFile, RefusedBrokerKeysLeaveNoAccount) {
  struct Case {
    std::string lines;
    std::string error;
  };
  const Case cases[] = {
      {"mqtt_host = mqtt://b.example.org\n",
       "STATION.INI line 1: mqtt_host \"mqtt://b.example.org\" is not a host with an optional port (write e.g. "
       "mqtt_host = broker.example.org, broker.example.org:1884, 192.0.2.7 or [2001:db8::7]:1883, without mqtt://)"},
      {"mqtt_host = b.example.org:0\n",
       "STATION.INI line 1: mqtt_host \"b.example.org:0\" has a port outside 1..65535 (write e.g. mqtt_host = "
       "broker.example.org:1884)"},
      {"mqtt_host = b.example.org\nmqtt_topic = quarne/#\n",
       "STATION.INI line 2: mqtt_topic \"quarne/#\" is not a topic to publish under (write levels between single "
       "slashes, without +, #, spaces or a leading $, e.g. mqtt_topic = meteors/Dupont)"},
      {"mqtt_host = b.example.org\nmqtt_topic = quarne//x\n",
       "STATION.INI line 2: mqtt_topic \"quarne//x\" is not a topic to publish under (write levels between single "
       "slashes, without +, #, spaces or a leading $, e.g. mqtt_topic = meteors/Dupont)"},
      {"mqtt_host = b.example.org\nmqtt_tls = maybe\n",
       "STATION.INI line 2: mqtt_tls \"maybe\" is neither yes nor no (write mqtt_tls = yes for a broker that takes "
       "TLS)"},
      {"mqtt_host = b.example.org\nmqtt_password = " + Password + "\n",
       "STATION.INI line 2: a password for the broker is given without mqtt_user (add a line mqtt_user = NAME)"},
      {"mqtt_host = b.example.org\nmqtt_user = u\nmqtt_password = " + Password + "\nmqtt_password_file = pw\n",
       "STATION.INI line 4: mqtt_password and mqtt_password_file are both given (lines 3 and 4): keep one"},
      {"mqtt_host = b.example.org\nmqtt_ca_file = ca.pem\n",
       "STATION.INI line 2: mqtt_ca_file is given without mqtt_tls = yes (add mqtt_tls = yes, or leave the line "
       "out)"},
      {"mqtt_user = u\n",
       "STATION.INI line 1: the broker's keys are given without mqtt_host (add mqtt_host = HOST)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    const StationRecordReading reading = ReadRecord(c.lines);
    EXPECT_EQ(reading.error, c.error);
    ASSERT_TRUE(reading.record);
    EXPECT_FALSE(reading.record->mqtt.Configured());
    EXPECT_EQ(reading.record->mqtt.password, "");
    EXPECT_EQ(reading.error.find(Password), std::string::npos);
  }
}

// The broker's password follows the FTP password's rules: an inline one only in a
// record closed to others, a file closed to others, no word of it in an error.
TEST_F(StationRecordFile, TheBrokersPasswordInlineOrInAFileClosedToOthers) {
  const std::string broker = "mqtt_host = b.example.org\nmqtt_user = station\n";
  EXPECT_EQ(RecordOf(broker + "mqtt_password = " + Password + "\n").mqtt.password, Password);
  EXPECT_EQ(ErrorOf(broker + "mqtt_password = " + Password + "\n", 0644),
            "STATION.INI holds mqtt_password but may be read or written by group or others: run chmod 600 "
            "STATION.INI");
  EXPECT_EQ(RecordOf(broker).mqtt.password, "") << "a login without a password";

  WriteFile(folder / "pw", Password + "\n");
  chmod((folder / "pw").c_str(), 0600);
  const StationRecord record = RecordOf(broker + "mqtt_password_file = pw\n", 0644);
  EXPECT_EQ(record.mqtt.password, Password);
  EXPECT_EQ(record.mqtt.user, "station");
  chmod((folder / "pw").c_str(), 0640);
  const std::string error = ErrorOf(broker + "mqtt_password_file = pw\n");
  EXPECT_EQ(error, "STATION.INI line 3: the password file \"pw\" may be read or written by group or others: run "
                   "chmod 600 pw");
  const StationRecordReading reading = ReadRecord(broker + "mqtt_password_file = pw\n");
  EXPECT_FALSE(reading.record->mqtt.Configured());
  EXPECT_EQ(reading.record->mqtt.password, "");
}

}  // namespace
}  // namespace quarne
