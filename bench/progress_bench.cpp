// The learning progress: what recording one answer costs the quiz (median, 99th percentile,
// largest, against the store in memory), what counting the dialog's figures costs for a
// million chosen entries (against setting up a random quiz of them), and the database's size
// per entry answered.
// Usage: progress_bench [folder for the database, best on the disk a home lies on]

#include "lessons/Lessons.h"
#include "progress/LearningProgress.h"
#include "progress/SqliteStore.h"
#include "trainer/QuizEngine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Latency {
    double median, p99, largest;
};

Latency timeRecords(TProgressStore &store, const std::vector<TEntryKey> &keys, TSeconds when)
{
    std::vector<double> times;
    times.reserve(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const auto start = Clock::now();
        store.Record(keys[i], i % 3 != 0, when);
        times.push_back(ms(Clock::now() - start));
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times[times.size() * 99 / 100], times.back()};
}

std::uintmax_t sizeOf(const fs::path &p)
{
    std::error_code ec;
    const auto size = fs::file_size(p, ec);
    return ec ? 0 : size;
}

} // namespace

int main(int argc, char **argv)
{
    const fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path();
    const fs::path file = folder / ("progress-bench-" + std::to_string(::getpid()) + ".sqlite3");
    constexpr int kEntries = 1'000'000;
    const TSeconds now = TLearningProgress::SystemClock();

    // A million entries as a lesson file gives them, and their keys.
    std::string text = "Lektion\r\n";
    for (int i = 0; i < kEntries; ++i)
        text += "Wort" + std::to_string(i) + "^meaning " + std::to_string(i) + "^another^Bemerkung\r\n";
    TVocabulary lesson;
    lesson.SetText(text);
    text.clear();
    text.shrink_to_fit();
    std::vector<TEntryKey> keys = LessonKeys(lesson);

    {
        // Every entry answered once, one transaction each, as a quiz records them.
        TSqliteProgressStore store(file);
        const auto start = Clock::now();
        for (int i = 0; i < kEntries; ++i)
            store.Record(keys[static_cast<std::size_t>(i)], i % 4 != 0, now - (i % 20) * kSecondsPerDay);
        const double total = ms(Clock::now() - start);
        std::printf("recorded %d entries, one transaction each: %.0f ms (%.1f us each)\n", kEntries, total,
                    total * 1000 / kEntries);
    }
    {
        // Checkpointed and closed: what stays on disk.
        TSqliteProgressStore store(file);
    }
    fs::path wal = file;
    wal += "-wal";
    const std::uintmax_t bytes = sizeOf(file) + sizeOf(wal);
    std::printf("database: %ju bytes for %d entries answered: %.1f bytes per entry\n", bytes, kEntries,
                static_cast<double>(bytes) / kEntries);

    // Recording during a quiz, in a database of a million entries: 5,000 answers to entries
    // drawn at random (every third one new), each timed.
    std::mt19937_64 random(20270103);
    std::vector<TEntryKey> asked;
    for (int i = 0; i < 5000; ++i)
        asked.push_back(i % 3 == 0 ? static_cast<TEntryKey>(random())
                                   : keys[static_cast<std::size_t>(random() % kEntries)]);
    {
        TSqliteProgressStore store(file);
        store.Record(asked[0], true, now); // the first answer opens the file's pages
        const Latency sqlite = timeRecords(store, asked, now);
        TMemoryProgressStore memory;
        const Latency inMemory = timeRecords(memory, asked, now);
        std::printf("record one answer, SQLite:  median %.3f ms, 99th percentile %.3f ms, largest %.3f ms\n",
                    sqlite.median, sqlite.p99, sqlite.largest);
        std::printf("record one answer, memory:  median %.4f ms, 99th percentile %.4f ms, largest %.4f ms\n",
                    inMemory.median, inMemory.p99, inMemory.largest);
    }

    // The dialog's figures for the million chosen entries, three times; beside it a random
    // quiz's queue over them.
    TLearningProgress progress([file] { return std::make_unique<TSqliteProgressStore>(file); });
    for (int round = 0; round < 3; ++round) {
        const auto start = Clock::now();
        const std::vector<TEntryKey> lessonKeys = LessonKeys(lesson);
        const auto keyed = Clock::now();
        std::vector<int> due;
        const TProgressFigures figures = progress.Count(lessonKeys, &due);
        const auto counted = Clock::now();
        const auto queueStart = Clock::now();
        const std::vector<int> queue = RandomQueueOrder(kEntries);
        const double queueMs = ms(Clock::now() - queueStart);
        std::printf("figures of %d entries: %.0f ms (keys %.0f ms, lookup and count %.0f ms; %lld due, %lld "
                    "new); a random quiz's queue of them: %.0f ms\n",
                    kEntries, ms(counted - start), ms(keyed - start), ms(counted - keyed),
                    static_cast<long long>(figures.due), static_cast<long long>(figures.fresh), queueMs);
        if (queue.size() != static_cast<std::size_t>(kEntries))
            return 1;
    }
    if (progress.Told())
        return 1;
    for (const char *suffix : {"", "-wal", "-shm"}) {
        fs::path p = file;
        p += suffix;
        fs::remove(p);
    }
    return 0;
}
