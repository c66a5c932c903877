/*
 * Sends each status out on two routes: text to the console and, once speech is started, a spoken
 * text to the speaker. The say calls meet in speak, which first takes up a speech failure, then
 * hands over the text and estimates when it will end. Two end times, one for queued messages and
 * one for the answer, are what talking and secondsToQuiet report. A failure goes to stderr and
 * sets both times back, so callers waiting for quiet are not held up by a voice that is gone.
 */
#include "game/announcer.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "console/console.h"
#include "game/speech_time.h"
#include "i18n/translation.h"

namespace game {

namespace {

constexpr const char* ClientName = "dedale";
// TRANSLATORS: the language speech-dispatcher is asked to speak the messages in, as it names
// it: "en" for English.
constexpr const char* Language = i18n::trLater("fr");

constexpr const char* OutputLostSpoken =
    i18n::trLater("Sortie audio perdue ; le jeu continue sans son.");
constexpr const char* OutputBackSpoken = i18n::trLater("Sortie audio revenue.");

const char* problemText(speech::Problem problem) {
  switch (problem) {
    case speech::Problem::NoServer:
      return i18n::tr(
          "Parole : aucun serveur speech-dispatcher n'a répondu ; le jeu continue sans parole.");
    case speech::Problem::NotAnswering:
      return i18n::tr("Parole : speech-dispatcher ne répond plus ; le jeu continue sans parole.");
    case speech::Problem::Lost:
      return i18n::tr("Parole : speech-dispatcher s'est arrêté ; le jeu continue sans parole.");
    case speech::Problem::None:
      break;
  }
  return nullptr;
}

speech::Priority priorityOf(Importance importance) {
  switch (importance) {
    case Importance::Level:
      return speech::Priority::Important;
    case Importance::Notice:
      return speech::Priority::Message;
    case Importance::Answer:
      break;
  }
  return speech::Priority::Text;
}

void tell(speech::Problem problem) {
  if (const char* text = problemText(problem)) std::fprintf(stderr, "%s\n", text);
}

}  // namespace

void Announcer::startSpeech() { tell(speaker_.start(ClientName, i18n::tr(Language))); }

void Announcer::say(Importance importance, const std::string& printed, const std::string& spoken) {
  sayUnlessSoundTells(importance, printed, spoken, false);
}

void Announcer::sayUnlessSoundTells(Importance importance, const std::string& printed,
                                    const std::string& spoken, bool soundTells) {
  if (!printed.empty()) {
    console::write(printed);
  } else if (printSpoken_ && !spoken.empty()) {
    console::write(spoken + "\n");
  }
  if (!soundTells) speak(importance, spoken);
}

void Announcer::speak(Importance importance, const std::string& spoken) {
  if (!speechOn()) return;
  checkSpeech();
  if (spoken.empty() || speechFailed_) return;
  speaker_.say(priorityOf(importance), spoken);
  const auto length = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(spokenSeconds(spoken)));
  const SteadyTime now = std::chrono::steady_clock::now();
  if (importance == Importance::Answer) {
    // An answer starts after the queued messages but not after an older answer, which it replaces.
    // With 2 s of queue left, a 1 s answer ends 3 s from now, whatever the old one had left.
    answerEnd_ = std::max(now, queuedEnd_) + length;
  } else {
    // A queued message waits for both: with the queue ending in 2 s and an answer in 3 s, a text
    // of 4 s ends in 7 s.
    queuedEnd_ = std::max({now, queuedEnd_, answerEnd_}) + length;
  }
}

bool Announcer::talking() const { return secondsToQuiet() > 0; }

double Announcer::secondsToQuiet() const {
  const auto left = std::max(queuedEnd_, answerEnd_) - std::chrono::steady_clock::now();
  return std::max(0.0, std::chrono::duration<double>(left).count());
}

void Announcer::followOutput(const audio::System& system) {
  bool lost = false;
  // Only a change since the last call is told; when the query itself fails, the kept state stays
  // as it was.
  if (system.outputLost(lost) != audio::Ok || lost == outputLost_) return;
  outputLost_ = lost;
  const std::string line = i18n::tr(lost ? OutputLostSpoken : OutputBackSpoken);
  say(Importance::Notice, line + "\n", line);
}

void Announcer::checkSpeech() {
  if (!speechOn()) return;
  const speech::Problem problem = speaker_.takeProblem();
  if (problem == speech::Problem::None) return;
  tell(problem);
  // Nothing said from now on: the recorded sentences need not wait for it.
  speechFailed_ = true;
  queuedEnd_ = answerEnd_ = SteadyTime{};
}

void Announcer::finish() {
  checkSpeech();
  speaker_.finish();
}

std::string formatted(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  // The measuring call below uses up the argument list, so the writing call needs a copy of its
  // own.
  va_list again;
  va_copy(again, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, arguments);
  va_end(arguments);
  std::string text;
  if (length > 0) {
    // One more than the length, for the zero vsnprintf writes last; the second resize takes it
    // off.
    text.resize(static_cast<size_t>(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, again);
    text.resize(static_cast<size_t>(length));
  }
  va_end(again);
  return text;
}

}  // namespace game
