// The option table read once: the first problem in reading order, each value where the start
// takes it, and a settings file's check that refuses what the command line refuses.
#include "game/start_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Read {
  std::string problem;
  game::StartChoices choices;
};

Read readArguments(const game::StartCommandLine& start, std::vector<std::string> arguments) {
  std::vector<char*> argv{const_cast<char*>("dedale")};
  for (std::string& argument : arguments) argv.push_back(argument.data());
  const cli::ParseResult args = start.line.parse(static_cast<int>(argv.size()), argv.data());
  EXPECT_TRUE(args.ok);
  Read read;
  read.problem = game::readStartOptions(start, args, read.choices);
  return read;
}

TEST(StartOptions, TellsTheFirstProblemInReadingOrderAndTheFileChecksTheSame) {
  const game::StartCommandLine start = game::declareStartOptions();
  const struct {
    std::vector<std::string> arguments;
    const char* problem;  // the start of the one problem told
    game::StartOption checked;
    // The value of `checked` a settings file's line would give, refused with the same words;
    // null for a problem of the command line alone.
    const char* fileValue;
  } cases[] = {
      {{"--niveaux=/nulle/part", "--niveau=x"}, "--niveau attend", game::StartOption::Level, "x"},
      {{"--niveaux=/nulle/part"}, "--niveaux : ", game::StartOption::LevelsFolder, "/nulle/part"},
      {{"--continuer", "--niveau", "3"},
       "--continuer et --niveau ne vont pas ensemble",
       game::StartOption::Continue,
       nullptr},
      {{"--volume=9", "--aleatoire=-1"}, "--aleatoire attend", game::StartOption::Endless, "-1"},
      {{"--volume-chrono=7", "--volume=9"}, "--volume attend", game::StartOption::Volume, "9"},
      {{"--volume-chrono=7"}, "--volume-chrono attend", game::StartOption::TimerVolume, "7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    const Read read = readArguments(start, c.arguments);
    EXPECT_EQ(read.problem.rfind(c.problem, 0), 0u) << read.problem;
    if (c.fileValue == nullptr) continue;
    const cli::Option& option = start.line.declared(start.id(c.checked));
    ASSERT_NE(option.check, nullptr);
    EXPECT_EQ(option.check(c.fileValue), read.problem);
  }
}

TEST(StartOptions, PutsEachValueWhereTheStartTakesIt) {
  const game::StartCommandLine start = game::declareStartOptions();
  const Read all =
      readArguments(start, {"--niveau", "12", "--aleatoire", "7", "--volume=-3", "--volume-chrono",
                            "6", "--sans-intro", "--sans-chrono", "--sans-plateau", "--parole",
                            "--bavard", "--mono", "--ecouter", "--niveaux", "/"});
  ASSERT_EQ(all.problem, "");
  const game::GameOptions& options = all.choices.options;
  EXPECT_EQ(options.firstLevel, 12);
  EXPECT_TRUE(all.choices.levelGiven);
  EXPECT_TRUE(options.endless);
  EXPECT_TRUE(all.choices.seedGiven);
  EXPECT_EQ(options.runSeed, 7u);
  EXPECT_EQ(all.choices.volumes.gameDb, -3);
  EXPECT_EQ(all.choices.volumes.timerDb, 6);
  EXPECT_TRUE(all.choices.volumeGiven && all.choices.timerVolumeGiven);
  EXPECT_FALSE(options.playIntro || options.timed || options.printBoard);
  EXPECT_TRUE(options.speech && options.printSpoken && options.mono && options.gallery);
  EXPECT_EQ(all.choices.levelsFolder, "/");

  // Nothing given is the game as it plays by default; a flag turned off is not given.
  const Read none = readArguments(start, {"--aleatoire", "--parole", "--sans-parole"});
  ASSERT_EQ(none.problem, "");
  EXPECT_TRUE(none.choices.options.endless);
  EXPECT_FALSE(none.choices.seedGiven || none.choices.options.speech);
  EXPECT_FALSE(none.choices.levelGiven || none.choices.continuing ||
               none.choices.levelsFolderGiven || none.choices.volumeGiven);
  EXPECT_TRUE(none.choices.options.playIntro && none.choices.options.timed &&
              none.choices.options.printBoard);
}

}  // namespace
