#include "station/key_codes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/keyboard.h"
#include "support/test_support.h"

namespace quarne {
namespace {

struct KeyCase {
  std::string name;  // as a script names the key
  std::uint8_t compared;
};

// The codes the screens compare, as the keys named in a script deliver them: the
// last code read is the one compared; an extended key comes first as 0.
TEST(KeyCodes, ScriptKeysDeliverTheComparedCodes) {
  const KeyCase cases[] = {
      {"Esc", KeyEsc},      {"Alt+X", KeyAltX},   {"-", KeyAltX},         {"Alt+Q", KeyAltQ},
      {"Ctrl+P", KeyAltQ},  {"Alt+R", KeyAltR},   {"Ctrl+S", KeyAltR},    {"Alt+S", KeyAltS},
      {"Alt+T", KeyAltT},   {"Ctrl+T", KeyAltT},  {"Alt+C", KeyAltC},     {".", KeyAltC},
      {"1", KeyPort1},      {"2", KeyPort1 + 1},  {"3", KeyPort1 + 2},    {"4", KeyPort1 + 3},
      {"Alt+N", KeyPort1},  {"Alt+M", KeyPort1 + 1}, {"F", KeyUpperF},     {"f", KeyLowerF},
      {"G", KeyUpperG},     {"g", KeyLowerG},     {"Home", KeyUpperG},
  };
  for (const KeyCase& c : cases) {
    testing::FreshHeadlessMachine();
    testing::QueueScriptForTest("0 key " + c.name);
    std::vector<int> codes;
    while (KeyPressed()) codes.push_back(ReadKey());
    ASSERT_FALSE(codes.empty()) << c.name;
    EXPECT_EQ(codes.back(), c.compared) << c.name;
    const bool extended = c.name.size() > 1 && c.name.rfind("Ctrl+", 0) != 0 && c.name != "Esc";
    EXPECT_EQ(codes.size(), extended ? 2u : 1u) << c.name;
    if (extended) {
      EXPECT_EQ(codes.front(), 0) << c.name;
    }
  }
}

TEST(KeyCodes, OnlyEscAltXAndAltQAskForTheEnd) {
  for (int code = 0; code < 256; ++code) {
    const bool quit = code == 27 || code == 45 || code == 16;
    EXPECT_EQ(IsQuitCode(static_cast<std::uint8_t>(code)), quit) << code;
  }
}

}  // namespace
}  // namespace quarne
