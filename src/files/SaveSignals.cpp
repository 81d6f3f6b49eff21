/*
 * Swaps the handlers of the ending signals for one that only notes the first signal's number, then
 * puts the old handlers back and sends the noted signal to the process again.
 */
#include "files/SaveSignals.h"

#include <unistd.h>

namespace {

volatile std::sig_atomic_t heldSignal = 0;

extern "C" void HoldSignal(int signal)
{
    if (heldSignal == 0)
        heldSignal = signal;
}

} // namespace

TSaveSignals::TSaveSignals()
{
    struct sigaction hold {};
    hold.sa_handler = HoldSignal;
    hold.sa_flags = SA_RESTART;
    ::sigfillset(&hold.sa_mask);
    for (std::size_t i = 0; i < std::size(kHeld); ++i) {
        // The old action is read first: an ignored signal gets no new handler, and its FCaught
        // stays false so the destructor leaves it alone.
        FCaught[i] = ::sigaction(kHeld[i], nullptr, &FOld[i]) == 0 && FOld[i].sa_handler != SIG_IGN &&
                     ::sigaction(kHeld[i], &hold, nullptr) == 0;
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigemptyset(&ignore.sa_mask);
    FSizeLimitIgnored = ::sigaction(SIGXFSZ, &ignore, &FOldSizeLimit) == 0;
}

TSaveSignals::~TSaveSignals()
{
    if (FSizeLimitIgnored)
        ::sigaction(SIGXFSZ, &FOldSizeLimit, nullptr);
    // Must come before the kill below, or HoldSignal would take the signal again.
    for (std::size_t i = 0; i < std::size(kHeld); ++i) {
        if (FCaught[i])
            ::sigaction(kHeld[i], &FOld[i], nullptr);
    }
    const int signal = heldSignal;
    heldSignal = 0;
    if (signal != 0)
        ::kill(::getpid(), signal); // to whatever handles it now; by default, the end
}
