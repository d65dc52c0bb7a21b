/*
 * Checks the script parser and the machine that plays a script in virtual time. ParseScript turns
 * text into timed events or refuses it with an error naming the line. Virtual time starts at zero
 * on a fresh machine and advances by delays, spent microseconds and a fixed cost for a service
 * call. Events fire from inside those calls, so a test queues its script first and then makes
 * calls until the event's time is reached. The machine is shared by the whole process, and a test
 * must therefore begin with a fresh one.
 */
#include "host/headless_driver.h"

#include <gtest/gtest.h>

#include <ostream>

#include "machine/backend.h"
#include "machine/clock.h"
#include "machine/delay.h"
#include "machine/keyboard.h"
#include "machine/orderly_end.h"
#include "machine/pointer_driver.h"
#include "support/test_support.h"

namespace quarne {
namespace {

using testing::FreshHeadlessMachine;
using testing::QueueScriptForTest;
using testing::VirtualMicroseconds;

// A refused script records a failure with the parser's message but doesn't stop the test. The
// caller then gets an empty list, so it must check the size before it indexes.
std::vector<ScriptEvent> Parse(const std::string& text) {
  std::string error;
  auto events = ParseScript(text, error);
  EXPECT_TRUE(events.has_value()) << error;
  return events.value_or(std::vector<ScriptEvent>{});
}

TEST(ScriptParsing, ReadsTimesCommandsArgumentsAndLineNumbers) {
  const auto events = Parse(
      "# a comment line\n"
      "\n"
      "0 key Esc a   # then a comment\n"
      "  1.5\tclick 10 20\r\n"
      "2.000001 shot a#b.png\n"
      ".25 close\n");
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].at_us, 0u);
  EXPECT_EQ(events[0].command, "key");
  EXPECT_EQ(events[0].args, (std::vector<std::string>{"Esc", "a"}));
  EXPECT_EQ(events[0].line, 3);
  EXPECT_EQ(events[1].at_us, 1500000u);
  EXPECT_EQ(events[1].args, (std::vector<std::string>{"10", "20"}));
  EXPECT_EQ(events[1].line, 4);
  EXPECT_EQ(events[2].at_us, 2000001u);
  EXPECT_EQ(events[2].args, (std::vector<std::string>{"a#b.png"}));
  EXPECT_EQ(events[3].at_us, 250000u);
}

TEST(ScriptParsing, AcceptsEveryCommandInItsForm) {
  EXPECT_EQ(Parse("0 key Alt+Q Ctrl+P - Home F10 \xC3\xA9\n"
                  "0 code 0 255 13\n"
                  "0 move 1 2\n0 press 3 4\n0 release\n0 buttons 7\n"
                  "0 click 5 6\n0 shot x.png\n0 close\n")
                .size(),
            9u);
}

