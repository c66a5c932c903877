/*
 * Checks how the interface language is picked, from the locale variables or from an option's
 * value. Both functions are called with plain values, so no test touches the real environment.
 * French is the answer wherever English is not clearly asked for.
 */
#include "i18n/language.h"

#include <gtest/gtest.h>

namespace {

using i18n::Language;

// LANGUAGE is a list read in order: in "de:en_GB:fr", de is passed over and en_GB gives English.
// When it names neither language, as with "de", the result is French even if LANG is en_US.
TEST(Language, TheLocaleVariablesChooseItByOneRuleOnEveryRelease) {
  const Language en = Language::English, fr = Language::French;
  const struct {
    i18n::LocaleVariables variables;  // LANGUAGE, LC_ALL, LC_MESSAGES, LANG
    Language expected;
  } cases[] = {
      {{"", "", "", ""}, fr},
      {{"", "", "", "C"}, fr},
      {{"", "", "", "C.UTF-8"}, fr},
      {{"", "", "", "POSIX"}, fr},
      {{"", "", "", "fr_FR.UTF-8"}, fr},
      {{"", "", "", "de_DE.UTF-8"}, fr},
      {{"", "", "", "en_US.UTF-8"}, en},
      {{"", "", "", "en"}, en},
      {{"", "", "", "en@quot"}, en},
      {{"", "", "", "eo.UTF-8"}, fr},  // Esperanto, not English
      {{"", "", "", "english"}, fr},
      // LC_ALL over LC_MESSAGES over LANG.
      {{"", "fr_FR.UTF-8", "en_US.UTF-8", "en_US.UTF-8"}, fr},
      {{"", "", "en_GB.UTF-8", "fr_FR.UTF-8"}, en},
      {{"", "C", "", "en_US.UTF-8"}, fr},
      // LANGUAGE decides alone, but not in the plain C locale: C.UTF-8 is not plain.
      {{"en", "", "", "fr_FR.UTF-8"}, en},
      {{"de:en_GB:fr", "", "", "fr_FR.UTF-8"}, en},
      {{"fr:en", "", "", "en_US.UTF-8"}, fr},
      {{"de", "", "", "en_US.UTF-8"}, fr},
      {{"en", "", "", "C.UTF-8"}, en},
      {{"en_US:fr", "", "", "C.utf8"}, en},
      {{"fr", "", "en_US.UTF-8", "C.UTF-8"}, fr},
      {{"en", "", "C.UTF-8", "C"}, en},
      {{"en", "", "", "C"}, fr},
      {{"en", "", "", ""}, fr},
      {{"en", "POSIX", "", "fr_FR.UTF-8"}, fr},
      {{"en", "", "C", "en_US.UTF-8"}, fr},
  };
  for (const auto& c : cases) {
    const i18n::LocaleVariables& v = c.variables;
    EXPECT_EQ(i18n::chooseLanguage(v), c.expected)
        << "LANGUAGE=" << v.language << " LC_ALL=" << v.lcAll << " LC_MESSAGES=" << v.lcMessages
        << " LANG=" << v.lang;
  }
}

TEST(Language, TheOptionTakesFrAndEnOnly) {
  Language language = Language::French;
  EXPECT_TRUE(i18n::parseLanguageName("en", language));
  EXPECT_EQ(language, Language::English);
  EXPECT_TRUE(i18n::parseLanguageName("fr", language));
  EXPECT_EQ(language, Language::French);
  for (const char* bad : {"", "EN", "english", "en_US", "de", "fr "}) {
    // Set again for each bad name, to the value that is not French, so that a refusal which still
    // wrote a default would show.
    language = Language::English;
    EXPECT_FALSE(i18n::parseLanguageName(bad, language)) << bad;
    EXPECT_EQ(language, Language::English) << bad;
  }
}

}  // namespace
