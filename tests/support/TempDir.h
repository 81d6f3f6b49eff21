#pragma once

// The one scratch folder of the tests: a fresh folder below the system's temporary folder,
// removed again with everything in it. ScratchDir gives a test fixture one as `dir`.

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

class TempDir {
public:
    TempDir()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "merkwerk-test-XXXXXX").string();
        if (!::mkdtemp(tmpl.data()))
            throw std::runtime_error("mkdtemp failed");
        FPath = tmpl;
    }
    ~TempDir()
    {
        std::error_code ec;
        // Read-only leftovers (the folder itself included) must not keep the folder alive.
        std::filesystem::permissions(FPath, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        for (const auto &e : std::filesystem::recursive_directory_iterator(FPath, ec))
            std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(FPath, ec);
    }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::filesystem::path &path() const { return FPath; }

private:
    std::filesystem::path FPath;
};

// A test fixture with a scratch folder of its own.
class ScratchDir : public ::testing::Test {
protected:
    TempDir scratch;
    const std::filesystem::path dir = scratch.path();
};
