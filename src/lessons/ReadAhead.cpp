#include "lessons/ReadAhead.h"

#include "files/ReadFile.h"

#include <stop_token>
#include <system_error>
#include <thread>
#include <utility>

namespace {

struct TAhead {
    std::filesystem::path path;
    // Set by the thread, read only after it was joined.
    std::unique_ptr<TLessons> lessons;
    std::optional<TFileStamp> stamp;
    // Last, so that it goes first: at the process's end the reading is stopped and joined
    // before the rest goes.
    std::jthread thread;
};

TAhead &Ahead()
{
    static TAhead ahead;
    return ahead;
}

void Read(const std::stop_token &stop, const std::filesystem::path &path, std::unique_ptr<TLessons> &out,
          std::optional<TFileStamp> &outStamp)
{
    try {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec))
            return;
        // A file changed just now could change again unseen: the window reads it itself.
        const std::optional<TFileStamp> stamp = TFileStamp::BeforeReading(path);
        if (!stamp)
            return;
        const TReadStopScope stoppable(stop);
        auto lessons = std::make_unique<TLessons>();
        // One thread: the window that wants the file comes up meanwhile, and on the second core
        // it comes up sooner; by the time it asks, the file is mostly read.
        lessons->LoadFromFile(path, TLessons::TThreads::One);
        if (stop.stop_requested())
            return;
        outStamp = stamp;
        out = std::move(lessons);
    } catch (...) {
        // Stopped, or the window reads the file itself and tells what went wrong.
    }
}

// Stops the reading, waits for it and lets go of what it read.
void Stop(TAhead &ahead)
{
    if (ahead.thread.joinable()) {
        ahead.thread.request_stop();
        ahead.thread.join();
    }
    ahead.lessons.reset();
    ahead.stamp.reset();
    ahead.path.clear();
}

} // namespace

void TReadAhead::Start(const std::filesystem::path &path)
{
    TAhead &ahead = Ahead();
    Stop(ahead);
    ahead.path = path;
    try {
        ahead.thread = std::jthread(Read, ahead.path, std::ref(ahead.lessons), std::ref(ahead.stamp));
    } catch (const std::system_error &) {
        // No thread to be had: the window reads the file when it needs it.
    }
}

void TReadAhead::Wait()
{
    TAhead &ahead = Ahead();
    if (ahead.thread.joinable())
        ahead.thread.join();
}

std::unique_ptr<TLessons> TReadAhead::Take(const std::filesystem::path &path,
                                           std::optional<TFileStamp> &stamp)
{
    TAhead &ahead = Ahead();
    if (ahead.path.empty())
        return nullptr;
    // Another file is opened: nobody will want this reading any more.
    if (ahead.path != path) {
        Stop(ahead);
        return nullptr;
    }
    Wait();
    std::unique_ptr<TLessons> lessons = std::move(ahead.lessons);
    const std::optional<TFileStamp> readStamp = std::exchange(ahead.stamp, std::nullopt);
    ahead.path.clear();
    if (!lessons || !readStamp || readStamp != TFileStamp::Of(path))
        return nullptr;
    stamp = readStamp;
    return lessons;
}

std::optional<TFileStamp> TReadAhead::Load(TLessons &lessons, const std::filesystem::path &path)
{
    std::optional<TFileStamp> stamp;
    if (std::unique_ptr<TLessons> ahead = Take(path, stamp)) {
        lessons = std::move(*ahead);
        return stamp;
    }
    stamp = TFileStamp::BeforeReading(path);
    lessons.LoadFromFile(path);
    return stamp;
}

std::unique_ptr<TLessons> TReadAhead::EndAtProgramEnd()
{
    TAhead &ahead = Ahead();
    if (ahead.thread.joinable()) {
        ahead.thread.request_stop();
        ahead.thread.join();
    }
    ahead.stamp.reset();
    ahead.path.clear();
    return std::move(ahead.lessons);
}
