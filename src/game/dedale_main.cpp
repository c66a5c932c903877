// Dédale: an audio maze game for the text console.
#include "game/start.h"

int main(int argc, char** argv) { return game::playFromCommandLine(argc, argv); }
