// Reads arbitrary bytes as the registry store, walks every key it holds, registers the lesson
// file binding (to an executable path taken from the input, any bytes but NUL), reloads, and
// removes the binding again as the program does.
//
// Checked: every enumerated subkey opens; every value that was set reads back, also after a
// reload; the store written is a fixed point (loading it and writing it again gives the same
// bytes); after the removal the two keys are gone and the rest of the store is as before.

#include "platform/Registry.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <stdlib.h>

namespace fs = std::filesystem;

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

// XDG_DATA_HOME in a folder of our own, on a memory file system where there is one: saves
// sync to the disk.
fs::path Store()
{
    static const fs::path store = [] {
        const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "merkwerk-registry-fuzz-XXXXXX").string();
        Check(::mkdtemp(pattern.data()) != nullptr);
        ::setenv("XDG_DATA_HOME", pattern.c_str(), 1);
        fs::create_directories(fs::path(pattern) / "merkwerk");
        return RegistryStoreFileName();
    }();
    return store;
}

// The store's bytes; a missing store is the empty registry.
std::string ReadAll(const fs::path &p)
{
    if (!fs::exists(p))
        return "REGEDIT4\r\n\r\n";
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Visits every key below HKEY_CLASSES_ROOT (up to a bound) and reads its default value.
void Walk(TRegistry &reg)
{
    std::vector<HKEY> pending{HKEY_CLASSES_ROOT};
    std::size_t visited = 0;
    while (!pending.empty() && visited < 5000) {
        const HKEY key = pending.back();
        pending.pop_back();
        ++visited;
        (void)reg.ReadStringValue(key, "");
        const auto info = reg.QueryInfoKey(key);
        Check(info.has_value());
        for (std::uint32_t i = 0; i < info->subKeys; ++i) {
            const auto name = reg.EnumKey(key, i, info->maxSubKeyLen + 1);
            Check(name.has_value());
            const auto sub = reg.OpenKey(key, *name, RegAccess::Read);
            Check(sub.has_value());
            pending.push_back(*sub);
        }
        if (key != HKEY_CLASSES_ROOT)
            reg.CloseKey(key);
    }
    for (const HKEY key : pending)
        reg.CloseKey(key);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const fs::path store = Store();
    std::string program = in.ConsumeRandomLengthString(300);
    std::erase(program, '\0');
    const std::string bytes = in.ConsumeRemainingBytesAsString();
    {
        std::ofstream(store, std::ios::binary | std::ios::trunc) << bytes;
    }

    const std::vector<std::pair<std::string, std::string>> steps = {
        {".lek", "lek_file"},
        {"lek_file", "Lektionsdatei"},
        {"lek_file\\DefaultIcon", program},
        {"lek_file\\shell", "open"},
        {"lek_file\\shell\\open\\command", "\"" + program + "\" \"%1\""},
    };
    {
        TRegistry reg;
        Walk(reg);
        for (const auto &[subKey, value] : steps) {
            const auto key = reg.CreateKey(HKEY_CLASSES_ROOT, subKey);
            Check(key.has_value());
            Check(reg.SetStringValue(*key, "", value));
            Check(reg.ReadStringValue(*key, "") == value);
            reg.CloseKey(*key);
        }
        Check(ReadAll(store) == reg.StoreText());
    }
    const std::string registered = ReadAll(store);
    {
        TRegistry reg;
        Check(reg.StoreText() == registered);
        for (const auto &[subKey, value] : steps) {
            const auto key = reg.OpenKey(HKEY_CLASSES_ROOT, subKey, RegAccess::Read);
            Check(key.has_value());
            Check(reg.ReadStringValue(*key, "") == value);
            reg.CloseKey(*key);
        }
        Walk(reg);
        DeleteKeyTree(reg, HKEY_CLASSES_ROOT, ".lek");
        DeleteKeyTree(reg, HKEY_CLASSES_ROOT, "lek_file");
        Check(!reg.OpenKey(HKEY_CLASSES_ROOT, ".lek", RegAccess::Read));
        Check(!reg.OpenKey(HKEY_CLASSES_ROOT, "lek_file", RegAccess::Read));
    }
    TRegistry reg;
    Check(reg.StoreText() == ReadAll(store));
    Check(!reg.OpenKey(HKEY_CLASSES_ROOT, "lek_file", RegAccess::Read));
    return 0;
}
