#include "control/start_answers.h"

#include "files/config_file.h"
#include "screen/port_screen.h"
#include "station/bilingual_text.h"

namespace quarne {

namespace {

struct GivenAnswers {
  StartAnswers answers;
  bool for_every_run = false;
};

GivenAnswers& Given() {
  static GivenAnswers given;
  return given;
}

}  // namespace

StartAnswers StartAnswersOf(const std::string& language_option, int port_option, const StationRecord* record) {
  StartAnswers answers{language_option, port_option};
  if (record == nullptr) return answers;
  if (answers.language.empty()) answers.language = record->language;
  if (answers.port == 0) answers.port = record->port.value_or(0);
  return answers;
}

void SetStartAnswers(const StartAnswers& answers, bool for_every_run) { Given() = {answers, for_every_run}; }

void StartAnswersUsed() {
  if (!Given().for_every_run) Given().answers = {};
}

bool AnswerLanguageQuestion(StationState& state) {
  const std::string& language = Given().answers.language;
  if (language.empty()) return false;
  state.settings.Language = language;
  return true;
}

bool AnswerPortQuestion(StationState& state) {
  const int port = Given().answers.port;
  if (port == 0) return false;
  state.settings.PortName = "COM" + std::to_string(port);
  ApplyPortChoice(state.settings, state.input);
  return true;
}

std::string MissingStartAnswers(const StartAnswers& answers) {
  RunSettings configured;
  ShortText raw_line;
  ReadConfig(configured, raw_line);
  const bool language_missing = !LanguageChosen(configured) && answers.language.empty();
  const bool port_missing = !IsPortName(configured.PortName) && answers.port == 0;
  if (!language_missing && !port_missing) return {};
  const bool both = language_missing && port_missing;
  const std::string questions = both ? "the language and the port" : language_missing ? "the language" : "the port";
  const std::string options = both ? "--language fr|en --port N" : language_missing ? "--language fr|en" : "--port N";
  const std::string keys = both ? "language = fr|en and port = N" : language_missing ? "language = fr|en" : "port = N";
  return std::string(ConfigFileName) + " still asks for " + questions +
         " and nobody is at the keyboard to answer: start with " + options + ", or write " + keys +
         " in STATION.INI";
}

}  // namespace quarne
