#pragma once
// The answers to a first use's questions given beforehand (--language and --port, or
// the station record's keys), so that a station starts with nobody at the keyboard.
// They answer only what QNC.CFG leaves open, as the language and port screens would;
// a configuration that names its language and port keeps them.

#include <optional>
#include <string>

#include "station/station_record.h"
#include "control/station_state.h"

namespace quarne {

struct StartAnswers {
  std::string language;  // "FR" or "GB"; empty: no answer
  int port = 0;          // COM 1 to 4; 0: no answer
};

// The command line's answers, and where it gives none, the record's.
StartAnswers StartAnswersOf(const std::string& language_option, int port_option, const StationRecord* record);

// The answers for the run start that follows. `for_every_run`: with nobody at the
// keyboard they answer every question; otherwise only those of the first run start,
// and from then on the questions are the observer's (Com and Reset ask them again).
void SetStartAnswers(const StartAnswers& answers, bool for_every_run);
// The first run start has asked its questions.
void StartAnswersUsed();

// True when an answer was given: the language is set as the language screen sets it.
bool AnswerLanguageQuestion(StationState& state);
// True when an answer was given: the port is chosen as the port screen chooses it.
bool AnswerPortQuestion(StationState& state);

// The options QNC.CFG still needs for `answers` to start without a question, as one
// line naming them; empty when none is missing. Reads QNC.CFG, writes nothing.
std::string MissingStartAnswers(const StartAnswers& answers);

}  // namespace quarne
