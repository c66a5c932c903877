// The sounds of the default pack: one design per sound slot, the file each one is written
// to, and the sample rate it is made at (which sets how far the game moves its pitch).
#pragma once

#include <string>

#include "pack/pack_sound.h"
#include "pack/synth.h"
#include "pack/timer_sound.h"
#include "tools/speech.h"

namespace pack {

constexpr int PackSlotCount = 63;  // slots 0..62: every slot the game plays, plus 26

// Intro length with --short-intro (start-up measurements).
constexpr double ShortIntroSeconds = 0.1;

// The language the pack's speech is made in. The French speech is the pack's own sound list;
// the English one has a second list naming the English speech and the same other sounds.
enum class Voice { French, English };

// File name of each slot in level 0's folder; a level's own timer uses slot 0's name. The
// English voice names its own files for the spoken slots only: "intro.en.flac".
std::string slotFileName(int slot, Voice voice = Voice::French);
// Whether the slot holds speech, which each voice makes for itself.
bool slotIsSpoken(int slot);
// True for the slots whose sound is long enough to be worth FLAC rather than WAV.
bool slotIsFlac(int slot);

// Sound designs that need no speech. `player` is 1 or 2; `sense` 0..7; `combination` 0..15.
PackSound beaconSound(int rate = BeaconRate);
PackSound stepSound(int player);
PackSound bumpSound(int player);
PackSound collideSound();
PackSound wallSound(int player, int sense);
PackSound cornerSound(int player, int combination);
PackSound goalChime(int player);
PackSound silentSound();

// Speech slots: 1 idle reminder, 3 intro, 4 lost, 27 and 28 goal, 29 quit prompt, 30 pause.
// Returns a speech::Result.
// The speaker must speak `voice`.
int speechSound(speech::Speaker& speaker, int slot, bool shortIntro, PackSound& out,
                Voice voice = Voice::French);

// Every non-timer slot; `timerSeconds` sizes slot 0. Returns a speech::Result.
int slotSound(speech::Speaker& speaker, int slot, int timerSeconds, bool shortIntro,
              PackSound& out);

}  // namespace pack
