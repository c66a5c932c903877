#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "sound/sound_list.h"

namespace {

std::vector<std::string> read(const std::string& text, int maxLines = 65) {
  std::istringstream in(text);
  return sound::readSoundList(in, maxLines);
}

std::string lines(int n, const std::string& name) {
  std::string text;
  for (int i = 0; i < n; ++i) text += name + "\n";
  return text;
}

TEST(SoundList, LinesAsTextModeReadsThem) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> expected;
  };
  const std::string longName(300, 'n');
  const std::vector<Case> cases = {
      {"empty file", "", {}},
      {"final line end adds no line", "a.wav\nb.wav\n", {"a.wav", "b.wav"}},
      {"last line without line end", "a.wav\nb.wav", {"a.wav", "b.wav"}},
      {"empty lines are rows", "\na.wav\n\n", {"", "a.wav", ""}},
      {"CRLF", "a.wav\r\nb.wav\r\n", {"a.wav", "b.wav"}},
      {"names kept byte for byte",
       " a.wav \t\n\xc3\xa9t\xc3\xa9.wav\n",
       {" a.wav \t", "\xc3\xa9t\xc3\xa9.wav"}},
      {"a CR not before a line end stays", "a\rb\nc\r", {"a\rb", "c\r"}},
      {"no length limit", longName + "\n", {longName}},
  };
  for (const Case& c : cases) EXPECT_EQ(read(c.text), c.expected) << c.name;
}

TEST(SoundList, AtMostTheGivenNumberOfLines) {
  EXPECT_EQ(read(lines(65, "s")).size(), 65u);
  EXPECT_EQ(read(lines(65, "s") + "extra").size(), 65u);
  EXPECT_EQ(read(lines(65, "s") + lines(100, "t")).back(), "s");
  EXPECT_EQ(read(lines(64, "s") + "last").back(), "last");
  EXPECT_EQ(read(lines(3, "s"), 2).size(), 2u);
}

}  // namespace
