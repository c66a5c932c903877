// Dédale: an audio maze game for the text console. Plays the level tree "./Niveau" of the
// working directory; arguments are ignored.
#include <memory>

#include "game/game.h"

int main() {
  auto game = std::make_unique<game::Game>();
  return game::runGame(*game);
}
