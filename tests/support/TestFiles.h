#pragma once

// What tests of files ask of their scratch folder: the bytes on disk, the names in a folder,
// a rewrite that keeps a file's stamp, the message of an error, a check run unprivileged.

#include "Bytes.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>
#include <set>
#include <string>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The file's time of last change put an hour back, as for a file saved long before it is read:
// its stamp then tells a later change apart (a change just before a reading could keep it).
inline void ageFile(const std::filesystem::path &p)
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    now.tv_sec -= 3600;
    const timespec times[2] = {now, now};
    ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
}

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
