#include "lessons/ReadAhead.h"

#include <system_error>
#include <thread>
#include <utility>

namespace {

struct TAhead {
    std::thread thread;
    std::filesystem::path path;
    // Set by the thread, read only after it was joined.
    std::unique_ptr<TLessons> lessons;
    std::optional<TFileStamp> stamp;
};

TAhead &Ahead()
{
    static TAhead ahead;
    return ahead;
}

} // namespace

void TReadAhead::Start(const std::filesystem::path &path)
{
    Wait();
    TAhead &ahead = Ahead();
    ahead.lessons.reset();
    ahead.stamp.reset();
    ahead.path = path;
    try {
        ahead.thread = std::thread([&ahead] {
            try {
                std::error_code ec;
                if (!std::filesystem::is_regular_file(ahead.path, ec))
                    return;
                const std::optional<TFileStamp> stamp = TFileStamp::Of(ahead.path);
                auto lessons = std::make_unique<TLessons>();
                // One thread: the window that wants the file comes up meanwhile, and on the
                // second core it comes up sooner; by the time it asks, the file is mostly read.
                lessons->LoadFromFile(ahead.path, TLessons::TThreads::One);
                ahead.stamp = stamp;
                ahead.lessons = std::move(lessons);
            } catch (...) {
                // The window reads the file itself and tells what went wrong.
            }
        });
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
    // Another file is not waited for: what is read ahead stays for the window that asks for it.
    if (ahead.path != path)
        return nullptr;
    Wait();
    std::unique_ptr<TLessons> lessons = std::move(ahead.lessons);
    const std::optional<TFileStamp> readStamp = std::exchange(ahead.stamp, std::nullopt);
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
    stamp = TFileStamp::Of(path);
    lessons.LoadFromFile(path);
    return stamp;
}

std::unique_ptr<TLessons> TReadAhead::EndAtProgramEnd()
{
    Wait();
    return std::move(Ahead().lessons);
}
