/*
 * Turns text into float samples through espeak-ng's synchronous mode. say() passes its buffer as
 * user data, collect() appends each block to it, and the result is scaled to the peak. status_
 * carries setup failures forward, and say() refuses to synthesize unless it is Ok.
 */
#include "tools/speech.h"

#include <espeak-ng/speak_lib.h>

namespace speech {

namespace {

constexpr int BufferMilliseconds = 200;  // size of each block handed to the callback

// espeak-ng hands the samples of each block here; user_data is the Buffer being filled.
int collect(short* wave, int count, espeak_EVENT* events) {
  // espeak-ng signals the end of synthesis with a null wave.
  if (wave == nullptr || events == nullptr || events->user_data == nullptr) return 0;
  auto* out = static_cast<synth::Buffer*>(events->user_data);
  // 16-bit samples map to -1 up to just below 1: -32768 gives -1.0, 16384 gives 0.5.
  for (int i = 0; i < count; ++i) out->push_back(static_cast<float>(wave[i] / 32768.0));
  return 0;  // 0: go on synthesizing
}

}  // namespace

Speaker::Speaker(const char* voice) {
  const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, BufferMilliseconds, nullptr,
                                     espeakINITIALIZE_DONT_EXIT);
  if (rate <= 0) return;
  // Set before the rate check, so the destructor still terminates the library after a rate
  // mismatch.
  initialised_ = true;
  if (rate != SpeechRate) return;
  espeak_SetSynthCallback(collect);
  useVoice(voice);
}

int Speaker::useVoice(const char* voice) {
  if (!initialised_) return status_;
  // Replaces an earlier Ok, so a failed speed setting below reports ErrInit.
  status_ = ErrInit;
  if (espeak_SetVoiceByName(voice) != EE_OK) {
    status_ = ErrVoice;
    return status_;
  }
  if (espeak_SetParameter(espeakRATE, WordsPerMinute, 0) != EE_OK) return status_;
  status_ = Ok;
  return status_;
}

Speaker::~Speaker() {
  if (initialised_) espeak_Terminate();
}

int Speaker::say(const std::string& text, synth::Buffer& out, double peak) {
  out.clear();
  if (status_ != Ok) return status_;
  // Blocks until the last callback, so out is complete on return; the size includes the
  // terminating zero.
  const espeak_ERROR result = espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0,
                                           espeakCHARS_UTF8, nullptr, &out);
  if (result != EE_OK || out.empty()) return ErrSynth;
  synth::normalize(out, peak);
  return Ok;
}

}  // namespace speech
