#pragma once
// The 80 x 25 text screen that follows graphics mode (the exit screen).
// Columns and rows count from 1. It reaches standard output when the program ends:
// plain lines without colours, or with ANSI colours and positions on a terminal.

#include <string>
#include <string_view>

namespace quarne {

void TextColor(int colour);
void TextBackground(int colour);
void ClrScr();
void GotoXY(int column, int row);
// Writes `utf8_text` in code page 437 at the cursor, then moves to the next row's start.
void WriteLine(std::string_view utf8_text);

bool TextScreenUsed();
// Row `row` (1..25) as plain UTF-8 text, trailing blanks dropped.
std::string TextScreenRowPlain(int row);
// Writes the text screen to standard output (once; later calls do nothing).
void FlushTextScreen();
void ResetTextScreen();

}  // namespace quarne
