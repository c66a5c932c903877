// The real game reading a settings file: its options apply, the command line wins over them,
// and a line that cannot be read is named on stderr while the rest applies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_runner.h"

namespace game_test {
namespace {

constexpr double Patience = 5;

TEST(SettingsScenario, TheFileAppliesUnderTheCommandLine) {
  const std::string file = "config/dedale/dedale.conf";
  const std::string withLevel =
      "# Mes réglages\n"
      "niveau = 1\n"
      "sans-plateau = oui\n"
      "bruit = 2\n"
      "sans-intro = oui\n";
  const struct {
    std::string settings;
    std::vector<std::string> arguments;
    const char* levelLine;
    bool badLine;  // the file's line 4 is told on stderr
  } cases[] = {
      {withLevel, {}, "\nNiveau : 1\n", true},
      {withLevel, {"--niveau", "0"}, "\nNiveau : 0\n", true},
      // --continuer and --niveau go together from the two places: the command line's wins.
      {"continuer = oui\nsans-plateau = oui\nsans-intro = oui\n",
       {"--niveau", "1"},
       "\nNiveau : 1\n",
       false},
  };
  for (const auto& c : cases) {
    GameRun run;
    run.writeSounds(SoundPack{});
    for (int level = 0; level < 2; ++level) {
      run.writeMap(level, MapText().set(5, 5, '1').set(20, 20, '2').set(10, 10, '@').text());
    }
    run.folder().write(file, c.settings);
    run.setArguments(c.arguments);
    run.separateErrorOutput();
    ASSERT_TRUE(run.start());
    const size_t at = run.waitFor(c.levelLine, Patience);
    ASSERT_NE(at, std::string::npos) << run.transcript() << run.errorOutput();
    run.send(ArrowDown);
    ASSERT_NE(run.waitFor("BAS1\n", Patience, at), std::string::npos) << run.transcript();
    EXPECT_EQ(run.transcript().find('@'), std::string::npos) << "a board was printed";
    run.quit();
    EXPECT_EQ(run.waitExit(Patience), 0);
    EXPECT_EQ(run.errorOutput(), c.badLine
                                     ? "dedale : " + run.folder().file(file) +
                                           ", ligne 4 : option inconnue « bruit » ; ligne ignorée\n"
                                     : "");
  }
}

}  // namespace
}  // namespace game_test
