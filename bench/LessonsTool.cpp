// Whole-process measurements for bench/compare.sh:
//   lessons_tool generate OUT [LESSONS ENTRIES]   write a generated lesson file
//   lessons_tool load FILE                        load it (the process is what is timed, and it
//                                                 ends as the program does, without freeing it)
//   lessons_tool save FILE OUT [RUNS]             time SaveToFile over OUT, best of RUNS, in seconds
//   lessons_tool search FILE TEXT [RUNS]          time SearchBedeutung, best of RUNS, in seconds

#include "Generator.h"

#include "lessons/Lessons.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

std::size_t CountEntries(const TLessons &set)
{
    std::size_t n = 0;
    for (const auto &lesson : set.GetItems())
        n += lesson->GetItems().size();
    return n;
}

int Usage()
{
    std::fputs("usage: lessons_tool generate OUT [LESSONS ENTRIES] | load FILE | save FILE OUT [RUNS] | "
               "search FILE TEXT [RUNS]\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return Usage();
    const std::string mode = argv[1];
    try {
        if (mode == "generate") {
            const std::size_t lessons = argc > 4 ? std::strtoul(argv[3], nullptr, 10) : 1000;
            const std::size_t entries = argc > 4 ? std::strtoul(argv[4], nullptr, 10) : 1000000;
            const std::string bytes = GenerateLessonFile(lessons, entries);
            std::ofstream(argv[2], std::ios::binary) << bytes;
            return 0;
        }
        // Left to the process at its end, as the program leaves its lesson data.
        TLessons &set = *new TLessons;
        set.LoadFromFile(argv[2]);
        if (mode == "load") {
            std::printf("%zu lessons, %zu entries\n", set.GetItems().size(), CountEntries(set));
            return 0;
        }
        if (argc < 4)
            return Usage();
        const int runs = argc > 4 ? std::atoi(argv[4]) : 5;
        double best = 1e9;
        std::size_t hits = 0;
        for (int run = 0; run < runs; ++run) {
            if (mode == "save") {
                // Replaces the file the run before left, as saving an open file does.
                const auto start = Clock::now();
                set.SaveToFile(argv[3]);
                best = std::min(best, Seconds(start));
            } else if (mode == "search") {
                const auto start = Clock::now();
                hits = set.SearchBedeutung(argv[3]).size();
                best = std::min(best, Seconds(start));
            } else {
                return Usage();
            }
        }
        std::printf("%.6f %zu\n", best, hits);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
