#pragma once

// Runs a check in a child process as another user: uid, primary group and further groups
// are made up by the test, not looked up. Only root may become another user; elsewhere the
// caller skips (CanBecomeOtherUsers).

#include <functional>
#include <string>
#include <vector>

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

inline bool CanBecomeOtherUsers()
{
    return ::geteuid() == 0;
}

// What the check reported ("" when all is well), or why it could not run.
inline std::string AsUser(uid_t uid, gid_t gid, const std::vector<gid_t> &groups,
                          const std::function<std::string()> &check)
{
    int pipe[2];
    if (::pipe(pipe) != 0)
        return "no pipe";
    const pid_t pid = ::fork();
    if (pid < 0)
        return "no fork";
    if (pid == 0) {
        ::close(pipe[0]);
        std::string problem;
        if (::setgroups(groups.size(), groups.data()) != 0 || ::setresgid(gid, gid, gid) != 0 ||
            ::setresuid(uid, uid, uid) != 0)
            problem = "cannot become user " + std::to_string(uid);
        else
            problem = check();
        for (std::size_t done = 0; done < problem.size();) {
            const ssize_t n = ::write(pipe[1], problem.data() + done, problem.size() - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(pipe[1]);
    std::string problem;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
        problem.append(buffer, static_cast<std::size_t>(n));
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        problem += " (the child ended abnormally)";
    return problem;
}