// The expected text is only a part of the message, so most rows can pin the line number and leave
// the wording free.
struct BadLine {
  std::string script;
  std::string expected_in_error;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be printed
// as raw bytes.
void PrintTo(const BadLine& c, std::ostream* out) { *out << '"' << c.expected_in_error << '"'; }

class BadScriptLines : public ::testing::TestWithParam<BadLine> {};

TEST_P(BadScriptLines, AreRefusedWithTheLineNamed) {
  std::string error;
  EXPECT_FALSE(ParseScript(GetParam().script, error).has_value()) << GetParam().script;
  EXPECT_NE(error.find(GetParam().expected_in_error), std::string::npos) << error;
}

// The rows cover bad times, missing, extra and non-numeric arguments, and values just outside a
// range: code stops at 255 and buttons at 7. Command names are case-sensitive, so Close is
// refused. Row "# c\n\n5\n" has a time without a command and proves that skipped lines are
// counted.
INSTANTIATE_TEST_SUITE_P(
    Table, BadScriptLines,
    ::testing::Values(BadLine{"0 close\n1 jump\n", "line 2: unknown command \"jump\""},
                      BadLine{"x key a\n", "line 1: \"x\" is not a time"},
                      BadLine{"-1 close\n", "line 1"}, BadLine{"1.2.3 close\n", "line 1"},
                      BadLine{".\tclose\n", "line 1"}, BadLine{"# c\n\n5\n", "line 3"},
                      BadLine{"0 key\n", "line 1"}, BadLine{"0 key Escape\n", "unknown key name \"Escape\""},
                      BadLine{"0 code 256\n", "line 1"}, BadLine{"0 code -1\n", "line 1"},
                      BadLine{"0 code 1x\n", "line 1"}, BadLine{"0 move 1\n", "line 1"},
                      BadLine{"0 move 1 2 3\n", "line 1"}, BadLine{"0 click a 2\n", "line 1"},
                      BadLine{"0 press 1.5 2\n", "line 1"}, BadLine{"0 release 1\n", "line 1"},
                      BadLine{"0 buttons 8\n", "line 1"}, BadLine{"0 buttons\n", "line 1"},
                      BadLine{"0 shot\n", "line 1"}, BadLine{"0 shot a b\n", "line 1"},
                      BadLine{"0 close now\n", "line 1"}, BadLine{"0 Close\n", "line 1"}));

class VirtualTime : public ::testing::Test {
 protected:
  // Each test needs time zero and no events or keys left from the test before, as the exact
  // microsecond counts below depend on it.
  void SetUp() override { FreshHeadlessMachine(); }
};

TEST_F(VirtualTime, MovesOnlyByDelaysReadsAndServiceCalls) {
  EXPECT_EQ(VirtualMicroseconds(), 0u);
  Delay(150);
  EXPECT_EQ(VirtualMicroseconds(), 150000u);
  Backend().SpendMicroseconds(7);
  EXPECT_EQ(VirtualMicroseconds(), 150007u);
  KeyPressed();
  PointerDriverRead();
  // A service call costs the same whether or not it finds input, while SpendMicroseconds adds just
  // its argument.
  EXPECT_EQ(VirtualMicroseconds(), 150007u + 2 * HeadlessServiceCallCostUs);
  QueueKeyCode('a');
  ReadKey();
  EXPECT_EQ(VirtualMicroseconds(), 150007u + 3 * HeadlessServiceCallCostUs);
}

TEST_F(VirtualTime, AnEventFiresAtTheFirstCallAtOrAfterItsTimeNeverInsideAReadOfASample) {
  QueueScriptForTest("0.001 code 1");
  Backend().SpendMicroseconds(900);
  // The event is at 1000 us. Spending 900 and one call of 50 gives 950, which is too early. The
  // next 5000 pass the event's time without firing it, and only the following service call does.
  EXPECT_FALSE(KeyPressed()) << "950 us";
  Backend().SpendMicroseconds(5000);
  EXPECT_TRUE(KeyQueueEmpty()) << "the reads of a sample fire nothing";
  EXPECT_TRUE(KeyPressed());
}

TEST_F(VirtualTime, AnEventAtAServiceCallsExactTimeFiresThere) {
  QueueScriptForTest("0.0001 code 1");  // 100 us: the second call
  EXPECT_FALSE(KeyPressed());
  EXPECT_TRUE(KeyPressed());
}

TEST_F(VirtualTime, ADelayFiresTheEventsInsideItAtTheirTime) {
  QueueScriptForTest("0.4 key a\n0.6 close\n5 key b");
  Delay(1000);
  EXPECT_EQ(VirtualMicroseconds(), 1000000u);
  EXPECT_TRUE(OrderlyEndRequested());
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_TRUE(KeyQueueEmpty()) << "the key at 5 s is still to come";
}

TEST_F(VirtualTime, EventsFireInFileOrderEvenWhenALaterLineHasAnEarlierTime) {
  QueueScriptForTest("2 key a\n1 key b");
  // At 1.5 s the key b is past its time but waits behind a. At 2.1 s a fires, and b follows at
  // once.
  Delay(1500);
  EXPECT_TRUE(KeyQueueEmpty());
  Delay(600);
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_EQ(ReadKey(), 'b');
}

TEST_F(VirtualTime, WaitingForInputJumpsToTheNextEvent) {
  QueueScriptForTest("3 click 1 1\n4 key z");
  EXPECT_EQ(ReadKey(), 'z');
  // The clock stands exactly at the event's time: the wait is a jump, with no call cost added on
  // top.
  EXPECT_EQ(VirtualMicroseconds(), 4000000u);
  EXPECT_EQ(PointerDriverRead().buttons, 1) << "the click at 3 s fired on the way";
}

TEST(HeadlessClock, LocalTimeIsTheStartPlusVirtualTime) {
  FreshHeadlessMachine(testing::LocalTime(2024, 2, 29, 23, 59, 59));
  DosDate date = GetDate();
  EXPECT_EQ(date.year, 2024);
  EXPECT_EQ(date.month, 2);
  EXPECT_EQ(date.day, 29);
  EXPECT_EQ(date.day_of_week, 4);  // a Thursday
  // From 23:59:59 on a leap day, 1.25 s leads to 0:00:00.25 on 1 March, so day, month and weekday
  // must all roll over together.
  Delay(1250);
  date = GetDate();
  const DosTime time = GetTime();
  EXPECT_EQ(date.month, 3);
  EXPECT_EQ(date.day, 1);
  EXPECT_EQ(date.day_of_week, 5);
  EXPECT_EQ(time.hour, 0);
  EXPECT_EQ(time.minute, 0);
  EXPECT_EQ(time.second, 0);
  EXPECT_EQ(time.hundredths, 25);
}

TEST(HeadlessClock, AFreshMachineStartsOnAFixedSunday) {
  FreshHeadlessMachine();
  const DosDate date = GetDate();
  const DosTime time = GetTime();
  EXPECT_EQ(date.year, 2003);
  EXPECT_EQ(date.month, 1);
  EXPECT_EQ(date.day, 5);
  EXPECT_EQ(date.day_of_week, 0);
  EXPECT_EQ(time.hour, 10);
  EXPECT_EQ(time.minute, 30);
}

}  // namespace
}  // namespace quarne
