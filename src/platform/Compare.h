#pragma once

// Comparisons of Windows-1252 text.

#include <string>

// Equal without regard to letter case, by the collation of the user's locale (secondary
// strength: accents count, case does not; "Straße" equals "STRASSE"). Nothing is trimmed.
bool AnsiSameText(const std::string &a, const std::string &b);

// Chooses the locale AnsiSameText collates by (an ICU locale name, "" for the root
// collation). The program never calls it; the user's locale is taken by default.
void SetCollationLocale(const char *localeName);
