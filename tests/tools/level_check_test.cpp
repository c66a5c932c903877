/*
 * Checks the level checker against small level trees built in temporary folders. Most cases start
 * from one playable tree that yields no finding, spoil it in one way, and compare the findings,
 * their severity and the overall status with what that change should cause. Expected texts are the
 * checker's French messages, with lines and columns counted from 1 while sounds count from 0.
 * Later tests cover findings that span lists or levels, the escaping of text, the command-line
 * program with its exit statuses, and the built pack.
 */
#include "tools/level_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "audio/decode/sound_file.h"
#include "support/shell_command.h"
#include "support/temp_dir.h"

namespace {

using check::Severity;
using testing_support::TempDir;

constexpr int SampleRate = 16000;  // Hz: a rate the pitch cues can use, lengths easy to set
// Also the least number of sounds the checker accepts, so that losing one file is already an
// error.
constexpr int ListedSounds = 63;
// The length of sound 0, the timer: ample for the 6 steps of the corridor, so the unspoiled tree
// gets no timer warning.
constexpr double TimerSeconds = 60;

// Writes a constant signal, since the cases vary only length and rate: 0.01 s at 16000 Hz is 160
// samples. A failed assertion here leaves only this function; the test that called it goes on,
// marked as failed.
void writeSound(const std::string& path, double seconds, int rate = SampleRate) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  const std::vector<float> samples(static_cast<size_t>(seconds * rate), 0.25f);
  ASSERT_EQ(audio::writeSoundFile(path, samples, rate, audio::SoundFileFormat::Wav16), 0);
}

// A 29-row map of walls; `rows` replaces the rows from the top, each padded with walls.
std::string mapOf(const std::vector<std::string>& rows) {
  // Each row takes 30 bytes, 29 cells and a newline, so row r starts at byte 30 * r. Cases that
  // cut or insert text count on it: substr(30) drops exactly the first row.
  std::string text;
  for (int r = 0; r < 29; ++r) {
    std::string row = r < static_cast<int>(rows.size()) ? rows[r] : "";
    // resize also cuts a longer row to 29, so overlong rows have to be made by editing the
    // finished text.
    row.resize(29, '#');
    text += row + "\n";
  }
  return text;
}

// Both players 6 steps from the goal on row 1.
const std::string CorridorMap = mapOf({"", "#1     @     2"});

// A playable tree: 63 sounds in level 0, a one-minute timer, and two levels.
void writeTree(const TempDir& dir) {
  std::string list;
  for (int slot = 0; slot < ListedSounds; ++slot) {
    const std::string name = "s" + std::to_string(slot) + ".wav";
    list += name + "\n";
    writeSound(dir.file("Niveau/level0/" + name), slot == 0 ? TimerSeconds : 0.01);
  }
  dir.write("Niveau/level0/liste_son.txt", list);
  dir.write("Niveau/level0/carte.txt", CorridorMap);
  dir.write("Niveau/level1/carte.txt", CorridorMap);
}

// Changes the first occurrence only, and returns the text as it was when `from` is not in it.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// One line per finding, and "" when there is none, which is how a test asserts a tree without
// remarks.
std::string report(const check::TreeReport& r) {
  std::string out;
  for (const check::Finding& f : r.findings) out += check::formatFinding(f) + "\n";
  return out;
}

// `mutate` spoils a fresh playable tree. When `expected` is "", `severity` is not looked at and is
// only there to fill the field.
struct TreeCase {
  const char* name;
  std::function<void(const TempDir&)> mutate;
  std::string expected;  // a line of the report holding this text; "" for no finding at all
  Severity severity;
  check::ExitStatus status;
};

// The tree's own list with row `row` naming `name`.
std::string listWith(const TempDir& d, int row, const std::string& name) {
  // The leading "s" keeps row 5 from matching inside "s15.wav". The file on disk is not changed:
  // the caller writes the result where it wants it.
  return replaced(testing_support::readWholeFile(d.file("Niveau/level0/liste_son.txt")),
                  "s" + std::to_string(row) + ".wav\n", name + "\n");
}

