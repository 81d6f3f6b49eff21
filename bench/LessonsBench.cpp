// Google Benchmark cases for the lesson data on a generated file of 1,000 lessons and
// 1,000,000 entries (MERKWERK_BENCH_ENTRIES sets another count), and readings of many sizes.

#include "Generator.h"

#include "lessons/EntryArena.h"
#include "lessons/Lessons.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The generated file, written once per process and removed at exit.
struct BenchFile {
    BenchFile()
    {
        const char *count = std::getenv("MERKWERK_BENCH_ENTRIES");
        // A value that does not start with a number reads as 0 and gives lessons without entries.
        const std::size_t entries = count ? std::strtoul(count, nullptr, 10) : 1000000;
        dir = fs::temp_directory_path() / ("merkwerk-bench-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        path = dir / "big.lek";
        // The stream is a temporary, closed at the end of this statement, so the whole file is
        // written before the load below reads it. Binary mode keeps the bytes as generated.
        std::ofstream(path, std::ios::binary) << GenerateLessonFile(1000, entries);
        loaded.LoadFromFile(path);
    }
    ~BenchFile()
    {
        // With an error code the removal reports failure without throwing, which a destructor must
        // not do.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
    fs::path path;
    TLessons loaded;
};

// The file is built at the first call. The benchmarks call this before their loops, so generating
// and loading it is not timed.
BenchFile &File()
{
    static BenchFile file;
    return file;
}

void LoadFromFile(benchmark::State &state)
{
    BenchFile &file = File();
    for (auto _ : state) {
        // A new set per pass, so the time includes freeing the loaded lessons as well as reading
        // them.
        TLessons set;
        set.LoadFromFile(file.path);
        benchmark::DoNotOptimize(set.GetItems().data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(file.path)));
}

void SaveToFile(benchmark::State &state)
{
    BenchFile &file = File();
    // Saving goes to a second file, so the input of the load benchmark stays as generated. After
    // the first pass the target already exists.
    const fs::path out = file.dir / "saved.lek";
    for (auto _ : state)
        file.loaded.SaveToFile(out);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(out)));
}

void SearchVokabel(benchmark::State &state)
{
    BenchFile &file = File();
    // "Baum" is one of the generator's stems, so a large file has entries to find.
    for (auto _ : state)
        benchmark::DoNotOptimize(file.loaded.SearchVokabel("Baum"));
}

void SearchBedeutung(benchmark::State &state)
{
    BenchFile &file = File();
    for (auto _ : state)
        benchmark::DoNotOptimize(file.loaded.SearchBedeutung(benchSearchText));
}

} // namespace

// A reading of about KiB kibibytes (the first argument) from memory and its release, with its
// entries placed in an arena (second argument 1) or each on its own (0): where the arena
// starts to pay, which TEntryStore::arenaFrom follows.
void ReadingBySize(benchmark::State &state)
{
    const auto entries = static_cast<std::size_t>(state.range(0)) * 1024 / 26; // ~26 bytes a line
    const std::string text = GenerateLessonFile(std::max<std::size_t>(1, entries / 1000), entries);
    const TArenaFromForTest arena(state.range(1) ? 0 : ~std::uint64_t{0});
    for (auto _ : state) {
        TLessons set;
        set.SetText(text);
        benchmark::DoNotOptimize(set.GetItems().data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    // What one reading keeps allocated while its lessons live (whole arena blocks included).
    const auto allocated = [] {
        const struct mallinfo2 info = ::mallinfo2();
        return static_cast<double>(info.uordblks + info.hblkhd);
    };
    const double before = allocated();
    TLessons kept;
    kept.SetText(text);
    state.counters["kept_KiB"] = (allocated() - before) / 1024;
}
BENCHMARK(ReadingBySize)->ArgsProduct({{1, 16, 64, 256, 1024, 4096}, {0, 1}})->Unit(benchmark::kMicrosecond);

BENCHMARK(LoadFromFile)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveToFile)->Unit(benchmark::kMillisecond);
BENCHMARK(SearchVokabel)->Unit(benchmark::kMillisecond);
BENCHMARK(SearchBedeutung)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
