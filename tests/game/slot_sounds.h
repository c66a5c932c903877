// The sounds of a level 0 for tests that run the game's passes in memory: a sound list that
// names one sound file for each slot of the bank.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "audio/decode/sound_file.h"
#include "sound/slot_plan.h"
#include "support/temp_dir.h"

namespace testing_support {

// Writes Niveau/level0/liste_son.txt in `dir` and, for each slot, its file holding
// soundOf(slot) at `rate`. Call it under ASSERT_NO_FATAL_FAILURE.
inline void writeSlotSounds(const TempDir& dir, int rate,
                            const std::function<std::vector<float>(int slot)>& soundOf) {
  std::string list;
  dir.write("Niveau/level0/.keep", "");
  for (int slot = 0; slot < slots::SoundBankCapacity; ++slot) {
    const std::string name = "s" + std::to_string(slot) + ".wav";
    list += name + "\n";
    ASSERT_EQ(audio::writeSoundFile(dir.file("Niveau/level0/" + name), soundOf(slot), rate,
                                    audio::SoundFileFormat::Wav16),
              audio::Ok);
  }
  dir.write("Niveau/level0/liste_son.txt", list);
}

}  // namespace testing_support