TEST(CheckTree, ReportsEachFindingOfAMutatedTree) {
  const std::vector<TreeCase> cases = {
      {"playable tree", [](const TempDir&) {}, "", Severity::Warning, check::Playable},
      {"an English list is checked as the game in English reads it",
       [](const TempDir& d) {
         // The plain list stays whole, so the error can only come from the English one.
         d.write("Niveau/level0/liste_son.en.txt", listWith(d, 5, "absent.wav"));
       },
       "Niveau 0 : erreur : liste_son.en.txt ligne 6 : son 5, « absent.wav » introuvable",
       Severity::Error, check::HasErrors},
      {"so is a French one",
       [](const TempDir& d) {
         d.write("Niveau/level0/liste_son.fr.txt", listWith(d, 7, "absent.wav"));
       },
       "Niveau 0 : erreur : liste_son.fr.txt ligne 8 : son 7, « absent.wav » introuvable",
       Severity::Error, check::HasErrors},
      {"a list of a language the game does not speak is never played",
       [](const TempDir& d) { d.write("Niveau/level0/liste_son.de.txt", listWith(d, 5, "x.wav")); },
       "Niveau 0 : attention : liste_son.de.txt : liste de sons d'une langue que le jeu ne parle "
       "pas (fr ou en) : elle n'est jamais jouée",
       Severity::Warning, check::Playable},
      {"a sound at 8000 Hz",
       [](const TempDir& d) { writeSound(d.file("Niveau/level0/s5.wav"), 0.01, 8000); },
       "Niveau 0 : attention : liste_son.txt ligne 6 : son 5, « s5.wav » à 8000 Hz : sous 15000 "
       "Hz, la hauteur change trop peu d'une ligne à l'autre pour s'entendre",
       Severity::Warning, check::Playable},
      {"a level's own sound at 11025 Hz",
       [](const TempDir& d) { writeSound(d.file("Niveau/level1/s0.wav"), TimerSeconds, 11025); },
       "Niveau 1 : attention : s0.wav : remplace le son 0 à 11025 Hz", Severity::Warning,
       check::Playable},
      {"marker missing",
       [](const TempDir& d) {
         // The map holds a single "2", so this leaves player 2 without a start.
         d.write("Niveau/level1/carte.txt", replaced(CorridorMap, "2", " "));
       },
       "Niveau 1 : erreur : carte.txt : refusée par le jeu, il manque « 2 » (joueur 2)",
       Severity::Error, check::HasErrors},
      {"a 30th character does not place the goal",
       [](const TempDir& d) {
         // The goal leaves the corridor and comes back as character 30 of the first row. A row of
         // 30 is an accepted length, so the missing goal is the error to be told.
         std::string map = replaced(CorridorMap, "@", " ");
         d.write("Niveau/level0/carte.txt", replaced(map, "#\n", "#@\n"));
       },
       "il manque « @ » (arrivée)", Severity::Error, check::HasErrors},
      {"28 rows",
       [](const TempDir& d) { d.write("Niveau/level0/carte.txt", CorridorMap.substr(30)); },
       "Niveau 0 : erreur : carte.txt : 28 lignes (29 attendues)", Severity::Error,
       check::HasErrors},
      {"an empty line after the 29th is a 30th, which the game does not read",
       [](const TempDir& d) { d.write("Niveau/level0/carte.txt", CorridorMap + "\n"); },
       "carte.txt ligne 30 : plus de 29 lignes, le jeu ne lit pas la suite", Severity::Warning,
       check::Playable},
      {"row too long",
       [](const TempDir& d) {
         // 30 * 11 is the start of the twelfth row. Two more walls there make it 31 characters
         // long, one over the limit, and leave the other rows alone.
         const std::string map =
             CorridorMap.substr(0, 30 * 11) + "##" + CorridorMap.substr(30 * 11);
         d.write("Niveau/level0/carte.txt", map);
       },
       "Niveau 0 : erreur : carte.txt ligne 12 : 31 caractères (29 ou 30 attendus)",
       Severity::Error, check::HasErrors},
      {"carriage returns and a 30th character are fine",
       [](const TempDir& d) {
         std::string map = CorridorMap;
         // Each newline becomes "#\r\n", so a row has 30 characters before its line ending. The
         // search resumes 3 bytes on, past the newline just written; from any nearer it would find
         // that one again and never end.
         for (size_t at = map.find('\n'); at != std::string::npos; at = map.find('\n', at + 3))
           map.replace(at, 1, "#\r\n");
         d.write("Niveau/level0/carte.txt", map);
       },
       "", Severity::Warning, check::Playable},
      {"player walled off",
       [](const TempDir& d) {
         // The wall in column 10 stands between the goal in column 8 and player 2 in column 14,
         // and the rows above and below are solid. Player 1's side stays open, so only player 2 is
         // named.
         d.write("Niveau/level0/carte.txt", mapOf({"", "#1     @ #   2"}));
       },
       "carte.txt ligne 2 : le joueur 2, colonne 14, ne peut pas atteindre l'arrivée",
       Severity::Error, check::HasErrors},
      {"a kept cell carries the last level's wall",
       [](const TempDir& d) {
         // Level 0 goes round its wall by row 2; level 1 keeps the wall and closes row 2.
         d.write("Niveau/level0/carte.txt", mapOf({"", "#1     @ #   2", "########      #"}));
         // The "," is in column 10, just where level 0 has its "#". The cell keeps that wall, and
         // with row 3 solid again player 2 is shut off, although this map alone shows no wall
         // there.
         d.write("Niveau/level1/carte.txt", mapOf({"", "#1     @ ,   2"}));
       },
       "Niveau 1 : erreur : carte.txt ligne 2 : le joueur 2", Severity::Error, check::HasErrors},
      {"a kept cell carries the last level's floor",
       [](const TempDir& d) {
         // Level 0 has floor in column 10, so the kept "!" cell is floor too and player 2 can
         // pass.
         d.write("Niveau/level1/carte.txt", mapOf({"", "#1     @ !   2"}));
       },
       "", Severity::Warning, check::Playable},
      {"a kept cell holds an old goal",
       [](const TempDir& d) {
         // This map has its own goal in column 6, and its "," falls on column 8, where level 0 had
         // "@": the old goal would stay on the board beside the new one.
         d.write("Niveau/level1/carte.txt", mapOf({"", "#1   @ ,     2"}));
       },
       "Niveau 1 : attention : carte.txt ligne 2 : colonne 8, la case garde l'arrivée « @ »",
       Severity::Warning, check::Playable},
      {"a kept cell no map has written",
       [](const TempDir& d) {
         // Level 0 is the first map, so there is nothing to keep. The "," and the "!" give the
         // count of 2, told once at the first of them, column 3.
         d.write("Niveau/level0/carte.txt", mapOf({"", "#1     @     2", "##,!"}));
       },
       "Niveau 0 : attention : carte.txt ligne 3 : colonne 3 (2 cases gardées qu'aucune carte",
       Severity::Warning, check::Playable},
      {"duplicate marker",
       [](const TempDir& d) {
         // The second "1" is the one kept. Its only way out is the cell of the first, right above
         // it, and the tree still counts as playable.
         d.write("Niveau/level0/carte.txt", mapOf({"", "#1     @     2", "#1"}));
       },
       "carte.txt ligne 3 : 2 « 1 » dans la carte, le jeu garde le dernier, ici en colonne 2",
       Severity::Warning, check::Playable},
      {"unexpected characters",
       [](const TempDir& d) {
         // The finding names the first of the two, "." in column 4, and counts "~" with it.
         d.write("Niveau/level0/carte.txt", mapOf({"", "#1 .   @  ~  2"}));
       },
       "carte.txt ligne 2 : caractère inattendu « . » en colonne 4 (2 dans la ligne)",
       Severity::Warning, check::Playable},
      {"a byte the board cannot print, escaped",
       [](const TempDir& d) {
         // The four bytes counted are the escape, the bell and the two bytes of "é": the board is
         // judged byte by byte, so a valid accented letter does not pass either.
         d.write("Niveau/level0/carte.txt", mapOf({"", "#1 \x1b]0;t\x07 @  \xc3\xa9 2"}));
       },
       "carte.txt ligne 2 : octet non imprimable \\x1B en colonne 4 (4 dans la ligne), le "
       "plateau l'affiche « ? »",
       Severity::Error, check::HasErrors},
      {"an overlong line ends the reading",
       [](const TempDir& d) {
         // A whole valid map follows the long line and must not save the level, because reading
         // stops at the first line.
         d.write("Niveau/level1/carte.txt", std::string(5000, '#') + "\n" + CorridorMap);
       },
       "carte.txt ligne 1 : plus de 1024 caractères (29 ou 30 attendus), le jeu ne lit pas la "
       "suite de la carte",
       Severity::Error, check::HasErrors},
      {"open edge",
       [](const TempDir& d) {
         // The gap in column 5 of the top row lies right above the corridor, so a player can step
         // onto the edge: an opening that cannot be reached would not show what the count means.
         d.write("Niveau/level0/carte.txt", mapOf({"#### #", "#1     @     2"}));
       },
       "carte.txt ligne 1 : bord du plateau ouvert en colonne 5 (1 case accessible sur le bord)",
       Severity::Warning, check::Playable},
      {"sound list missing",
       [](const TempDir& d) { std::filesystem::remove(d.file("Niveau/level0/liste_son.txt")); },
       "Niveau 0 : erreur : liste_son.txt : introuvable", Severity::Error, check::HasErrors},
      {"listed file missing",
       [](const TempDir& d) { std::filesystem::remove(d.file("Niveau/level0/s5.wav")); },
       "liste_son.txt ligne 6 : son 5, « s5.wav » introuvable", Severity::Error, check::HasErrors},
      {"too few sounds",
       [](const TempDir& d) { std::filesystem::remove(d.file("Niveau/level0/s26.wav")); },
       "liste_son.txt : 62 sons trouvés, il en faut au moins 63", Severity::Error,
       check::HasErrors},
      {"listed file not a sound",
       [](const TempDir& d) { d.write("Niveau/level0/s7.wav", "not a sound"); },
       "liste_son.txt ligne 8 : son 7, « s7.wav » n'est pas un son lisible", Severity::Error,
       check::HasErrors},
      {"a played slot left empty, though 63 sounds load",
       [](const TempDir& d) {
         // The list has 64 rows for the tree's 63 files: row 12 is blank and row 63 names s26.wav
         // a second time. So 63 sounds still load, the rule on their number is met, and the blank
         // row has to be caught by itself.
         std::string list;
         for (int slot = 0; slot < 64; ++slot)
           list += slot == 12 ? "\n" : "s" + std::to_string(slot == 63 ? 26 : slot) + ".wav\n";
         d.write("Niveau/level0/liste_son.txt", list);
       },
       "liste_son.txt : sans fichier pour le son 12, que le jeu joue", Severity::Error,
       check::HasErrors},
      {"the unplayed slot 26 may be empty",
       [](const TempDir& d) {
         // The same list with row 26 blank, and s5.wav named again in row 63 to keep the number at
         // 63. Without that row 62 sounds would load and the case would fail on the number
         // instead.
         std::string list;
         for (int slot = 0; slot < 64; ++slot)
           list += slot == 26 ? "\n" : "s" + std::to_string(slot == 63 ? 5 : slot) + ".wav\n";
         d.write("Niveau/level0/liste_son.txt", list);
       },
       "", Severity::Warning, check::Playable},
      {"timer of a level override too short",
       [](const TempDir& d) { writeSound(d.file("Niveau/level1/s0.wav"), 2.5); },
       "Niveau 1 : attention : minuterie de 2,5 s (son du niveau 1), plus courte que les 6 pas",
       Severity::Warning, check::Playable},
      {"an override that does not decode",
       [](const TempDir& d) { d.write("Niveau/level1/s3.wav", "RIFF"); },
       "Niveau 1 : erreur : s3.wav : remplace le son 3 mais n'est pas un son lisible",
       Severity::Error, check::HasErrors},
      {"override matching no list name",
       [](const TempDir& d) { writeSound(d.file("Niveau/level1/extra.wav"), 0.01); },
       "Niveau 1 : attention : extra.wav : ne remplace aucun son", Severity::Warning,
       check::Playable},
      {"override of a row a level cannot replace",
       [](const TempDir& d) { writeSound(d.file("Niveau/level1/s55.wav"), 0.01); },
       "s55.wav : est le son 55, qu'un niveau ne peut pas remplacer", Severity::Warning,
       check::Playable},
      {"file names from the tree are escaped",
       [](const TempDir& d) { d.write("Niveau/level1/a\x1b[2Jb\\.wav", ""); },
       "Niveau 1 : attention : a\\x1B[2Jb\\x5C.wav : ne remplace aucun son", Severity::Warning,
       check::Playable},
      {"a folder after the first missing map",
       [](const TempDir& d) { d.write("Niveau/level3/carte.txt", CorridorMap); },
       "Arborescence : attention : Niveau/level3 : jamais joué", Severity::Warning,
       check::Playable},
      {"a pipe is not read",
       [](const TempDir& d) {
         // Opening a pipe to read waits until someone opens it to write, and nobody does here: a
         // checker that opened it would hang, not fail.
         std::filesystem::remove(d.file("Niveau/level1/carte.txt"));
         ASSERT_EQ(mkfifo(d.file("Niveau/level1/carte.txt").c_str(), 0600), 0);
       },
       "Niveau 1 : erreur : carte.txt : n'est pas un fichier ordinaire", Severity::Error,
       check::HasErrors},
      {"level 0 without a map",
       [](const TempDir& d) { std::filesystem::remove(d.file("Niveau/level0/carte.txt")); },
       "Niveau 0 : erreur : carte.txt : introuvable", Severity::Error, check::HasErrors},
      {"not a level tree",
       [](const TempDir& d) { std::filesystem::remove_all(d.file("Niveau/level0")); },
       "ce n'est pas une arborescence de niveaux", Severity::Error, check::NotALevelTree},
  };
  // Every case gets a new folder and tree, so no change reaches the next case; the trace puts the
  // case's name in the message of a failure.
  for (const TreeCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeTree(dir);
    c.mutate(dir);
    const check::TreeReport r = check::checkTree(dir.path());
    const std::string text = report(r);
    EXPECT_EQ(r.status, c.status) << text;
    // An empty expectation is the strict one: the whole report must be empty, not just free of
    // some text.
    if (c.expected.empty()) {
      EXPECT_EQ(text, "");
      continue;
    }
    // The text may be part of a line, and other findings may stand beside it, since one change can
    // have several effects. Each finding that holds the text must have the expected severity.
    bool found = false;
    for (const check::Finding& f : r.findings) {
      if (check::formatFinding(f).find(c.expected) == std::string::npos) continue;
      found = true;
      EXPECT_EQ(f.severity, c.severity);
    }
    EXPECT_TRUE(found) << "wanted: " << c.expected << "\ngot:\n" << text;
    // Map bytes and file names in the cases above contain escape characters, which a terminal
    // would obey if the report passed them on.
    for (char ch : text) EXPECT_NE(ch, '\x1b') << "raw escape in the report";
  }
}

