#pragma once

// A scratch folder per test, and what tests of files ask of it.

#include "Bytes.h"

#include <gtest/gtest.h>

#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <stdlib.h>
#include <string>

class ScratchDir : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "merkwerk-lessons-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(dir, ec);
    }
    std::filesystem::path dir;
};

// The names in a folder.
inline std::set<std::string> FileNames(const std::filesystem::path &dir)
{
    std::set<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

// The message of the error E that `call` raises; another error or none is told as such.
template <class E> std::string MessageOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const E &e) {
        return e.what();
    } catch (const std::exception &e) {
        return std::string("other error: ") + e.what();
    }
    return "no error";
}
