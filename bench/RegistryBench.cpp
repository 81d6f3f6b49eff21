// Loading the registry store: a small store and one ten times larger, with sibling keys in the
// store's own order and in reverse (as a hand-made or hostile store may have them), and a
// store nested as deep as the registry allows. Near-linear loading shows as a tenfold time
// for tenfold keys.

#include "platform/Registry.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <stdlib.h>

namespace fs = std::filesystem;

namespace {

fs::path Folder()
{
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "merkwerk-registry-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        ::setenv("XDG_DATA_HOME", pattern.c_str(), 1);
        fs::create_directories(fs::path(pattern) / "merkwerk");
        return fs::path(pattern);
    }();
    return folder;
}

void WriteStore(const std::string &text)
{
    Folder();
    std::ofstream(RegistryStoreFileName(), std::ios::binary | std::ios::trunc) << text;
}

std::string SiblingStore(long keys, bool reversed)
{
    std::string text = "REGEDIT4\r\n\r\n";
    for (long i = 0; i < keys; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "key%07ld", reversed ? keys - 1 - i : i);
        text += std::string("[HKEY_CLASSES_ROOT\\") + name + "]\r\n@=\"value\"\r\n\r\n";
    }
    return text;
}

void Load(benchmark::State &state, const std::string &store)
{
    WriteStore(store);
    for (auto _ : state) {
        TRegistry reg;
        benchmark::DoNotOptimize(reg.QueryInfoKey(HKEY_CLASSES_ROOT));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_LoadSiblings(benchmark::State &state)
{
    Load(state, SiblingStore(state.range(0), false));
}

void BM_LoadSiblingsReversed(benchmark::State &state)
{
    Load(state, SiblingStore(state.range(0), true));
}

// One key at the given depth (at most 512 levels are kept), and as many levels again below
// it, which the load refuses.
void BM_LoadNested(benchmark::State &state)
{
    std::string path = "HKEY_CLASSES_ROOT";
    for (long i = 0; i < state.range(0); ++i)
        path += "\\k";
    Load(state, "REGEDIT4\r\n\r\n[" + path + "]\r\n@=\"tief\"\r\n\r\n");
}

} // namespace

BENCHMARK(BM_LoadSiblings)->Arg(4000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSiblingsReversed)->Arg(4000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadNested)->Arg(512)->Arg(30000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
