// The program that is installed holds none of the settings meant for tests: the variables the
// game's test build reads are not even named in it. The test build, scanned the same way,
// holds both, so that the scan is seen to find them.
#include <gtest/gtest.h>

#include <string>

#include "game/test_settings.h"
#include "support/temp_dir.h"

namespace {

TEST(ShippedProgram, NamesNoVariableOfTheTestBuild) {
  const struct {
    const char* program;
    bool namesThem;
  } cases[] = {{DEDALE_GAME, false}, {DEDALE_TEST_GAME, true}};
  for (const auto& c : cases) {
    const std::string bytes = testing_support::readWholeFile(c.program);
    ASSERT_FALSE(bytes.empty()) << c.program;
    for (const char* variable : {game_test::TimerSecondsVariable, game_test::TraceFdVariable}) {
      EXPECT_EQ(bytes.find(variable) != std::string::npos, c.namesThem)
          << c.program << " " << variable;
    }
  }
}

}  // namespace
