#pragma once

// A fresh folder below the system's temporary folder, removed again with everything in it.

#include "Bytes.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
        // Read-only leftovers must not keep the folder alive.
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

// Other bytes of the same length written over the file's own, in place, and its time of last
// change put back: the file's stamp stays as it was, only its text differs.
inline void rewriteKeepingStamp(const std::filesystem::path &p, const std::string &bytes)
{
    struct stat before {};
    ASSERT_EQ(::stat(p.c_str(), &before), 0);
    ASSERT_EQ(static_cast<off_t>(bytes.size()), before.st_size);
    const int fd = ::open(p.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    const bool written = ::pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
    const timespec times[2] = {before.st_atim, before.st_mtim};
    const bool stamped = ::futimens(fd, times) == 0;
    ::close(fd);
    ASSERT_TRUE(written && stamped);
}

// Sets or unsets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const std::optional<std::string> &value) : FName(name)
    {
        if (const char *old = std::getenv(name))
            FOld = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (FOld)
            ::setenv(FName.c_str(), FOld->c_str(), 1);
        else
            ::unsetenv(FName.c_str());
    }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    std::string FName;
    std::optional<std::string> FOld;
};

// Root may write anything, so checks of refused writes run as an unprivileged user then; the
// check reports what went wrong, or "" when all is well.
inline void RunUnprivileged(const std::function<std::string()> &check)
{
    if (::geteuid() != 0) {
        EXPECT_EQ(check(), "");
        return;
    }
    EXPECT_EXIT(
        {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(2);
            const std::string problem = check();
            std::cerr << problem;
            ::_exit(problem.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
