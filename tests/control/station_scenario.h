#pragma once
// Whole-program scenarios for the lifecycle tests: a station folder with its files,
// a headless run with a script and a trace, interface boxes replayed from status
// bytes, and screen shots read back pixel by pixel and text by text.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "machine/cp437.h"
#include "machine/font8x8.h"
#include "machine/graphics.h"
#include "support/golden_image.h"
#include "support/test_support.h"

namespace quarne::testing {

// ---- Interface boxes replayed from status bytes ---------------------------------

// 0x11 counts (a fresh rising edge of CTS); 0x10 is CTS high without an edge.
constexpr std::uint8_t Edge = 0x11;
constexpr std::uint8_t NoEdge = 0x10;

// Every other read counts: a sample of N reads is N / 2.
inline std::string HalfEdgeBytes() { return {char(Edge), char(NoEdge)}; }
// One read in five counts: the calibration settles on 645 reads (samples of 129).
inline std::string FifthEdgeBytes() { return {char(Edge), char(NoEdge), char(NoEdge), char(NoEdge), char(NoEdge)}; }
// Nothing counts: every sample is 0.
inline std::string SilentBytes() { return {char(NoEdge)}; }
// For 200 reads a sample: every block's first sample is 200 and the others 100, so
// every block has a Dispersion of 50, an echo at any threshold below it.
inline std::string EchoEveryBlockBytes() {
  std::string bytes(200, char(Edge));
  for (int i = 0; i < 254 * 100; ++i) bytes += HalfEdgeBytes();
  return bytes;
}

// ---- Files ------------------------------------------------------------------------

// The mean of each block of 255 samples of a RAW recording.
inline std::vector<double> BlockMeans(const std::string& raw) {
  std::vector<double> means;
  for (std::size_t start = 0; start + 255 <= raw.size(); start += 255) {
    double sum = 0.0;
    for (std::size_t i = start; i < start + 255; ++i) sum += static_cast<unsigned char>(raw[i]);
    means.push_back(sum / 255.0);
  }
  return means;
}

inline std::string CrLf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

struct Settings {
  std::string port = "COM1";
  std::string sampling_count = "   200";
  std::string threshold = "10";
  std::string raw = "NO FILE";
  std::string burst = "0";
  std::string clock_poll_blocks = "0";
  std::string language = "GB";
};
inline std::string ConfigText(const Settings& s) {
  return CrLf({s.port, s.sampling_count, s.threshold, s.raw, s.burst, s.clock_poll_blocks, s.language});
}

// A day file with every hour "?" except those given.
inline std::string DayFileText(const std::vector<std::pair<int, int>>& counts = {}) {
  std::vector<std::string> lines;
  for (int hour = 0; hour < 24; ++hour) {
    std::string count = "?";
    for (const auto& [h, c] : counts)
      if (h == hour) count = std::to_string(c);
    lines.push_back(std::to_string(hour) + ";" + count);
  }
  return CrLf(lines);
}

// The count text of `hour` in a day file ("?" for none, "" when the line is missing).
inline std::string HourCount(const std::string& day_file, int hour) {
  const auto lines = SplitCrLfLines(day_file);
  if (hour >= static_cast<int>(lines.size())) return "";
  const std::string& line = lines[static_cast<std::size_t>(hour)];
  const std::string prefix = std::to_string(hour) + ";";
  return line.rfind(prefix, 0) == 0 ? line.substr(prefix.size()) : "<" + line + ">";
}

// ---- Runs -------------------------------------------------------------------------

struct ScenarioRun {
  int exit_status = -1;
  std::string out, err;
  std::vector<std::string> trace;  // the trace's events, without their times

  int Count(std::string_view event) const {
    return static_cast<int>(std::count(trace.begin(), trace.end(), std::string(event)));
  }
  int CountStartingWith(std::string_view prefix) const {
    return static_cast<int>(std::count_if(trace.begin(), trace.end(),
                                          [&](const std::string& e) { return e.rfind(prefix, 0) == 0; }));
  }
  std::vector<std::string> Starting(std::string_view prefix) const {
    std::vector<std::string> found;
    for (const std::string& e : trace)
      if (e.rfind(prefix, 0) == 0) found.push_back(e);
    return found;
  }
  // Position of the first event equal to `event` at or after `from`, or -1.
  int Find(std::string_view event, int from = 0) const {
    for (std::size_t i = static_cast<std::size_t>(std::max(from, 0)); i < trace.size(); ++i)
      if (trace[i] == event) return static_cast<int>(i);
    return -1;
  }
};

// A station folder: QNC.CFG and sauve (when given), the boxes' byte files, shots.
class Station {
 public:
  explicit Station(std::optional<std::string> config = "*\r\n", std::optional<std::string> sauve = "") {
    if (config) WriteFile(folder_ / "QNC.CFG", *config);
    if (sauve) WriteFile(folder_ / "sauve", *sauve);
  }
  std::filesystem::path operator/(const std::string& name) const { return folder_ / name; }
  std::string Read(const std::string& name) const { return ReadFile(folder_ / name); }
  bool Has(const std::string& name) const { return std::filesystem::exists(folder_ / name); }
  void Write(const std::string& name, const std::string& bytes) const { WriteFile(folder_ / name, bytes); }

