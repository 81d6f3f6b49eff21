// The lexicon search through a lesson set.

#include "lessons/Lessons.h"

#include "lessons/SearchText.h"

namespace {

const char *const nothingFound = "Nichts gefunden!";

// "L: W - M1 | M2", or "L: W" for an entry without meanings.
std::string ResultLine(const std::string &lessonName, const TVocabel &entry)
{
    std::string line;
    line.reserve(lessonName.size() + 2 + entry.LineSize() + 16);
    line.append(lessonName).append(": ").append(entry.VokabelView());
    entry.AppendBedeutungen(line, " - ", " | ");
    return line;
}

// Flattened: the look at each entry is inlined into the walk, with the text's bytes kept at hand.
template <class Matches>
[[gnu::flatten]] std::vector<std::string> Search(const TLessons &set, const std::string &text,
                                                 Matches matches)
{
    const TSearchText searched(text);
    std::vector<std::string> result;
    for (const auto &lesson : set.GetItems()) {
        const std::string name = lesson->GetName();
        for (const auto &entry : lesson->GetItems()) {
            if (matches(searched, *entry))
                result.push_back(ResultLine(name, *entry));
        }
    }
    if (result.empty())
        result.emplace_back(nothingFound);
    return result;
}

} // namespace

std::vector<std::string> TLessons::SearchVokabel(const std::string &text) const
{
    return Search(*this, text, [](const TSearchText &searched, const TVocabel &entry) {
        return searched.FoundIn(entry.VokabelView());
    });
}

std::vector<std::string> TLessons::SearchBedeutung(const std::string &text) const
{
    return Search(*this, text, [](const TSearchText &searched, const TVocabel &entry) {
        return entry.BedeutungContains(searched);
    });
}
