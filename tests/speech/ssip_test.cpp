// The protocol's text: a message's data as written (line breaks, dot-stuffing), the server's
// replies read within their bounds, however the bytes are cut, and the server's address as
// SPEECHD_ADDRESS or the runtime folder gives it; tables of cases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "speech/speech_address.h"
#include "speech/ssip_text.h"

namespace speech {
namespace {

// A line feed, a carriage return and the pair of them each count as one line break, sent as CR LF.
// A dot is doubled only when it starts a line: "a\r.b" style input gains one, while "a.b" keeps
// its single dot. The break that ends "a.b\n" opens an empty last line, which is kept before the
// closing dot.
TEST(SsipData, EndsWithALoneDotAndStuffsTheDotsThatStartALine) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"Niveau 3", "Niveau 3\r\n.\r\n"},    {".", "..\r\n.\r\n"},
      {"a\n.\nb", "a\r\n..\r\nb\r\n.\r\n"}, {"a\r\n.b", "a\r\n..b\r\n.\r\n"},
      {"a.b\n", "a.b\r\n\r\n.\r\n"},        {"a\r.", "a\r\n..\r\n.\r\n"},
  };
  for (const auto& [text, data] : cases) EXPECT_EQ(ssipData(text), data) << text;
}

// Characters that could break a command are replaced one for one with an underscore, so the CR LF
// in "fr\r\nQUIT" gives two and QUIT stays part of the word.
TEST(SsipWord, NoValueEndsTheCommandOrStartsAnother) {
  EXPECT_EQ(ssipWord("fr"), "fr");
  EXPECT_EQ(ssipWord("pt-BR_x.1"), "pt-BR_x.1");
  EXPECT_EQ(ssipWord("fr\r\nQUIT"), "fr__QUIT");
  // The parts are cleaned before they are joined: the colon inside the first one becomes an
  // underscore, which leaves exactly two colons as separators, and no inner quote can close the
  // quoted name early.
  EXPECT_EQ(ssipClientName("jo \"x\":y", "dedale", "main"), "\"jo__x__y:dedale:main\"");
}

struct ReplyCase {
  const char* name;
  std::string bytes;
  ReplyReader::State state;
  int code;      // when Complete
  // Less than the length of `bytes` when something follows the reply: "LeavesWhatFollows" holds 17
  // bytes and its reply takes 8.
  size_t taken;  // bytes the reply took
};

// GoogleTest finds this by its argument's type and shows the row's name in place of a dump of the
// struct.
void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }

class Reply : public ::testing::TestWithParam<ReplyCase> {};

// Fed whole, then a byte at a time: the same reply, the same bytes taken.
TEST_P(Reply, ReadsTheSameHoweverTheBytesAreCut) {
  const ReplyCase& c = GetParam();
  ReplyReader whole;
  EXPECT_EQ(whole.feed(c.bytes.data(), c.bytes.size()), c.taken);
  ReplyReader bytewise;
  size_t taken = 0;
  // A reader that has finished must take 0 for each further byte, or the sum would pass `taken`:
  // in "LeavesWhatFollows" the first 8 calls give 1 and the other 9 give 0.
  for (char byte : c.bytes) taken += bytewise.feed(&byte, 1);
  EXPECT_EQ(taken, c.taken);
  for (const ReplyReader* reader : {&whole, &bytewise}) {
    EXPECT_EQ(reader->state(), c.state);
    // In the other states the row's code is only a filler 0, so it is not compared.
    if (c.state == ReplyReader::State::Complete) {
      EXPECT_EQ(reader->code(), c.code);
    }
  }
}

// It has no line feed, so the reader must give up on length alone, without waiting for the line to
// end.
const std::string LongLine = std::string(MaxReplyLineBytes + 1, 'A');
// The hyphen after the code announces another line, so these lines alone never complete a reply.
// Each is 7 bytes, which the expected counts rely on.
std::string continued(size_t lines) {
  std::string bytes;
  for (size_t i = 0; i < lines; ++i) bytes += "225-1\r\n";
  return bytes;
}

// The rows on the bounds come in pairs. A line may hold MaxReplyLineBytes bytes before its line
// feed; one more byte in place of the line feed is malformed. MaxReplyLines lines complete when
// the last has a space after its code; one line more is malformed. A bad line that ends is taken
// whole, its line break included, hence 19 for "NoCode".
INSTANTIATE_TEST_SUITE_P(
    Cases, Reply,
    ::testing::Values(
        ReplyCase{"OneLine", "208 OK CLIENT NAME SET\r\n", ReplyReader::State::Complete, 208, 24},
        ReplyCase{"TwoLines", "225-21\r\n225 OK MESSAGE QUEUED\r\n", ReplyReader::State::Complete,
                  225, 31},
        ReplyCase{"LeavesWhatFollows", "230 OK\r\n231 BYE\r\n", ReplyReader::State::Complete, 230,
                  8},
        ReplyCase{"BareLineFeed", "409 ERR RATE TOO HIGH\n", ReplyReader::State::Complete, 409, 22},
        ReplyCase{"Unfinished", "225-21\r\n225 OK", ReplyReader::State::Reading, 0, 14},
        ReplyCase{"NoCode", "OK MESSAGE QUEUED\r\n", ReplyReader::State::Malformed, 0, 19},
        ReplyCase{"EmptyLine", "\r\n", ReplyReader::State::Malformed, 0, 2},
        ReplyCase{"CodeAlone", "225\r\n", ReplyReader::State::Malformed, 0, 5},
        ReplyCase{"CodeOfZeros", "000 OK\r\n", ReplyReader::State::Malformed, 0, 8},
        ReplyCase{"LineTooLong", LongLine, ReplyReader::State::Malformed, 0, MaxReplyLineBytes + 1},
        ReplyCase{"LongestLine", "225 " + std::string(MaxReplyLineBytes - 4, 'A') + "\n",
                  ReplyReader::State::Complete, 225, MaxReplyLineBytes + 1},
        ReplyCase{"TooManyLines", continued(MaxReplyLines + 1), ReplyReader::State::Malformed, 0,
                  7 * (MaxReplyLines + 1)},
        ReplyCase{"MostLines", continued(MaxReplyLines - 1) + "225 OK\r\n",
                  ReplyReader::State::Complete, 225, 7 * (MaxReplyLines - 1) + 8}),
    [](const auto& info) { return std::string(info.param.name); });

