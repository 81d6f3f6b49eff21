// merkwerk-convert: parses its arguments, runs one conversion and reports on standard error.

#include "convert/Convert.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#ifndef MERKWERK_VERSION
// A build that defines no version still compiles; --version then prints "merkwerk-convert ?".
#define MERKWERK_VERSION "?"
#endif

namespace {

// The option names here are repeated as string comparisons in ParseArguments and TakeValue, and
// nothing ties the three together: a new or renamed option has to be changed in each of them.
const char *const helpText =
    "Aufruf: merkwerk-convert [OPTIONEN] EINGABE AUSGABE\n"
    "\n"
    "Wandelt Vokabeln zwischen Merkwerks Lektionsdateien und anderen Formaten um.\n"
    "Das Format folgt der Endung des Dateinamens:\n"
    "  .lek          Lektionsdatei von Merkwerk (Windows-1252)\n"
    "  .kvtml        KVTML 2.0, wie es KDEs Vokabeltrainer schreiben (gelesen auch 1.0)\n"
    "  .csv          durch Komma oder Semikolon getrennte Werte (wird erkannt)\n"
    "  .tsv, .txt    durch Tabulatoren getrennte Werte\n"
    "Spalten in CSV und TSV: Vokabel, Bedeutungen, Bemerkung, Lektion (die vierte darf\n"
    "fehlen). In CSV steht jede Bedeutung auf einer eigenen Zeile der Zelle, in TSV trennt\n"
    "sie „; “.\n"
    "\n"
    "„-“ als EINGABE oder AUSGABE liest die Standardeingabe oder schreibt die\n"
    "Standardausgabe; das Format nennen dann --from oder --to.\n"
    "\n"
    "Optionen:\n"
    "  --from FORMAT       Format der Eingabe: lek, kvtml, csv, tsv oder txt\n"
    "  --to FORMAT         Format der Ausgabe\n"
    "  --split TRENNER     Bedeutungen beim Lesen auch an TRENNER teilen (etwa \";\")\n"
    "  --languages A,B     KVTML: die Sprachen mit den Kennungen A (Vokabel) und B\n"
    "                      (Bedeutungen) übernehmen; sonst die ersten beiden\n"
    "  --header            CSV/TSV: die erste Zeile ist eine Kopfzeile (sonst erkannt,\n"
    "                      wenn sie Spalten benennt: Vokabel, Wort, Deutsch, Front, ...)\n"
    "  --no-header         CSV/TSV: die erste Zeile ist ein Eintrag\n"
    "  --meanings FORM     KVTML: wie mehrere Bedeutungen stehen: semicolon (Vorgabe,\n"
    "                      „house; home“, für KWordQuiz und Parley), lines (eine je\n"
    "                      Zeile, von Merkwerk zu Merkwerk) oder synonyms (ein Eintrag je\n"
    "                      Bedeutung, als Synonyme verknüpft, für Parley)\n"
    "  --locale SPRACHE    KVTML: Sprachcode der Bedeutungen (Vorgabe „und“)\n"
    "  --replace           Zeichen, die eine Lektionsdatei nicht halten kann, als „?“\n"
    "                      schreiben, statt abzubrechen\n"
    "  --force             eine vorhandene AUSGABE ersetzen\n"
    "  --help              diese Hilfe zeigen\n"
    "  --version           die Version zeigen\n"
    "\n"
    "Bei einem Fehler wird nichts geschrieben, eine vorhandene Ausgabedatei bleibt, wie sie\n"
    "war, und der Rückgabewert ist 1 (2 bei falschem Aufruf).\n";

// Messages go to standard error because with "-" as output the converted data itself goes to
// standard output. The text is passed as an argument to "%s", so a percent sign in a file name is
// printed as it stands.
void Say(const std::string &line)
{
    std::fprintf(stderr, "merkwerk-convert: %s\n", line.c_str());
}

// Returns the exit status 2 so that a caller can report and leave in one statement: "return
// Usage(...)" works in Run as well as in the parsers, where the 2 becomes a filled optional.
int Usage(const std::string &message)
{
    Say(message);
    std::fputs("Aufruf: merkwerk-convert [OPTIONEN] EINGABE AUSGABE (mehr mit --help)\n", stderr);
    return 2;
}

// An option's value into `options`; an exit status when it is wrong.
std::optional<int> TakeValue(const std::string &arg, const std::string &value, TConvertOptions &options)
{
    // Both directions share one lookup and one error message; only the target field differs. A
    // repeated option simply overwrites the earlier value.
    if (arg == "--from" || arg == "--to") {
        const auto format = FormatNamed(value);
        if (!format)
            return Usage("unbekanntes Format „" + value + "“ (lek, kvtml, csv, tsv, txt).");
        (arg == "--from" ? options.from : options.to) = format;
    } else if (arg == "--meanings") {
        if (value == "semicolon")
            options.kvtml.meanings = TMeaningsForm::Semicolon;
        else if (value == "lines")
            options.kvtml.meanings = TMeaningsForm::Lines;
        else if (value == "synonyms")
            options.kvtml.meanings = TMeaningsForm::Synonyms;
        else
            return Usage("unbekannte Form „" + value + "“ für --meanings (semicolon, lines, synonyms).");
    } else if (arg == "--locale") {
        // Refuses an empty code as well as blanks, quotes and the characters that have a meaning
        // in XML markup, so what reaches the options can stand in an attribute without escaping.
        if (value.empty() || value.find_first_of("<>&\"' ") != std::string::npos)
            return Usage("--locale braucht einen Sprachcode, etwa en oder fr.");
        options.kvtml.locale = value;
    } else if (arg == "--split") {
        if (value.empty())
            return Usage("--split braucht einen Trenner.");
        options.split = value;
    } else {
        // Takes whatever name the branches above did not, and is meant for --languages only. That
        // holds because ParseArguments lets just six names through; a seventh added there needs
        // its own branch here.
        const std::size_t comma = value.find(',');
        // Exactly one comma with text on both sides: "0,2" gives "0" and "2", while "02", ",2",
        // "0," and "0,1,2" are refused.
        if (comma == std::string::npos || comma == 0 || comma + 1 == value.size() ||
            value.find(',', comma + 1) != std::string::npos)
            return Usage("--languages braucht zwei Kennungen, etwa 0,2.");
        options.languages = {value.substr(0, comma), value.substr(comma + 1)};
    }
    return std::nullopt;
}

// Reads the arguments into `options`; an exit status when there is nothing to convert
// (help, version, wrong use).
std::optional<int> ParseArguments(int argc, char **argv, TConvertOptions &options)
{
    std::vector<std::string> positional;
    bool optionsEnd = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // A lone "-" stands for standard input or output and so counts as a file name. After "--"
        // a name such as "-x.csv" is taken as a file too.
        if (optionsEnd || arg == "-" || !arg.starts_with("-")) {
            positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnd = true;
            continue;
        }
        // Ends the parsing at once with status 0: mistakes in earlier arguments have already been
        // reported by then, later arguments are not looked at.
        if (arg == "--help" || arg == "-h") {
            std::fputs(helpText, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("merkwerk-convert %s\n", MERKWERK_VERSION);
            return 0;
        }
        // These flags are compared before "=" is split off, so "--force=1" does not match here and
        // is refused further down as an unknown option. --header and --no-header set the same
        // field, and the last one given counts.
        if (arg == "--replace" || arg == "--force" || arg == "--header" || arg == "--no-header") {
            if (arg == "--replace")
                options.replace = true;
            else if (arg == "--force")
                options.force = true;
            else
                options.header = arg == "--header";
            continue;
        }
        std::string value;
        bool hasValue = false;
        // Splits at the first "=" only, so "--split==" gives the separator "=". hasValue keeps an
        // empty value, as in "--split=", apart from a missing one; otherwise the next argument
        // would be swallowed.
        if (const std::size_t eq = arg.find('='); eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg.resize(eq);
            hasValue = true;
        }
        if (arg != "--from" && arg != "--to" && arg != "--split" && arg != "--languages" &&
            arg != "--meanings" && arg != "--locale")
            return Usage("unbekannte Option " + arg + ".");
        if (!hasValue) {
            if (i + 1 >= argc)
                return Usage(arg + " braucht einen Wert.");
            // The following argument is taken whatever it looks like, so "--split -" splits at
            // "-". Advancing i keeps the loop from reading the value again as a file name.
            value = argv[++i];
        }
        if (const std::optional<int> wrong = TakeValue(arg, value, options))
            return wrong;
    }
    // Counted only after the loop, because options may also stand between or behind the two file
    // names.
    if (positional.size() != 2)
        return Usage(positional.size() < 2 ? "EINGABE und AUSGABE fehlen." : "zu viele Argumente.");
    options.input = positional[0];
    options.output = positional[1];
    return std::nullopt;
}

// Turns each outcome of Convert into an exit status: 0 when written, 2 for wrong use, 1 for the
// other errors caught here.
int Run(const TConvertOptions &options)
{
    try {
        const TConvertResult result = Convert(options);
        for (const std::string &note : result.notes)
            Say(note);
        Say((options.output == "-" ? std::string("Standardausgabe") : options.output) +
            " geschrieben: Lektionen " + std::to_string(result.lessons) + ", Einträge " +
            std::to_string(result.entries) + ".");
        return 0;
    } catch (const EUsageError &e) {
        return Usage(e.what());
    } catch (const EConvertError &e) {
        Say(e.what());
        return 1;
    } catch (const std::bad_alloc &) {
        // std::bad_alloc is itself a std::exception, so its handler has to stand before the
        // general one or this message would never appear.
        Say("zu wenig Arbeitsspeicher für diese Eingabe; nichts geschrieben.");
        return 1;
    } catch (const std::exception &e) {
        Say(std::string("unerwarteter Fehler: ") + e.what());
        return 1;
    }
}

} // namespace

int main(int argc, char **argv)
{
    TConvertOptions options;
    // The test asks whether there is a status, not whether it is nonzero: --help gives a filled
    // optional holding 0 and ends the program here too.
    if (const std::optional<int> status = ParseArguments(argc, argv, options))
        return *status;
    return Run(options);
}
