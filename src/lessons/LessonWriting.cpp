#include "lessons/LessonWriting.h"

#include "lessons/Errors.h"
#include "lessons/PutBytes.h"

#include "files/SafeWrite.h"

#include <string>

using lessons_detail::Put;

namespace {

using TFor = TLessonEmitter::TFor;

char *PutLineEnd(char *out)
{
    out[0] = '\r';
    out[1] = '\n';
    return out + 2;
}

// Sizes the text, and checks it first when it is for a file.
class TSizer {
public:
    explicit TSizer(TFor use) : FFile(use == TFor::File) {}

    void Lesson(const std::string &name, bool inSet)
    {
        if (FFile && inSet && name.empty())
            throw ELessonNameError();
        if (FFile && name.find('\0') != std::string::npos)
            throw ENulError();
        FSize += name.size() + 2;
    }
    void Entry(const TVocabel &entry)
    {
        if (FFile && entry.HoldsNul())
            throw ENulError();
        FSize += entry.LineSize() + 2;
    }
    void Gap() { FSize += 2; }
    std::size_t Size() const { return FSize; }

private:
    bool FFile;
    std::size_t FSize = 0;
};

// Writes the text into memory sized for it.
class TPutter {
public:
    explicit TPutter(char *out) : FOut(out) {}

    void Lesson(const std::string &name, bool) { FOut = PutLineEnd(Put(FOut, name)); }
    void Entry(const TVocabel &entry) { FOut = PutLineEnd(entry.PutLine(FOut)); }
    void Gap() { FOut = PutLineEnd(FOut); }

private:
    char *FOut;
};

// Writes the text into a file's buffer, chunk by chunk.
class TFileSink {
public:
    explicit TFileSink(TTextWriter &out) : FOut(out) {}

    void Lesson(const std::string &name, bool)
    {
        FOut.Commit(PutLineEnd(Put(FOut.Room(name.size() + 2), name)));
    }
    void Entry(const TVocabel &entry)
    {
        FOut.Commit(PutLineEnd(entry.PutLine(FOut.Room(entry.LineSize() + 2))));
    }
    void Gap() { FOut.Append("\r\n"); }

private:
    TTextWriter &FOut;
};

// Flattened: the walk with each sink's look at each entry inlined, a million entries cost no
// million calls.
template <class Item> [[gnu::flatten]] std::size_t TextSize(const Item &item, TFor use)
{
    TSizer sizer(use);
    TLessonEmitter::Walk(item, sizer);
    return sizer.Size();
}

template <class Item> [[gnu::flatten]] std::string BuildTextOf(const Item &item)
{
    std::string text(TextSize(item, TFor::Memory), '\0');
    TPutter putter(text.data());
    TLessonEmitter::Walk(item, putter);
    return text;
}

template <class Item> [[gnu::flatten]] void WriteTextOf(const Item &item, TTextWriter &out)
{
    TFileSink sink(out);
    TLessonEmitter::Walk(item, sink);
}

template <class Item> void SaveTextOf(const Item &item, const std::filesystem::path &path)
{
    // One walk checks the lessons and sizes the file, a second writes it: the lines go
    // straight into the file's bytes, chunk by chunk.
    WriteTextFile(path, TextSize(item, TFor::File), [&item](TTextWriter &out) { WriteTextOf(item, out); });
}

} // namespace

std::string TVocabulary::BuildText() const
{
    return BuildTextOf(*this);
}

void TVocabulary::SaveToFile(const std::filesystem::path &path)
{
    SaveTextOf(*this, path);
}

std::string TLessons::BuildText() const
{
    return BuildTextOf(*this);
}

void TLessons::SaveToFile(const std::filesystem::path &path)
{
    SaveTextOf(*this, path);
}
