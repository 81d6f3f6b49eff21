#pragma once

// What signals do to a save, for its span. The signals that end a program (SIGTERM, SIGINT,
// SIGHUP, SIGQUIT) are held back and delivered after it, so that a save either completes or
// has not begun, and leaves no temporary file. Caught rather than blocked: another thread that
// does not block them would take them and end the program mid-save. A signal that is ignored
// stays ignored. The file-size limit's signal (SIGXFSZ) is ignored, so that a write past the
// limit fails (EFBIG) like any other instead of ending the program mid-save; it is not
// delivered afterwards, as the save reports the failure itself.

#include <csignal>
#include <cstddef>
#include <iterator>

class TSaveSignals {
public:
    TSaveSignals();
    ~TSaveSignals();
    TSaveSignals(const TSaveSignals &) = delete;
    TSaveSignals &operator=(const TSaveSignals &) = delete;

private:
    static constexpr int kHeld[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};
    struct sigaction FOld[std::size(kHeld)] = {};
    bool FCaught[std::size(kHeld)] = {};
    struct sigaction FOldSizeLimit = {};
    bool FSizeLimitIgnored = false;
};
