#include "boxes/serial_backends.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "machine/backend.h"
#include "boxes/serial_msr_file.h"
#include "boxes/sim_box.h"
#include "support/test_support.h"

namespace quarne {
namespace {

struct BadSource {
  const char* source;
  const char* named;  // a piece the error text must hold
};
void PrintTo(const BadSource& c, std::ostream* out) { *out << '"' << c.source << '"'; }

class BadSourceTest : public ::testing::TestWithParam<BadSource> {};

TEST_P(BadSourceTest, AnUnknownFormKeyOrValueIsAnErrorNamingIt) {
  std::string error;
  EXPECT_EQ(MakeSerialBackend(1, GetParam().source, error), nullptr);
  EXPECT_NE(error.find(GetParam().named), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Sources, BadSourceTest,
    ::testing::Values(BadSource{"ttyUSB0", "unknown interface"}, BadSource{"simulate", "unknown interface"},
                      BadSource{"io:0x3f8", "unknown interface"}, BadSource{"msr:", "msr:FILE"},
                      BadSource{"msr:/no/such/file", "/no/such/file"}, BadSource{"sim:speed=3", "speed"},
                      BadSource{"sim:seed", "seed"}, BadSource{"sim:seed=-1", "seed=-1"},
                      BadSource{"sim:seed=1,", "key=value"}, BadSource{"sim:echoes=lots", "echoes=lots"},
                      BadSource{"sim:echoes=-2", "echoes=-2"}, BadSource{"sim:signal=loud", "signal=loud"},
                      BadSource{"sim:read-us=0", "read-us=0"}, BadSource{"sim:read-us=1.5", "read-us=1.5"},
                      BadSource{"sim:rate=0", "rate=0"}, BadSource{"sim:rate=fast", "rate=fast"},
                      BadSource{"audio:speed=3", "speed"}, BadSource{"audio:band=3000-300", "band=3000-300"},
                      BadSource{"wav:", "wav:FILE"}, BadSource{"wav", "wav:FILE"},
                      BadSource{"msr", "msr:FILE"}, BadSource{"iq", "iq:FILE"}, BadSource{"sdr", "freq="}));

// Every kind's options follow the same rules: a piece that is not key=value, an
// unknown key or an empty value is refused with the list of the kind's keys.
struct RefusedPiece {
  const char* source;
  const char* named;
  const char* keys;  // a part of the key list the error text must hold
};
void PrintTo(const RefusedPiece& c, std::ostream* out) { *out << '"' << c.source << '"'; }

class RefusedPieceTest : public ::testing::TestWithParam<RefusedPiece> {};

TEST_P(RefusedPieceTest, NamesThePieceAndListsTheKeys) {
  testing::FreshHeadlessMachine();
  ::testing::internal::CaptureStderr();
  std::string error;
  EXPECT_EQ(MakeSerialBackend(1, GetParam().source, error), nullptr);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "refused, not warned about";
  EXPECT_NE(error.find(GetParam().named), std::string::npos) << error;
  EXPECT_NE(error.find(GetParam().keys), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

constexpr const char* WavKeys = "loop, band=LO-HI, read-us=X, rate=HZ";
constexpr const char* AudioKeys = "device=NAME, band=LO-HI, read-us=X, rate=HZ";
constexpr const char* SimKeys = "seed=N, echoes=R, signal=normal|weak|none, read-us=X, rate=HZ";

INSTANTIATE_TEST_SUITE_P(
    Sources, RefusedPieceTest,
    ::testing::Values(RefusedPiece{"wav:night.wav,foo=1", "unknown key \"foo\"", WavKeys},
                      RefusedPiece{"wav:a,b.wav,loop,colour=red,band=700-1300", "unknown key \"colour\"", WavKeys},
                      RefusedPiece{"wav:night.wav,band=", "band= needs a value", WavKeys},
                      RefusedPiece{"wav:night.wav,loop,", "\"\" is not key=value", WavKeys},
                      RefusedPiece{"wav:night.wav,loop=yes", "loop=yes", WavKeys},
                      RefusedPiece{"audio:device=", "device= needs a value", AudioKeys},
                      RefusedPiece{"audio:device=USB,rate=", "rate= needs a value", AudioKeys},
                      RefusedPiece{"audio:band=300-400,", "\"\" is not key=value", AudioKeys},
                      RefusedPiece{"audio:colour=red", "unknown key \"colour\"", AudioKeys},
                      RefusedPiece{"audio:loop", "\"loop\" is not key=value", AudioKeys},
                      RefusedPiece{"sim:speed=3", "unknown key \"speed\"", SimKeys},
                      RefusedPiece{"sim:seed=", "seed= needs a value", SimKeys},
                      RefusedPiece{"sim:seed", "\"seed\" is not key=value", SimKeys},
                      RefusedPiece{"sim:,seed=1", "\"\" is not key=value", SimKeys},
                      RefusedPiece{"", "needs a source", "msr:FILE"}));

// The keys a kind's refusal lists are the keys of its row in the table, which --help
// shows: a source of each kind with an unknown key is refused with exactly that list.
TEST(SerialBackends, EachKindRefusesAnUnknownKeyListingItsRowsKeys) {
  testing::FreshHeadlessMachine();
  int kinds_with_keys = 0;
  for (const PortSource& row : PortSources()) {
    if (row.keys.empty()) continue;
    ++kinds_with_keys;
    const std::string source =
        std::string(row.kind) + ":" + (row.lead.empty() ? "" : "night.file,") + "no-such-key=1";
    std::string error;
    EXPECT_EQ(MakeSerialBackend(1, source, error), nullptr) << source;
    EXPECT_EQ(error, std::string(row.kind) + ": unknown key \"no-such-key\" " + SourceKeyList(row.keys)) << source;
  }
  EXPECT_EQ(kinds_with_keys, 5) << "sim, audio, wav, sdr, iq";
}

// Every kind's word is the factory's: none is "unknown interface", and a word the table
// does not hold is, with the table's forms.
TEST(SerialBackends, EveryKindOfTheTableIsMadeByTheFactory) {
  testing::FreshHeadlessMachine();
  ::testing::internal::CaptureStderr();
  for (const PortSource& row : PortSources()) {
    const std::string source = row.kind == "/" ? "/no/such/tty" : std::string(row.kind);
    std::string error;
    MakeSerialBackend(1, source, error);
    EXPECT_EQ(error.find("unknown interface"), std::string::npos) << source << ": " << error;
    EXPECT_NE(SerialSourceForms().find(PortSourceForm(row) == "/dev/..." ? "/dev/ttyUSB0" : PortSourceForm(row)),
              std::string::npos)
        << source;
  }
  ::testing::internal::GetCapturedStderr();
  std::string error;
  EXPECT_EQ(MakeSerialBackend(1, "radio:freq=1", error), nullptr);
  EXPECT_EQ(error, "unknown interface \"radio:freq=1\" (" + SerialSourceForms() + ")");
}

TEST(SourceKeys, AFormPutsTheLeadAndRequiredKeysFirstAndTheOthersInBrackets) {
  constexpr SourceKey OneOfEach[] = {{"loop", ""}, {"freq", "HZ", true}, {"band", "LO-HI"}};
  constexpr SourceKey Required[] = {{"freq", "HZ", true}};
  EXPECT_EQ(SourceForm("sim", "", SimSourceKeys), "sim[:seed=N,echoes=R,signal=normal|weak|none,read-us=X,rate=HZ]");
  EXPECT_EQ(SourceForm("wav", "FILE", WavSourceKeys), "wav:FILE[,loop,band=LO-HI,read-us=X,rate=HZ]");
  EXPECT_EQ(SourceForm("x", "", OneOfEach), "x:freq=HZ[,loop,band=LO-HI]");
  EXPECT_EQ(SourceForm("x", "FILE", OneOfEach), "x:FILE,freq=HZ[,loop,band=LO-HI]");
  EXPECT_EQ(SourceForm("x", "", Required), "x:freq=HZ");
  EXPECT_EQ(SourceForm("msr", "FILE", {}), "msr:FILE");
  EXPECT_EQ(SourceForm("io", "", {}), "io");
}

// A file named on the command line that cannot be used would never count anything.
TEST(SerialBackends, AFileThatCannotBeReadIsAnErrorNamingItForMsrAndWav) {
  testing::FreshHeadlessMachine();
  testing::TempFolder folder;
  testing::WriteFile(folder / "text.wav", "just some text\n");
  for (const std::string& file : {(folder / "missing").string(), (folder / "text.wav").string()}) {
    for (const std::string kind : {"msr:", "wav:"}) {
      if (kind == "msr:" && file.ends_with(".wav")) continue;  // any bytes are status bytes
      ::testing::internal::CaptureStderr();
      std::string error;
      EXPECT_EQ(MakeSerialBackend(1, kind + file, error), nullptr) << kind << file;
      EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
      EXPECT_NE(error.find("cannot read " + file + ": "), std::string::npos) << error;
    }
  }
}

TEST(SerialBackends, SimKeysParseIntoTheBoxSettings) {
  std::string error;
  const auto settings = ParseSimBoxSettings("seed=7,echoes=12.5,signal=weak,read-us=10,rate=1000", error);
  ASSERT_TRUE(settings) << error;
  EXPECT_EQ(settings->seed, 7u);
  EXPECT_EQ(settings->echoes_per_hour, 12.5);
  EXPECT_EQ(settings->signal, SimSignal::Weak);
  EXPECT_EQ(settings->read_cost_us, 10u);
  EXPECT_EQ(settings->floor_rate_hz, 1000.0);
  const auto defaults = ParseSimBoxSettings("", error);
  ASSERT_TRUE(defaults);
  EXPECT_EQ(defaults->seed, 1u);
  EXPECT_EQ(defaults->echoes_per_hour, 40.0);
  EXPECT_EQ(defaults->signal, SimSignal::Normal);
  EXPECT_EQ(defaults->read_cost_us, 1u);
}

TEST(SerialBackends, EveryWellFormedSourceGivesABackend) {
  testing::FreshHeadlessMachine();
  testing::TempFolder folder;
  testing::WriteFile(folder / "bytes", "\x11");
  std::string error;
  for (const std::string& source : std::vector<std::string>{"sim", "sim:seed=3,signal=none", "msr:" + (folder / "bytes").string()}) {
    EXPECT_NE(MakeSerialBackend(1, source, error), nullptr) << source << ": " << error;
  }
  ::testing::internal::CaptureStderr();
  EXPECT_NE(MakeSerialBackend(2, (folder / "no-tty").string(), error), nullptr) << "a fallback, not an error";
  ::testing::internal::GetCapturedStderr();
}

TEST(SerialBackends, AnEmptyMsrFileIsAnError) {
  testing::TempFolder folder;
  testing::WriteFile(folder / "empty", "");
  std::string error;
  EXPECT_EQ(MakeSerialBackend(1, "msr:" + (folder / "empty").string(), error), nullptr);
  EXPECT_NE(error.find("no status byte"), std::string::npos) << error;
}

TEST(SerialBackends, MsrReplaysItsFileCyclicallyAt1UsARead) {
  testing::FreshHeadlessMachine();
  testing::TempFolder folder;
  testing::WriteFile(folder / "bytes", std::string("\x11\x10\x00\x91", 4));
  std::string error;
  auto port = MakeSerialBackend(1, "msr:" + (folder / "bytes").string(), error);
  ASSERT_NE(port, nullptr) << error;
  port->WriteModemControl(3);
  std::vector<int> reads;
  for (int i = 0; i < 6; ++i) reads.push_back(port->ReadModemStatus());
  EXPECT_EQ(reads, (std::vector<int>{0x11, 0x10, 0x00, 0x91, 0x11, 0x10}));
  EXPECT_EQ(testing::VirtualMicroseconds(), 6u);
}

}  // namespace
}  // namespace quarne
