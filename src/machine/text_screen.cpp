#include "machine/text_screen.h"

#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>

#include "machine/cp437.h"

namespace quarne {

namespace {
constexpr int Columns = 80;
constexpr int Rows = 25;
constexpr std::uint8_t DefaultAttribute = 0x07;  // light grey on black

struct Cell {
  std::uint8_t code = ' ';
  std::uint8_t attribute = DefaultAttribute;  // background in the high nibble
};

struct TextScreen {
  std::array<std::array<Cell, Columns>, Rows> cells{};
  int column = 1, row = 1;
  std::uint8_t attribute = DefaultAttribute;
  bool used = false;
  bool flushed = false;
};

TextScreen screen;

void ScrollUp() {
  for (int r = 1; r < Rows; ++r) screen.cells[r - 1] = screen.cells[r];
  screen.cells[Rows - 1].fill(Cell{' ', screen.attribute});
}

void NewLine() {
  screen.column = 1;
  if (screen.row == Rows) {
    ScrollUp();
  } else {
    ++screen.row;
  }
}

void PutCode(std::uint8_t code) {
  if (screen.column > Columns) NewLine();
  screen.cells[screen.row - 1][screen.column - 1] = Cell{code, screen.attribute};
  ++screen.column;
}

int LastUsedRow() {
  for (int row = Rows; row >= 1; --row)
    if (!TextScreenRowPlain(row).empty()) return row;
  return 0;
}

// DOS colour numbers in the order of the ANSI colour numbers' bits.
constexpr std::array<int, 8> AnsiOfDosColour = {0, 4, 2, 6, 1, 5, 3, 7};

void WriteAnsiAttribute(std::FILE* out, std::uint8_t attribute) {
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  const int foreground_base = foreground >= 8 ? 90 : 30;
  std::fprintf(out, "\x1b[0;%d;%dm", foreground_base + AnsiOfDosColour[foreground & 7],
               40 + AnsiOfDosColour[background]);
}

void WritePlain(std::FILE* out) {
  const int last = LastUsedRow();
  for (int row = 1; row <= last; ++row) std::fprintf(out, "%s\n", TextScreenRowPlain(row).c_str());
}

void WriteAnsi(std::FILE* out) {
  std::fputs("\x1b[H\x1b[2J", out);
  for (int row = 1; row <= Rows; ++row) {
    std::fprintf(out, "\x1b[%d;1H", row);
    int current = -1;
    for (const Cell& cell : screen.cells[row - 1]) {
      if (cell.attribute != current) {
        WriteAnsiAttribute(out, cell.attribute);
        current = cell.attribute;
      }
      std::fputs(Cp437ToUtf8(std::string_view(reinterpret_cast<const char*>(&cell.code), 1)).c_str(), out);
    }
  }
  // Attributes back to the terminal's own, the prompt on a fresh line below the screen.
  std::fprintf(out, "\x1b[0m\x1b[%d;1H\n", Rows);
}
}  // namespace

void TextColor(int colour) {
  screen.used = true;
  screen.attribute = static_cast<std::uint8_t>((screen.attribute & 0xF0) | (colour & 0x0F));
}

void TextBackground(int colour) {
  screen.used = true;
  screen.attribute = static_cast<std::uint8_t>((screen.attribute & 0x0F) | ((colour & 0x07) << 4));
}

void ClrScr() {
  screen.used = true;
  for (auto& row : screen.cells) row.fill(Cell{' ', screen.attribute});
  screen.column = 1;
  screen.row = 1;
}

// A position off the screen is ignored, as the DOS text services did.
void GotoXY(int column, int row) {
  screen.used = true;
  if (column < 1 || column > Columns || row < 1 || row > Rows) return;
  screen.column = column;
  screen.row = row;
}

void WriteLine(std::string_view utf8_text) {
  screen.used = true;
  for (const char c : Utf8ToCp437(utf8_text)) PutCode(static_cast<std::uint8_t>(c));
  NewLine();
}

bool TextScreenUsed() { return screen.used; }

std::string TextScreenRowPlain(int row) {
  if (row < 1 || row > Rows) return {};
  std::string cp437;
  for (const Cell& cell : screen.cells[row - 1]) cp437.push_back(static_cast<char>(cell.code));
  const std::size_t end = cp437.find_last_not_of(' ');
  cp437.erase(end == std::string::npos ? 0 : end + 1);
  return Cp437ToUtf8(cp437);
}

void FlushTextScreen() {
  if (screen.flushed || !screen.used) return;
  screen.flushed = true;
  std::fflush(stdout);
  if (isatty(STDOUT_FILENO)) {
    WriteAnsi(stdout);
  } else {
    WritePlain(stdout);
  }
  std::fflush(stdout);
}

void ResetTextScreen() { screen = TextScreen{}; }

}  // namespace quarne
