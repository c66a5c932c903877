// How a load step of the game ended: the map, the sound list and the level loop report it.
#pragma once

namespace levels {

enum LoadStatus : int {
  LoadOk = 1,
  SoundListMissing = 2,
  MapMissing = 3,
  MapInvalid = 4,
  TooFewSounds = 5,
};

}  // namespace levels
