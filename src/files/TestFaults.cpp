#include "files/TestFaults.h"

#include <atomic>
#include <limits>

namespace {

// One atomic per fault, as the reading threads look at them while a test may set them; the
// largest value of each stands for "none".
template <class T> class TFault {
public:
    std::optional<T> Get() const
    {
        const T value = FValue.load(std::memory_order_relaxed);
        return value == kNone ? std::nullopt : std::optional<T>(value);
    }
    void Set(std::optional<T> value) { FValue.store(value.value_or(kNone), std::memory_order_relaxed); }

private:
    static constexpr T kNone = std::numeric_limits<T>::max();
    std::atomic<T> FValue{kNone};
};

TFault<std::size_t> writeLimit;
TFault<int> tempFileError;
TFault<int> reserveError;
TFault<std::uint64_t> readFailsAt;

void Feign(const TFileFaults &faults)
{
    writeLimit.Set(faults.writeLimit);
    tempFileError.Set(faults.tempFileError);
    reserveError.Set(faults.reserveError);
    readFailsAt.Set(faults.readFailsAt);
}

} // namespace

TFileFaults FeignedFileFaults()
{
    return {writeLimit.Get(), tempFileError.Get(), reserveError.Get(), readFailsAt.Get()};
}

TFileFaultsForTest::TFileFaultsForTest(const TFileFaults &faults) : FBefore(FeignedFileFaults())
{
    Feign(faults);
}

TFileFaultsForTest::~TFileFaultsForTest()
{
    Feign(FBefore);
}