TEST(CheckTree, ASoundNamedByTwoListsIsToldOnce) {
  TempDir dir;
  writeTree(dir);
  writeSound(dir.file("Niveau/level0/s5.wav"), 0.01, 8000);
  dir.write("Niveau/level0/liste_son.en.txt",
            testing_support::readWholeFile(dir.file("Niveau/level0/liste_son.txt")));
  const check::TreeReport r = check::checkTree(dir.path());
  EXPECT_EQ(report(r),
            "Niveau 0 : attention : liste_son.txt ligne 6 : son 5, « s5.wav » à 8000 Hz : sous "
            "15000 Hz, la hauteur change trop peu d'une ligne à l'autre pour s'entendre\n");
  EXPECT_EQ(r.status, check::Playable);
}

// The 3 s timer of level 1 also holds in level 2, which has none of its own, and both warnings
// name level 1 as its source. Level 3 brings 30 s, enough for the 6 steps, and level 0 keeps its
// 60 s, so neither is reported.
TEST(CheckTree, TimerOverridesLastUntilReplaced) {
  TempDir dir;
  writeTree(dir);
  dir.write("Niveau/level2/carte.txt", CorridorMap);
  dir.write("Niveau/level3/carte.txt", CorridorMap);
  writeSound(dir.file("Niveau/level1/s0.wav"), 3);
  writeSound(dir.file("Niveau/level3/s0.wav"), 30);
  const check::TreeReport r = check::checkTree(dir.path());
  EXPECT_EQ(r.levelCount, 4);
  EXPECT_EQ(report(r),
            "Niveau 1 : attention : minuterie de 3 s (son du niveau 1), plus courte que les 6 "
            "pas du joueur le plus loin de l'arrivée\n"
            "Niveau 2 : attention : minuterie de 3 s (son du niveau 1), plus courte que les 6 "
            "pas du joueur le plus loin de l'arrivée\n");
  // The wording follows the number: "0 erreur" in the singular, "2 avertissements" in the plural.
  EXPECT_EQ(check::formatSummary(r),
            "Bilan : 4 niveaux, 0 erreur, 2 avertissements. Les niveaux sont jouables.");
}

