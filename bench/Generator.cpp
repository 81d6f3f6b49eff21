/*
 * Builds the text of a lesson file in memory from three word tables and a small seeded random
 * generator. Lessons follow one another, each a heading line and its entries, with a blank line
 * between neighbours. One generator serves the whole call, so the bytes depend on the order of the
 * draws: adding, dropping or moving a draw changes what follows it, and timings on old and new
 * files no longer compare.
 */
#include "Generator.h"

#include <cstdint>
#include <iterator>

namespace {

// Windows-1252: \xE4 ä, \xF6 ö, \xFC ü, \xC4 Ä, \xD6 Ö, \xDC Ü, \xDF ß.
const char *const germanStems[] = {
    "Haus",
    "Baum",
    "T\xFCr",
    "Stra\xDF"
    "e",
    "Apfel",
    "B\xE4r",
    "K\xF6nig",
    "M\xFChle",
    "Schl\xFCssel",
    "Wasser",
    "Feuer",
    "Stein",
    "Vogel",
    "Fl\xFCgel",
    "Garten",
    "Br\xFC"
    "cke",
    "\xC4rger",
    "\xD6l",
    "\xDC"
    "bung",
    "Fu\xDF",
    "Gr\xF6\xDF"
    "e",
    "Hand",
    "Kopf",
    "Stadt",
    "Land",
    "Zug",
    "Wald",
    "Berg",
    "Fluss",
    "See",
    "Licht",
    "Nacht",
    "Tag",
    "Buch",
    "Tisch",
    "Stuhl",
    "Fenster",
    "Wand",
    "Dach",
    "K\xFC"
    "che",
    "Sch\xFCler",
    "Lehrer",
    "Arbeit",
    "Zeit",
    "Jahr",
    "Woche",
    "Stunde",
    "Minute",
    "Wetter",
    "Regen",
    "Schnee",
    "Wind",
    "Sonne",
    "Mond",
    "Stern",
    "Himmel",
    "gr\xFCn",
    "sch\xF6n",
    "m\xFC"
    "de",
    "gro\xDF",
    "s\xFC\xDF",
    "h\xE4ufig",
    "laufen",
    "gehen",
};
const char *const englishWords[] = {
    "house",   "tree",      "door",     "street",   "apple",  "bear",     "king",   "mill",
    "key",     "water",     "fire",     "stone",    "bird",   "wing",     "garden", "bridge",
    "anger",   "oil",       "exercise", "foot",     "size",   "hand",     "head",   "town",
    "country", "train",     "forest",   "mountain", "river",  "lake",     "light",  "night",
    "day",     "book",      "table",    "chair",    "window", "wall",     "roof",   "kitchen",
    "pupil",   "teacher",   "work",     "time",     "year",   "week",     "hour",   "minute",
    "weather", "rain",      "snow",     "wind",     "sun",    "moon",     "star",   "sky",
    "green",   "beautiful", "tired",    "big",      "sweet",  "frequent", "to run", "to go",
};
// \xDF can run straight into "ig" because i is no hex digit. The stems above split their literals
// where a hex digit such as e, b or c follows, or the escape would swallow it.
const char *const remarks[] = {
    "pl. -e", "umgangssprachlich", "f.", "m.", "n.", "unregelm\xE4\xDFig", "veraltet", "siehe oben",
};

// A 64-bit xorshift generator. Its state must not be zero, or it would stay zero; the seed changes
// the low 32 bits at most, so the constant's high half keeps it nonzero.
class Rng {
public:
    explicit Rng(unsigned seed) : FState(0x9E3779B97F4A7C15ull ^ seed) {}
    std::uint32_t Next()
    {
        FState ^= FState << 13;
        FState ^= FState >> 7;
        FState ^= FState << 17;
        return static_cast<std::uint32_t>(FState >> 16);
    }
    std::size_t Below(std::size_t n) { return Next() % n; }

private:
    std::uint64_t FState;
};

template <class Array> const char *Pick(Rng &rng, const Array &array)
{
    return array[rng.Below(std::size(array))];
}

} // namespace

std::string GenerateLessonFile(std::size_t lessons, std::size_t entries, unsigned seed)
{
    Rng rng(seed);
    std::string out;
    out.reserve(entries * 48);
    // With no lessons the loop is skipped, so the divisions by their number below are not reached
    // and the result is empty.
    for (std::size_t l = 0; l < lessons; ++l) {
        if (l > 0)
            out += "\r\n";
        out += "Lektion ";
        out += std::to_string(l + 1);
        out += " - ";
        out += Pick(rng, germanStems);
        out += "\r\n";
        // Spread the entries evenly; the first lessons take the remainder.
        const std::size_t count = entries / lessons + (l < entries % lessons ? 1 : 0);
        // For example, 10 entries in 4 lessons give 3, 3, 2 and 2.
        for (std::size_t e = 0; e < count; ++e) {
            out += Pick(rng, germanStems);
            if (rng.Below(4) == 0) { // a compound
                std::string second = Pick(rng, germanStems);
                // Setting bit 0x20 makes the first letter small in Windows-1252, umlauts included:
                // H (0x48) becomes h (0x68), \xC4 becomes \xE4. Small letters already have the
                // bit.
                second[0] = static_cast<char>(second[0] | 0x20);
                out += second;
            }
            // A caret ends the word and each meaning, so the remark is what stands after the last
            // one, and is empty in about nine of ten entries.
            out += '^';
            const std::size_t meanings = 1 + rng.Below(4);
            for (std::size_t m = 0; m < meanings; ++m) {
                if (rng.Below(5) == 0) {
                    out += "the ";
                }
                out += Pick(rng, englishWords);
                out += '^';
            }
            if (rng.Below(10) == 0)
                out += Pick(rng, remarks);
            out += "\r\n";
        }
    }
    return out;
}