// A refusal such as 409 is still a well-formed reply: `accepted()` judges the code, apart from the
// Complete or Malformed state that the table above checks.
TEST(ReplyReader, SaysYesOnlyToOneAndTwoHundreds) {
  const std::vector<std::pair<std::string, bool>> cases{{"100 OK\r\n", true},
                                                        {"299 OK\r\n", true},
                                                        {"300 ERR\r\n", false},
                                                        {"409 ERR\r\n", false},
                                                        {"701 BEGIN\r\n", false}};
  for (const auto& [bytes, yes] : cases) {
    ReplyReader reader;
    reader.feed(bytes.data(), bytes.size());
    EXPECT_EQ(reader.accepted(), yes) << bytes;
  }
}

struct AddressCase {
  const char* name;
  // Filled by position: the address setting, the runtime folder, the cache folder, then the home
  // folder; nullptr stands for an unset variable.
  AddressVariables variables;
  bool found;
  SpeechAddress::Kind kind;
  // Compared with the path for a Unix socket and with the host for an Inet one, where `port` is
  // compared too.
  std::string pathOrHost;
  int port;
};

void PrintTo(const AddressCase& c, std::ostream* os) { *os << c.name; }

class Address : public ::testing::TestWithParam<AddressCase> {};

TEST_P(Address, IsFoundAsTheClientLibraryFindsIt) {
  const AddressCase& c = GetParam();
  SpeechAddress address;
  ASSERT_EQ(findSpeechAddress(c.variables, address), c.found);
  // A refused setting promises nothing about `address`, so the kind, host and port in those rows
  // are fillers.
  if (!c.found) return;
  EXPECT_EQ(address.kind, c.kind);
  if (c.kind == SpeechAddress::Kind::UnixSocket) {
    EXPECT_EQ(address.path, c.pathOrHost);
  } else {
    EXPECT_EQ(address.host, c.pathOrHost);
    EXPECT_EQ(address.port, c.port);
  }
}

constexpr auto Unix = SpeechAddress::Kind::UnixSocket;
constexpr auto Inet = SpeechAddress::Kind::InetSocket;

// An empty runtime folder counts as unset, and the search goes on to the cache folder, then to
// .cache under home. Only the first colon ends the method, so "/tmp/a:b.sock" stays whole. A
// setting that is present but wrong (port "70x", 70000 above the 65535 limit, an unknown method)
// fails outright and does not fall back to the socket under "/r".
INSTANTIATE_TEST_SUITE_P(
    Cases, Address,
    ::testing::Values(
        AddressCase{"RuntimeFolder",
                    {nullptr, "/run/user/1000", "/c", "/h"},
                    true,
                    Unix,
                    "/run/user/1000/speech-dispatcher/speechd.sock",
                    0},
        AddressCase{"CacheWithoutRuntimeFolder",
                    {nullptr, "", "/c", "/h"},
                    true,
                    Unix,
                    "/c/speech-dispatcher/speechd.sock",
                    0},
        AddressCase{"HomeCache",
                    {nullptr, nullptr, nullptr, "/h"},
                    true,
                    Unix,
                    "/h/.cache/speech-dispatcher/speechd.sock",
                    0},
        AddressCase{"UnixPath",
                    {"unix_socket:/tmp/a:b.sock", "/r", nullptr, "/h"},
                    true,
                    Unix,
                    "/tmp/a:b.sock",
                    0},
        AddressCase{"UnixDefault",
                    {"unix_socket", "/r", nullptr, "/h"},
                    true,
                    Unix,
                    "/r/speech-dispatcher/speechd.sock",
                    0},
        AddressCase{"InetHostAndPort",
                    {"inet_socket:localhost:7000", "/r", nullptr, "/h"},
                    true,
                    Inet,
                    "localhost",
                    7000},
        AddressCase{"InetDefaults",
                    {"inet_socket", "/r", nullptr, "/h"},
                    true,
                    Inet,
                    "127.0.0.1",
                    DefaultSpeechPort},
        AddressCase{
            "InetBadPort", {"inet_socket:localhost:70x", "/r", nullptr, "/h"}, false, Inet, "", 0},
        AddressCase{"InetPortOutOfRange",
                    {"inet_socket:localhost:70000", "/r", nullptr, "/h"},
                    false,
                    Inet,
                    "",
                    0},
        AddressCase{"UnknownMethod", {"dbus:session", "/r", nullptr, "/h"}, false, Unix, "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace speech