// Readable UTF-8 passes unchanged, while control characters and malformed bytes become \xNN, byte
// by byte. The backslash is escaped as well, so a name that really contains "\x1B" cannot be
// mistaken for an escaped byte. One input is split into two literals because a "2" right after
// \x9b would be read as part of the hexadecimal number.
TEST(Printable, EscapesControlsAndBrokenUtf8Only) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"carte.txt", "carte.txt"},
      {"ligne é ü 日本", "ligne é ü 日本"},
      {"a\tb\nc\x7f", "a\\x09b\\x0Ac\\x7F"},
      {"\xc2\x9b"
       "2J",
       "\\xC2\\x9B2J"},  // C1 control introducer
      {"\xff\xc3", "\\xFF\\xC3"},
      {"\xc0\xaf", "\\xC0\\xAF"},  // overlong "/"
      {"back\\slash", "back\\x5Cslash"},
  };
  for (const auto& c : cases) EXPECT_EQ(check::printable(c.in), c.out) << c.in;
}

// Runs the real program through a shell. The statuses expected are 0 for a playable tree, 1 for
// one with errors, and 2 when the argument is no level tree or the command line is wrong.
TEST(DedaleCheck, PrintsFindingsAndSummaryWithItsExitStatus) {
  TempDir dir;
  writeTree(dir);
  std::string output;
  EXPECT_EQ(testing_support::runShellCommand(std::string(DEDALE_CHECK) + " " + dir.path(), output),
            0)
      << output;
  // The whole output is compared: with the folder given, no first line names the tree.
  EXPECT_EQ(output, "Bilan : 2 niveaux, 0 erreur, 0 avertissement. Les niveaux sont jouables.\n");

  // Player 1's start becomes a wall in level 1, one error that the next run must show in its
  // status, its finding and its summary.
  dir.write("Niveau/level1/carte.txt", replaced(CorridorMap, "1", "#"));
  // Without a folder the first line names the tree read.
  EXPECT_EQ(testing_support::runShellCommand("cd " + dir.path() + " && " + DEDALE_CHECK, output), 1)
      << output;
  // rfind from position 0 can only match at the very start, so this tests the first line.
  // canonical() resolves links on the way to the temporary folder, which the plain path may still
  // contain.
  EXPECT_EQ(
      output.rfind(
          "Niveaux vérifiés : « " + std::filesystem::canonical(dir.path()).string() + " »\n", 0),
      0u)
      << output;
  EXPECT_NE(output.find("Niveau 1 : erreur : carte.txt : refusée par le jeu"), std::string::npos);
  EXPECT_NE(output.find("Bilan : 2 niveaux, 1 erreur, 0 avertissement."), std::string::npos);

  // The Niveau folder given for its tree: the tree is named.
  for (const std::string& niveau : {dir.file("Niveau"), dir.file("Niveau/")}) {
    // With or without the closing slash, the hint must name the same parent folder, written
    // without a slash.
    EXPECT_EQ(testing_support::runShellCommand(std::string(DEDALE_CHECK) + " " + niveau, output), 2)
        << output;
    EXPECT_NE(output.find("ce n'est pas une arborescence de niveaux mais son dossier Niveau : "
                          "vérifiez « " +
                          dir.path() + " »\n"),
              std::string::npos)
        << output;
  }
  EXPECT_EQ(testing_support::runShellCommand(
                "cd " + dir.file("Niveau") + " && " + DEDALE_CHECK + " Niveau", output),
            2)
      << output;  // a folder named Niveau with no level folders in it
  // The hint would be wrong here, since the parent is not a level tree either: the refusal must
  // come without it.
  EXPECT_EQ(output.find("vérifiez"), std::string::npos) << output;
  // An unknown option and, below, one folder too many are both refused with status 2.
  EXPECT_EQ(testing_support::runShellCommand(std::string(DEDALE_CHECK) + " --bogus", output), 2)
      << output;
  EXPECT_EQ(testing_support::runShellCommand(std::string(DEDALE_CHECK) + " a b", output), 2)
      << output;
}

TEST(DedaleCheck, DefaultPackHasNoErrors) {
  const std::string pack = DEDALE_PACK;
  // The pack is a build product, so a build without it skips the test instead of failing.
  if (!std::filesystem::is_directory(pack + "/Niveau/level0")) GTEST_SKIP() << "no pack built";
  const check::TreeReport r = check::checkTree(pack);
  EXPECT_EQ(report(r), "");  // no warning either: every sound at a rate the cues can use
  EXPECT_EQ(r.status, check::Playable);
  EXPECT_GT(r.levelCount, 1);
}

}  // namespace