  // A --com value (after "N=") replaying `bytes` from a file of this folder.
  std::string Box(const std::string& name, const std::string& bytes) const {
    Write(name, bytes);
    return "msr:" + (folder_ / name).string();
  }

  // Runs quarne headless from local time `start` ("YYYY-MM-DDTHH:MM:SS") with
  // `script`; `coms` are --com values "N=...", `more` further options. A scenario
  // that goes wrong and waits for ever is closed after five virtual minutes.
  ScenarioRun Run(const std::string& start, const std::string& script, const std::vector<std::string>& coms,
                  const std::vector<std::string>& more = {}) const {
    WriteFile(folder_ / "script.txt", script + "300 close\n");
    std::vector<std::string> args = {"--headless", "--start", start, "--script", "script.txt",
                                     "--trace", "trace.txt"};
    for (const std::string& com : coms) {
      args.push_back("--com");
      args.push_back(com);
    }
    args.insert(args.end(), more.begin(), more.end());
    const ProgramRun run = RunQuarne(args, folder_.path());
    ScenarioRun scenario{run.exit_status, run.out, run.err, {}};
    std::istringstream lines(ReadFile(folder_ / "trace.txt"));
    for (std::string line; std::getline(lines, line);) {
      const std::size_t space = line.find(' ');
      scenario.trace.push_back(space == std::string::npos ? line : line.substr(space + 1));
    }
    return scenario;
  }

 private:
  TempFolder folder_;
};

// ---- Shots ------------------------------------------------------------------------

// A shot read back as palette indices (-1 for a colour outside the palette).
class Shot {
 public:
  explicit Shot(const std::filesystem::path& png) {
    const auto image = ReadPngRgb(png.string());
    if (!image) return;
    pixels_.resize(static_cast<std::size_t>(image->width * image->height), -1);
    for (std::size_t i = 0; i < pixels_.size(); ++i) {
      for (int c = 0; c < 16; ++c) {
        const RgbColour& rgb = VgaPalette[static_cast<std::size_t>(c)];
        if (image->rgb[3 * i] == rgb.r && image->rgb[3 * i + 1] == rgb.g && image->rgb[3 * i + 2] == rgb.b) {
          pixels_[i] = c;
          break;
        }
      }
    }
    width_ = image->width;
  }
  bool Loaded() const { return !pixels_.empty(); }
  int At(int x, int y) const {
    if (!Loaded() || x < 0 || y < 0 || x >= width_ || y >= static_cast<int>(pixels_.size()) / width_) return -1;
    return pixels_[static_cast<std::size_t>(y * width_ + x)];
  }
  // Every set pixel of the text's glyphs, drawn at (x, y), has `colour`.
  ::testing::AssertionResult ShowsText(int x, int y, std::string_view utf8, int colour) const {
    if (!Loaded()) return ::testing::AssertionFailure() << "no shot";
    const std::string codes = Utf8ToCp437(utf8);
    for (std::size_t k = 0; k < codes.size(); ++k) {
      const auto& glyph = Font8x8[static_cast<std::uint8_t>(codes[k])];
      for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col)
          if (glyph[static_cast<std::size_t>(row)] & (0x80 >> col)) {
            const int px = x + 8 * static_cast<int>(k) + col, py = y + row;
            if (At(px, py) != colour)
              return ::testing::AssertionFailure() << "\"" << utf8 << "\" at (" << x << ", " << y << "): pixel ("
                                                   << px << ", " << py << ") is " << At(px, py) << ", not " << colour;
          }
    }
    return ::testing::AssertionSuccess();
  }
  // How many pixels of the rectangle (corners included) have `colour`.
  int Count(int x1, int y1, int x2, int y2, int colour) const {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) n += At(x, y) == colour;
    return n;
  }

 private:
  std::vector<int> pixels_;
  int width_ = 0;
};

// The looks the Start/Stop pair and the other top-bar faces show: a raised face has a
// white top row, a pressed one a black top row.
inline bool FacePressed(const Shot& shot, int face_x) { return shot.At(face_x + 10, 20) == Black; }
inline bool FaceRaised(const Shot& shot, int face_x) { return shot.At(face_x + 10, 20) == White; }
constexpr int StartFaceX = 255, StopFaceX = 335, ComFaceX = 415, ResetFaceX = 495, QuitFaceX = 175;

// Points inside the regions the loops test.
constexpr const char* QuitClick = "195 30";
constexpr const char* StartClick = "275 30";
constexpr const char* StopClick = "355 30";
constexpr const char* ComClick = "435 30";
constexpr const char* ResetClick = "515 30";
constexpr const char* RawBoxClick = "330 295";
constexpr const char* UpArrowClick = "560 258";
constexpr const char* DownArrowClick = "560 328";

}  // namespace quarne::testing
