// Google Benchmark cases for the lesson data on a generated file of 1,000 lessons and
// 1,000,000 entries (MERKWERK_BENCH_ENTRIES sets another count).

#include "Generator.h"

#include "lessons/Lessons.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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

BENCHMARK(LoadFromFile)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveToFile)->Unit(benchmark::kMillisecond);
BENCHMARK(SearchVokabel)->Unit(benchmark::kMillisecond);
BENCHMARK(SearchBedeutung)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
