/*
 * Feeds in-memory text to sound::readSoundList and checks which rows come back and where reading
 * stops. The first two tests go through read(), which keeps only the names. The last calls the
 * reader itself, because it also needs the stop results and the stream's position afterwards.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "sound/sound_list.h"

namespace {

std::vector<std::string> read(const std::string& text, int maxLines = 65) {
  std::istringstream in(text);
  return sound::readSoundList(in, maxLines).names;
}

// Each line ends with a line feed, so text appended to the result starts a row of its own:
// lines(65, "s") + "extra" holds 66 lines.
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
      {"long names kept whole", longName + "\n", {longName}},
  };
  for (const Case& c : cases) EXPECT_EQ(read(c.text), c.expected) << c.name;
}

TEST(SoundList, AtMostTheGivenNumberOfLines) {
  EXPECT_EQ(read(lines(65, "s")).size(), 65u);
  EXPECT_EQ(read(lines(65, "s") + "extra").size(), 65u);
  // The last name shows which rows are kept: the first 65, so no "t" gets in.
  EXPECT_EQ(read(lines(65, "s") + lines(100, "t")).back(), "s");
  EXPECT_EQ(read(lines(64, "s") + "last").back(), "last");
  EXPECT_EQ(read(lines(3, "s"), 2).size(), 2u);
}

// A list is read no further than its lines can be used: a file with no line end, or one that
// goes on after line 65, is left unread from there on.
TEST(SoundList, ReadingStopsAtTheBounds) {
  constexpr std::size_t limit = sound::SoundListLineByteLimit;
  struct Case {
    const char* name;
    std::string text;
    std::size_t names;  // rows read
    int tooLongLine;
    bool moreLines;
  };
  const std::vector<Case> cases = {
      {"a name of the longest length", std::string(limit, 'a') + "\r\nb", 2, -1, false},
      {"one byte more stops the list", "a\n" + std::string(limit + 1, 'x') + "\nb\n", 2, 1, false},
      {"a huge file without line ends", std::string(1 << 22, 'x'), 1, 0, false},
      {"lines after the last row", lines(65, "s") + std::string(1 << 22, 'x'), 65, -1, true},
      {"a final line end is no further line", lines(65, "s"), 65, -1, false},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.text);
    const sound::SoundListLines list = sound::readSoundList(in, 65);
    EXPECT_EQ(list.names.size(), c.names) << c.name;
    EXPECT_EQ(list.tooLongLine, c.tooLongLine) << c.name;
    EXPECT_EQ(list.moreLines, c.moreLines) << c.name;
    // The line that is too long still takes a row, left empty, and its beginning is kept apart in
    // tooLongStart.
    if (c.tooLongLine >= 0) {
      EXPECT_EQ(list.names.back(), "") << c.name;
      EXPECT_EQ(list.tooLongStart.substr(0, 3), "xxx") << c.name;
    }
    // On a failed stream tellg() gives -1, which the cast makes huge, so the reader must also
    // leave the stream usable.
    EXPECT_LE(static_cast<std::size_t>(in.tellg()), sound::soundListReadBytes(65)) << c.name;
  }
}

}  // namespace
