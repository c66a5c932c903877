// Bytes a terminal sends, in chunks with a pause after each, and the codes they must give.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "console/console.h"

namespace {

// Feeds each chunk, then lets the Esc wait run out as the keyboard would after a pause.
std::vector<int> decode(const std::vector<std::string>& chunks) {
  console::KeyDecoder decoder;
  std::vector<int> codes;
  for (const std::string& chunk : chunks) {
    for (char c : chunk) {
      decoder.push(static_cast<unsigned char>(c));
      while (decoder.ready()) codes.push_back(decoder.next());
    }
    if (decoder.partial()) decoder.flushPending();
    while (decoder.ready()) codes.push_back(decoder.next());
  }
  return codes;
}

struct Case {
  const char* name;
  std::vector<std::string> chunks;
  std::vector<int> codes;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class KeyDecoderTable : public testing::TestWithParam<Case> {};

TEST_P(KeyDecoderTable, GivesTheConsoleCodes) {
  EXPECT_EQ(decode(GetParam().chunks), GetParam().codes);
}

const Case cases[] = {
    // Keys with a character.
    {"Letters", {"hbvnHPKM"}, {104, 98, 118, 110, 72, 80, 75, 77}},
    {"Space", {" "}, {32}},
    {"Return", {"\r"}, {13}},
    {"LineFeed", {"\n"}, {13}},
    {"ReturnLineFeedIsOneEnter", {"\r\n"}, {13}},
    {"ReturnLineFeedAcrossReads", {"\r", "\n"}, {13}},
    {"TwoReturns", {"\r\r\n\n"}, {13, 13, 13}},
    {"OtherBytesAsTheyAre", {std::string("\x01\x7f\xc3\xa9\xe0", 5)}, {1, 127, 195, 169, 224}},
    {"NulByte", {std::string(1, '\0')}, {0}},
    // Arrows and the keys around them, CSI and SS3.
    {"CsiArrows", {"\x1b[A\x1b[B\x1b[D\x1b[C"}, {224, 72, 224, 80, 224, 75, 224, 77}},
    {"Ss3Arrows", {"\x1bOA\x1bOB\x1bOD\x1bOC"}, {224, 72, 224, 80, 224, 75, 224, 77}},
    {"HomeEnd", {"\x1b[H\x1b[F\x1bOH\x1bOF"}, {224, 71, 224, 79, 224, 71, 224, 79}},
    {"TildeKeys",
     {"\x1b[1~\x1b[2~\x1b[3~\x1b[4~\x1b[5~\x1b[6~\x1b[7~\x1b[8~"},
     {224, 71, 224, 82, 224, 83, 224, 79, 224, 73, 224, 81, 224, 71, 224, 79}},
    // Modifiers are dropped, the key stays.
    {"CtrlUp", {"\x1b[1;5A"}, {224, 72}},
    {"ShiftAltEnd", {"\x1b[1;4F"}, {224, 79}},
    {"CtrlDelete", {"\x1b[3;5~"}, {224, 83}},
    {"Ss3Modifier", {"\x1bO5C"}, {224, 77}},
    // Function keys.
    {"F1ToF4Ss3", {"\x1bOP\x1bOQ\x1bOR\x1bOS"}, {0, 59, 0, 60, 0, 61, 0, 62}},
    {"F1ToF4Csi", {"\x1b[11~\x1b[12~\x1b[13~\x1b[14~"}, {0, 59, 0, 60, 0, 61, 0, 62}},
    {"ShiftF1", {"\x1b[1;2P"}, {0, 59}},
    {"F5ToF10",
     {"\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~"},
     {0, 63, 0, 64, 0, 65, 0, 66, 0, 67, 0, 68}},
    {"F11F12", {"\x1b[23~\x1b[24~\x1b[24;5~"}, {224, 133, 224, 134, 224, 134}},
    {"KeypadApplicationMode", {"\x1bOM\x1bOp\x1bOy\x1bOk"}, {13, '0', '9', '+'}},
    {"LinuxConsoleF1F5", {"\x1b[[A\x1b[[E"}, {0, 59, 0, 63}},
    // Esc alone, and Esc next to other keys.
    {"LoneEsc", {"\x1b"}, {27}},
    {"EscEscInOneRead", {"\x1b\x1b"}, {27, 27}},
    {"EscThenLetterIsTwoKeys", {"\x1bh"}, {27, 104}},
    {"EscThenEnter", {"\x1b\r"}, {27, 13}},
    {"EscThenArrow", {"\x1b\x1b[A"}, {27, 224, 72}},
    {"LoneEscThenLetter", {"\x1b", "x"}, {27, 120}},
    {"ArrowThenLoneEsc", {"\x1b[A\x1b"}, {224, 72, 27}},
    // Unknown or malformed sequences leave no letters behind.
    {"UnknownCsiFinal", {"\x1b[Zx"}, {120}},
    {"UnknownTildeNumber", {"\x1b[99~\x1b[9~\x1b[16~x"}, {120}},
    {"PrivateParameters", {"\x1b[?1;2cx"}, {120}},
    {"LetterFormWithKeyNumber", {"\x1b[2Ax"}, {120}},
    {"IntermediateByte", {"\x1b[1 qx"}, {120}},
    {"UnknownSs3", {"\x1bOzx"}, {120}},
    {"BracketedPasteMarks", {"\x1b[200~ab\x1b[201~"}, {97, 98}},
    {"UnfinishedCsiDropped", {"\x1b[1;5", "x"}, {120}},
    {"UnfinishedSs3Dropped", {"\x1bO", "x"}, {120}},
    {"HighByteBreaksSequence", {"\x1b[1\xc3x"}, {120}},
    {"EscCutsSequenceShort", {"\x1b[1\x1b[B"}, {224, 80}},
    {"ControlKeyInsideSequence", {"\x1b[1\r"}, {13}},
    {"OverlongSequenceDroppedToItsEnd", {"\x1b[" + std::string(200, '1') + "Ax"}, {120}},
    {"OverlongSequenceCutByPause", {"\x1b[" + std::string(200, ';'), "x"}, {120}},
};

INSTANTIATE_TEST_SUITE_P(Keys, KeyDecoderTable, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// An arrow whose bytes trickle in, each in its own read, with no pause between them.
TEST(KeyDecoder, SplitArrivalWithoutPauseIsOneKey) {
  console::KeyDecoder decoder;
  for (char c : std::string("\x1b[1;5")) {
    decoder.push(static_cast<unsigned char>(c));
    EXPECT_FALSE(decoder.ready());
    EXPECT_TRUE(decoder.partial());
  }
  decoder.push('D');
  ASSERT_TRUE(decoder.ready());
  EXPECT_EQ(decoder.next(), 224);
  ASSERT_TRUE(decoder.ready());
  EXPECT_EQ(decoder.next(), 75);
  EXPECT_FALSE(decoder.ready());
  EXPECT_FALSE(decoder.partial());
}

// A pasted block much longer than the code queue loses nothing when codes are taken as they
// come, as the keyboard does.
TEST(KeyDecoder, LongRunOfKeys) {
  std::string bytes;
  std::vector<int> expected;
  for (int i = 0; i < 300; ++i) {
    bytes += i % 2 ? "\x1b[A" : "v";
    if (i % 2) {
      expected.push_back(224);
      expected.push_back(72);
    } else {
      expected.push_back('v');
    }
  }
  EXPECT_EQ(decode({bytes}), expected);
}

}  // namespace
