// IQ recordings: SigMF metadata read, recordings found by any of their names, and
// their samples streamed back from the file.

#include "boxes/iq_recording.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <complex>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/iq_fixtures.h"
#include "support/test_support.h"

namespace quarne {
namespace {

using testing::IqBurst;
using testing::IqSamples;
using testing::IqScene;
using testing::SigmfDataPath;
using testing::SigmfMetaPath;
using testing::SigmfMetaText;
using testing::TempFolder;
using testing::WriteBytes;

constexpr double RateHz = 16000;
constexpr double CentreHz = 143'050'000;

// ---- metadata

struct MetaCase {
  const char* name;
  std::string json;
  bool parses;
  IqSampleFormat format;
  double rate_hz, centre_hz;
  std::uint64_t first_byte;
  const char* reason_part;  // when it does not parse
};

void PrintTo(const MetaCase& meta, std::ostream* out) { *out << meta.name; }

MetaCase Good(const char* name, std::string json, IqSampleFormat format, double rate_hz, double centre_hz,
              std::uint64_t first_byte) {
  return {name, std::move(json), true, format, rate_hz, centre_hz, first_byte, ""};
}

MetaCase Bad(const char* name, std::string json, const char* reason_part) {
  return {name, std::move(json), false, IqSampleFormat::Cu8, 0, 0, 0, reason_part};
}

// A meta text with the global and first capture members given, as written by hand.
std::string Meta(const std::string& global, const std::string& capture) {
  return R"({"global": {)" + global + R"(}, "captures": [{)" + capture + R"(}], "annotations": []})";
}

const std::string Cu8 = R"("core:datatype": "cu8", "core:sample_rate": 2048000)";
const std::string AtCentre = R"("core:frequency": 143050000)";

class IqRecordingMeta : public ::testing::TestWithParam<MetaCase> {};

TEST_P(IqRecordingMeta, ReadsWhatItTakesAndNamesTheFieldItCannot) {
  const MetaCase meta = GetParam();
  std::string reason;
  const std::optional<IqRecordingInfo> info = ParseSigmfMeta(meta.json, reason);
  ASSERT_EQ(info.has_value(), meta.parses) << meta.json << "\n" << reason;
  if (!meta.parses) {
    EXPECT_NE(reason.find(meta.reason_part), std::string::npos) << reason;
    return;
  }
  EXPECT_EQ(info->format, meta.format);
  EXPECT_EQ(info->sample_rate_hz, meta.rate_hz);
  EXPECT_EQ(info->centre_hz, meta.centre_hz);
  EXPECT_EQ(info->first_byte, meta.first_byte);
  EXPECT_TRUE(info->data_path.empty());
}

INSTANTIATE_TEST_SUITE_P(
    IqRecordingTexts, IqRecordingMeta,
    ::testing::Values(
        Good("cu8", Meta(Cu8, AtCentre), IqSampleFormat::Cu8, 2048000, 143050000, 0),
        Good("cu8_start", Meta(Cu8, AtCentre + R"(, "core:sample_start": 10)"), IqSampleFormat::Cu8, 2048000,
             143050000, 20),
        Good("ci16_le", Meta(R"("core:datatype": "ci16_le", "core:sample_rate": 250000.5)", AtCentre),
             IqSampleFormat::Cs16Le, 250000.5, 143050000, 0),
        Good("ci16_le_start",
             Meta(R"("core:datatype": "ci16_le", "core:sample_rate": 16000)",
                  R"("core:sample_start": 100, "core:frequency": 49.99e6)"),
             IqSampleFormat::Cs16Le, 16000, 49.99e6, 400),
        Good("cs16_le", Meta(R"("core:datatype": "cs16_le", "core:sample_rate": 16000)", AtCentre),
             IqSampleFormat::Cs16Le, 16000, 143050000, 0),
        Good("cf32_le_start",
             Meta(R"("core:sample_rate": 1e6, "core:version": "1.0.0", "core:datatype": "cf32_le")",
                  R"("core:frequency": 143050000.25, "core:sample_start": 3, "core:datetime": "2026-12-13T00:00:00Z")"),
             IqSampleFormat::Cf32Le, 1e6, 143050000.25, 24),
        Good("cf32_le", Meta(R"("core:datatype": "cf32_le", "core:sample_rate": 48000)", AtCentre),
             IqSampleFormat::Cf32Le, 48000, 143050000, 0),
        Bad("not_json", "{\"global\": {", "its metadata is not JSON ("),
        Bad("empty", "", "its metadata is not JSON ("),
        Bad("array", "[1, 2]", "its metadata has no global"),
        Bad("no_global", R"({"captures": [{"core:frequency": 1}]})", "its metadata has no global"),
        Bad("global_not_object", R"({"global": 3, "captures": []})", "its metadata has no global"),
        Bad("no_datatype", Meta(R"("core:sample_rate": 16000)", AtCentre), "its metadata has no core:datatype"),
        Bad("datatype_untaken", Meta(R"("core:datatype": "ri8", "core:sample_rate": 16000)", AtCentre),
            R"(core:datatype "ri8" is none of those taken: cu8, ci16_le, cs16_le, cf32_le)"),
        Bad("datatype_big_endian", Meta(R"("core:datatype": "ci16_be", "core:sample_rate": 16000)", AtCentre),
            R"(core:datatype "ci16_be")"),
        Bad("datatype_number", Meta(R"("core:datatype": 8, "core:sample_rate": 16000)", AtCentre),
            "core:datatype 8 is none"),
        Bad("datatype_array", Meta(R"("core:datatype": ["cu8"], "core:sample_rate": 16000)", AtCentre),
            "core:datatype (an array) is none"),
        Bad("datatype_long", Meta(R"("core:datatype": ")" + std::string(100000, 'x') + R"(", "core:sample_rate": 16000)",
                                  AtCentre),
            R"(core:datatype "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx..." is none)"),
        // Deeper than any SigMF metadata goes; quoting it whole would overflow the stack.
        Bad("datatype_nested_deep",
            Meta(R"("core:datatype": )" + std::string(100000, '[') + std::string(100000, ']') +
                     R"(, "core:sample_rate": 16000)",
                 AtCentre),
            "its metadata nests deeper than 32 levels"),
        Bad("annotation_nested_deep",
            R"({"global": {}, "annotations": )" + std::string(33, '[') + std::string(33, ']') + "}",
            "its metadata nests deeper than 32 levels"),
        Bad("no_rate", Meta(R"("core:datatype": "cu8")", AtCentre), "its metadata has no core:sample_rate"),
        Bad("rate_zero", Meta(R"("core:datatype": "cu8", "core:sample_rate": 0)", AtCentre),
            "core:sample_rate 0 is not a positive number"),
        Bad("rate_negative", Meta(R"("core:datatype": "cu8", "core:sample_rate": -16000)", AtCentre),
            "core:sample_rate -16000 is not"),
        Bad("rate_text", Meta(R"("core:datatype": "cu8", "core:sample_rate": "16000")", AtCentre),
            R"(core:sample_rate "16000" is not)"),
        // The receiver's limit, the same as rate='s: its resampler has no stages for more.
        Good("rate_highest", Meta(R"("core:datatype": "cu8", "core:sample_rate": 1e8)", AtCentre), IqSampleFormat::Cu8,
             1e8, 143050000, 0),
        Bad("rate_above_the_highest", Meta(R"("core:datatype": "cu8", "core:sample_rate": 100000001)", AtCentre),
            "core:sample_rate 100000001 is above the 100000000 Hz"),
        Bad("rate_2_5e9", Meta(R"("core:datatype": "cu8", "core:sample_rate": 2.5e9)", AtCentre),
            "core:sample_rate 2500000000.0 is above the 100000000 Hz"),
        Bad("rate_4e9", Meta(R"("core:datatype": "cu8", "core:sample_rate": 4e9)", AtCentre), "is above the"),
        Bad("rate_1e30", Meta(R"("core:datatype": "cu8", "core:sample_rate": 1e30)", AtCentre), "is above the"),
        Bad("no_captures", R"({"global": {"core:datatype": "cu8", "core:sample_rate": 16000}})",
            "its metadata has no captures"),
        Bad("captures_empty", R"({"global": {"core:datatype": "cu8", "core:sample_rate": 16000}, "captures": []})",
            "its metadata has no captures"),
        Bad("no_frequency", Meta(Cu8, R"("core:sample_start": 0)"),
            "its metadata has no core:frequency in its first capture"),
        Bad("frequency_text", Meta(Cu8, R"("core:frequency": "143.05 MHz")"), "core:frequency \"143.05 MHz\""),
        Bad("start_negative", Meta(Cu8, AtCentre + R"(, "core:sample_start": -1)"), "core:sample_start -1"),
        Bad("start_fraction", Meta(Cu8, AtCentre + R"(, "core:sample_start": 1.5)"), "core:sample_start 1.5"),
        // Its byte offset would not fit a file offset.
        Bad("start_huge", Meta(Cu8, AtCentre + R"(, "core:sample_start": 9223372036854775807)"),
            "core:sample_start 9223372036854775807")),
    [](const ::testing::TestParamInfo<MetaCase>& test) { return std::string(test.param.name); });

// A refusal is one short line whatever the text: the parser's message quotes what it
// last read, which may be a whole unterminated text.
TEST(IqRecordingMetaRefusal, StaysShortForAnyText) {
  for (const std::string& json : {R"({"global": {"core:datatype": ")" + std::string(200000, 'x'),
                                  "{\"global\": " + std::string(100000, '7') + "x",
                                  std::string(100000, '[') + "\n"}) {
    std::string reason;
    EXPECT_FALSE(ParseSigmfMeta(json, reason));
    EXPECT_LT(reason.size(), 300u) << reason.substr(0, 300);
    EXPECT_EQ(reason.find('\n'), std::string::npos) << reason.substr(0, 300);
  }
}

// ---- finding a recording

class IqRecordingFind : public ::testing::Test {
 protected:
  std::filesystem::path base() const { return folder_ / "night"; }
  std::string Name(const char* suffix) const { return base().string() + suffix; }
  void WriteSigmfPair(const std::string& datatype = "ci16_le") {
    testing::WriteSigmf(base(), IqScene(RateHz, 0.1, 1).Next(100), RateHz, CentreHz, datatype);
  }
  TempFolder folder_;
};

TEST_F(IqRecordingFind, FindsTheSigmfPairByEitherNameOrTheirBase) {
  WriteSigmfPair();
  for (const char* suffix : {".sigmf-meta", ".sigmf-data", ".sigmf"}) {
    std::string reason;
    const std::optional<IqRecordingInfo> info = FindIqRecording(Name(suffix), 0, 0, reason);
    ASSERT_TRUE(info) << suffix << ": " << reason;
    EXPECT_EQ(info->data_path, SigmfDataPath(base()).string());
    EXPECT_EQ(info->format, IqSampleFormat::Cs16Le);
    EXPECT_EQ(info->sample_rate_hz, RateHz);
    EXPECT_EQ(info->centre_hz, CentreHz);
    EXPECT_EQ(info->first_byte, 0u);
  }
}

TEST_F(IqRecordingFind, TakesTheSameRateGivenAndIgnoresAGivenCentre) {
  WriteSigmfPair();
  std::string reason;
  const std::optional<IqRecordingInfo> info = FindIqRecording(Name(".sigmf-meta"), RateHz, 50e6, reason);
  ASSERT_TRUE(info) << reason;
  EXPECT_EQ(info->centre_hz, CentreHz);
}

TEST_F(IqRecordingFind, RefusesARateGivenThatDiffersAndNamesBoth) {
  WriteSigmfPair();
  std::string reason;
  EXPECT_FALSE(FindIqRecording(Name(".sigmf-data"), 2048000, 0, reason));
  EXPECT_NE(reason.find("16000 Hz"), std::string::npos) << reason;
  EXPECT_NE(reason.find("2048000 Hz"), std::string::npos) << reason;
}

TEST_F(IqRecordingFind, SaysWhichHalfOfThePairIsMissing) {
  WriteSigmfPair();
  std::filesystem::remove(SigmfMetaPath(base()));
  std::string reason;
  EXPECT_FALSE(FindIqRecording(Name(".sigmf-data"), 0, 0, reason));
  EXPECT_NE(reason.find(SigmfMetaPath(base()).string() + " (No such file or directory)"), std::string::npos) << reason;

  WriteSigmfPair();
  std::filesystem::remove(SigmfDataPath(base()));
  EXPECT_FALSE(FindIqRecording(Name(".sigmf-meta"), 0, 0, reason));
  EXPECT_NE(reason.find(SigmfDataPath(base()).string() + " (No such file or directory)"), std::string::npos) << reason;
}

TEST_F(IqRecordingFind, PassesOnWhatTheMetadataLacks) {
  WriteSigmfPair();
  WriteBytes(SigmfMetaPath(base()), R"({"global": {"core:datatype": "cu8"}, "captures": []})");
  std::string reason;
  EXPECT_FALSE(FindIqRecording(Name(".sigmf-meta"), 0, 0, reason));
  EXPECT_EQ(reason, "its metadata has no core:sample_rate");
}

TEST_F(IqRecordingFind, RefusesDataWithNoSampleAfterTheStart) {
  // Three bytes: less than one ci16_le sample.
  testing::WriteSigmfMeta(base(), "ci16_le", RateHz, CentreHz);
  WriteBytes(SigmfDataPath(base()), "abc");
  std::string reason;
  EXPECT_FALSE(FindIqRecording(Name(".sigmf-meta"), 0, 0, reason));
  EXPECT_EQ(reason, SigmfDataPath(base()).string() + " holds no sample");

  // Two samples, the capture starting at the second's end.
  WriteBytes(SigmfDataPath(base()), "abcdefgh");
  testing::WriteSigmfMeta(base(), "ci16_le", RateHz, CentreHz, 2);
  EXPECT_FALSE(FindIqRecording(Name(".sigmf-meta"), 0, 0, reason));
  EXPECT_NE(reason.find("holds no sample after its first 8 bytes"), std::string::npos) << reason;
  testing::WriteSigmfMeta(base(), "ci16_le", RateHz, CentreHz, 1);
  EXPECT_TRUE(FindIqRecording(Name(".sigmf-meta"), 0, 0, reason)) << reason;
}

TEST_F(IqRecordingFind, RefusesAFolderAsItsData) {
  testing::WriteSigmfMeta(base(), "cu8", RateHz, CentreHz);
  std::filesystem::create_directory(SigmfDataPath(base()));
  std::string reason;
  EXPECT_FALSE(FindIqRecording(Name(".sigmf-meta"), 0, 0, reason));
  EXPECT_EQ(reason, "cannot read " + SigmfDataPath(base()).string() + " (it is a folder, not a file)");
}

struct RawCase {
  const char* name;
  IqSampleFormat format;
};

void PrintTo(const RawCase& raw, std::ostream* out) { *out << raw.name; }

class IqRecordingFindRaw : public ::testing::TestWithParam<RawCase> {};

TEST_P(IqRecordingFindRaw, TakesTheRateAndCentreGivenAndNeedsBoth) {
  const RawCase raw = GetParam();
  TempFolder folder;
  const std::string path = (folder / raw.name).string();
  testing::WriteRawIq(path, IqScene(RateHz, 0.1, 2).Next(10), raw.format);
  std::string reason;
  const std::optional<IqRecordingInfo> info = FindIqRecording(path, RateHz, CentreHz, reason);
  ASSERT_TRUE(info) << reason;
  EXPECT_EQ(info->data_path, path);
  EXPECT_EQ(info->format, raw.format);
  EXPECT_EQ(info->sample_rate_hz, RateHz);
  EXPECT_EQ(info->centre_hz, CentreHz);
  EXPECT_EQ(info->first_byte, 0u);

  std::string extension = std::filesystem::path(raw.name).extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::string needs = "a raw " + extension + " recording needs rate= and freq=";
  EXPECT_FALSE(FindIqRecording(path, 0, CentreHz, reason));
  EXPECT_EQ(reason, needs);
  EXPECT_FALSE(FindIqRecording(path, RateHz, 0, reason));
  EXPECT_EQ(reason, needs);
}

INSTANTIATE_TEST_SUITE_P(IqRecordingExtensions, IqRecordingFindRaw,
                         ::testing::Values(RawCase{"a.cu8", IqSampleFormat::Cu8},
                                           RawCase{"b.cs16", IqSampleFormat::Cs16Le},
                                           RawCase{"c.cf32", IqSampleFormat::Cf32Le},
                                           RawCase{"D.CU8", IqSampleFormat::Cu8},
                                           RawCase{"e.Cf32", IqSampleFormat::Cf32Le}),
                         [](const ::testing::TestParamInfo<RawCase>& test) {
                           std::string name = test.param.name;
                           for (char& c : name)
                             if (c == '.') c = '_';
                           return name;
                         });

TEST(IqRecordingFindOther, ListsTheFormsForAnotherExtension) {
  TempFolder folder;
  const std::string path = (folder / "night.wav").string();
  WriteBytes(path, "RIFF....WAVE");
  std::string reason;
  EXPECT_FALSE(FindIqRecording(path, RateHz, CentreHz, reason));
  for (const char* form : {".sigmf-meta", ".sigmf-data", ".cu8", ".cs16", ".cf32"})
    EXPECT_NE(reason.find(form), std::string::npos) << reason;
}

TEST(IqRecordingFindOther, SaysWhyARawFileCannotBeReadBeforeWhatItNeeds) {
  TempFolder folder;
  const std::string path = (folder / "gone.cu8").string();
  for (const double given_hz : {RateHz, 0.0}) {
    std::string reason;
    EXPECT_FALSE(FindIqRecording(path, given_hz, given_hz == 0.0 ? 0.0 : CentreHz, reason));
    EXPECT_EQ(reason, "cannot read " + path + " (No such file or directory)") << given_hz;
  }
}

// ---- reading samples

std::optional<IqRecordingInfo> Found(const std::string& path, std::string& reason) {
  return FindIqRecording(path, 0, 0, reason);
}

// Everything the reader gives, asked for in pieces whose sizes go round `pieces`.
IqSamples ReadAll(IqFileReader& reader, const std::vector<std::size_t>& pieces) {
  IqSamples all;
  for (std::size_t turn = 0;; ++turn) {
    const std::size_t asked = pieces[turn % pieces.size()];
    IqSamples piece(asked);
    const std::size_t got = reader.Read(piece.data(), asked);
    all.insert(all.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(got));
    if (got < asked) return all;
  }
}

void ExpectNear(const IqSamples& read, const IqSamples& written, double error) {
  ASSERT_EQ(read.size(), written.size());
  for (std::size_t i = 0; i < read.size(); ++i) {
    ASSERT_NEAR(read[i].real(), written[i].real(), error + 1e-7) << "sample " << i;
    ASSERT_NEAR(read[i].imag(), written[i].imag(), error + 1e-7) << "sample " << i;
  }
}

class IqRecordingRead : public ::testing::TestWithParam<const char*> {};

TEST_P(IqRecordingRead, GivesBackTheFixtureInOddPiecesWithinItsQuantization) {
  const std::string datatype = GetParam();
  TempFolder folder;
  // Noise with a carrier and a burst, kept inside full scale.
  const IqSamples written = IqScene(RateHz, 0.05, 7)
                                .WithCarrier(1500, 0.2)
                                .WithBurst({0.05, 0.2, 0.3, 900, 30})
                                .Next(static_cast<std::size_t>(0.3 * RateHz) + 3);
  testing::WriteSigmf(folder / "mix", written, RateHz, CentreHz, datatype);
  std::string reason;
  const std::optional<IqRecordingInfo> info = Found((folder / "mix.sigmf-meta").string(), reason);
  ASSERT_TRUE(info) << reason;
  const auto reader = IqFileReader::Open(*info, reason);
  ASSERT_TRUE(reader) << reason;
  const double error = testing::IqQuantizationError(info->format);
  ExpectNear(ReadAll(*reader, {37, 1, 1000, 4096, 2}), written, error);

  IqSample after{9, 9};
  EXPECT_EQ(reader->Read(&after, 1), 0u);
  reader->Rewind();
  ExpectNear(ReadAll(*reader, {written.size() + 50}), written, error);
}

INSTANTIATE_TEST_SUITE_P(IqRecordingDatatypes, IqRecordingRead, ::testing::Values("cu8", "ci16_le", "cf32_le"));

TEST(IqRecordingReadFrom, StartsAndRewindsAtTheCapturesFirstSample) {
  TempFolder folder;
  const IqSamples written = IqScene(RateHz, 0.2, 3).Next(50);
  testing::WriteSigmf(folder / "late", written, RateHz, CentreHz, "cf32_le");
  testing::WriteSigmfMeta(folder / "late", "cf32_le", RateHz, CentreHz, 20);
  std::string reason;
  const std::optional<IqRecordingInfo> info = Found((folder / "late.sigmf-data").string(), reason);
  ASSERT_TRUE(info) << reason;
  const auto reader = IqFileReader::Open(*info, reason);
  ASSERT_TRUE(reader) << reason;
  const IqSamples from_start(written.begin() + 20, written.end());

  IqSamples piece(7);
  ASSERT_EQ(reader->Read(piece.data(), piece.size()), 7u);
  ExpectNear(piece, IqSamples(from_start.begin(), from_start.begin() + 7), 0);
  reader->Rewind();
  ExpectNear(ReadAll(*reader, {11}), from_start, 0);
}

TEST(IqRecordingReadFrom, LeavesAPartialLastSampleUnread) {
  TempFolder folder;
  const std::string path = (folder / "cut.cs16").string();
  const IqSamples written = IqScene(RateHz, 0.2, 4).Next(3);
  WriteBytes(path, testing::IqBytes(written, IqSampleFormat::Cs16Le) + "\x01\x02\x03");
  std::string reason;
  const std::optional<IqRecordingInfo> info = FindIqRecording(path, RateHz, CentreHz, reason);
  ASSERT_TRUE(info) << reason;
  const auto reader = IqFileReader::Open(*info, reason);
  ASSERT_TRUE(reader) << reason;
  IqSamples read(10);
  EXPECT_EQ(reader->Read(read.data(), read.size()), 3u);
  read.resize(3);
  ExpectNear(read, written, testing::IqQuantizationError(IqSampleFormat::Cs16Le));
  EXPECT_EQ(reader->Read(read.data(), 1), 0u);
}

TEST(IqRecordingReadFrom, SaysWhyItCannotOpenAVanishedFile) {
  TempFolder folder;
  IqRecordingInfo info;
  info.data_path = (folder / "gone.cu8").string();
  std::string reason;
  EXPECT_FALSE(IqFileReader::Open(info, reason));
  EXPECT_EQ(reason, "cannot read " + info.data_path + " (No such file or directory)");
}

// ---- the fixtures themselves

TEST(IqRecordingFixtures, AScenesSamplesDoNotDependOnThePiecesAskedFor) {
  const IqBurst burst{0.01, 0.2, 0.5, -700, 40};
  IqScene whole(RateHz, 0.1, 11), pieces(RateHz, 0.1, 11);
  const IqSamples at_once = whole.WithCarrier(250, 0.1).WithBurst(burst).Next(4000);
  IqSamples in_pieces;
  pieces.WithCarrier(250, 0.1).WithBurst(burst);
  for (std::size_t count : {1, 999, 3, 2997}) {
    const IqSamples piece = pieces.Next(count);
    in_pieces.insert(in_pieces.end(), piece.begin(), piece.end());
  }
  ExpectNear(in_pieces, at_once, 0);
}

TEST(IqRecordingFixtures, ABurstRisesDecaysByE4AndDriftsByItsDoppler) {
  const IqBurst burst{0.1, 1.0, 0.5, 1000, 50};
  const IqSamples samples = IqScene(RateHz, 0, 1).WithBurst(burst).NextSeconds(1.2);
  const auto at = [&](double t_s) { return static_cast<std::size_t>(t_s * RateHz); };
  EXPECT_EQ(std::abs(samples[at(0.05)]), 0.0f);
  EXPECT_NEAR(std::abs(samples[at(0.11)]), 0.5 * std::exp(-4.0 * 0.01), 1e-3);
  EXPECT_NEAR(std::abs(samples[at(1.0999)]), 0.5 * std::exp(-4.0 * 0.9999), 1e-3);
  // The frequency from one sample's phase to the next: the offset, then 50 Hz more.
  const auto frequency_hz = [&](double t_s) {
    return std::arg(samples[at(t_s) + 1] * std::conj(samples[at(t_s)])) * RateHz / (2 * std::numbers::pi);
  };
  EXPECT_NEAR(frequency_hz(0.12), 1001, 0.5);
  EXPECT_NEAR(frequency_hz(1.05), 1047.5, 0.5);
}

TEST(IqRecordingFixtures, QuantizesCu8AroundItsMiddle) {
  const IqSamples samples = {{0.0f, 1.0f}, {-1.0f, 2.0f}, {-0.5f, 0.5f}};
  const std::string bytes = testing::IqBytes(samples, IqSampleFormat::Cu8);
  EXPECT_EQ(bytes, std::string("\x80\xff\x00\xff\x40\xbf", 6));
}

TEST(IqRecordingFixtures, WritesALongSceneInPiecesAsTheReaderReadsIt) {
  TempFolder folder;
  IqScene written(RateHz, 0.1, 5);
  testing::WriteSigmfScene(folder / "long", written.WithCarrier(300, 0.2), 2.5, CentreHz, "ci16_le");
  std::string reason;
  const std::optional<IqRecordingInfo> info = Found((folder / "long.sigmf").string(), reason);
  ASSERT_TRUE(info) << reason;
  const auto reader = IqFileReader::Open(*info, reason);
  ASSERT_TRUE(reader) << reason;
  ExpectNear(ReadAll(*reader, {8192}), IqScene(RateHz, 0.1, 5).WithCarrier(300, 0.2).NextSeconds(2.5),
             testing::IqQuantizationError(IqSampleFormat::Cs16Le));
}

}  // namespace
}  // namespace quarne
