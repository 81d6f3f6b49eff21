/*
 * The constructor keeps the variable's current value and the destructor writes it back, so objects
 * nested for one name must end in reverse order.
 */
#pragma once

// Sets or unsets an environment variable for the life of the object.

#include <cstdlib>
#include <optional>
#include <string>

class ScopedEnv {
public:
    ScopedEnv(const char *name, const std::optional<std::string> &value) : FName(name)
    {
        // Copied before the change below, since setenv or unsetenv may invalidate the pointer from
        // getenv.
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
