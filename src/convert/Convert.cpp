/*
 * Converts one vocabulary file into another format by way of a TVocabDocument held in memory.
 * Convert settles both formats and tests the output path before it opens the input, so a wrong
 * call or a refused target costs no reading. The matching reader then fills the document through a
 * TIntake, and the matching writer sends it as text to a TSink. That sink counts bytes, feeds the
 * file writer or buffers for standard output, so the format writers need not know where their text
 * goes. Failures travel as exceptions, remarks for the user as notes.
 */
#include "convert/Convert.h"

#include "files/ReadFile.h"
#include "files/SafeWrite.h"

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Lowers ASCII letters only and leaves other bytes as they are, so the result does not depend on
// the locale.
std::string Lower(std::string_view s)
{
    std::string out(s);
    for (char &c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// An open input: standard input, or a file opened through the program's one reader.
struct TInput {
    TSource source;
    // OpenInput copies this member's descriptor into source.fd, so the struct is filled in place
    // and has to live until ReadInput is done.
    TReadFile file;
};

void OpenInput(const std::string &path, TInput &in)
{
    if (path == "-") {
        // "Vokabeln" stands in for a file's stem: it becomes the title handed to Produce and names
        // the lesson of CSV rows that give none.
        in.source = {STDIN_FILENO, "Standardeingabe", "Vokabeln"};
        return;
    }
    in.source.name = path;
    in.source.baseName = fs::path(path).stem().string();
    struct stat st {};
    // Asked before opening so that each refusal gets its own wording. stat follows links, so a
    // link to a regular file passes. ENOTDIR arises when a part before the last is no folder, as
    // in "a.csv/b".
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            throw EConvertError(path + ": diese Datei gibt es nicht.");
        if (errno == EACCES)
            throw EConvertError(path + ": kann nicht gelesen werden (keine Berechtigung).");
        throw EConvertError(path + ": kann nicht geöffnet werden.");
    }
    if (S_ISDIR(st.st_mode))
        throw EConvertError(path + ": ist ein Ordner, keine Datei.");
    if (!S_ISREG(st.st_mode))
        throw EConvertError(path +
                            ": ist keine gewöhnliche Datei (sondern eine FIFO, ein Gerät oder ein Socket).");
    // The reader opens regular files only and never waits: what was a file a moment ago may
    // be a pipe now.
    switch (in.file.Open(path)) {
    case TReadResult::Read:
        break;
    // Reached when the file went away between stat and Open.
    case TReadResult::Missing:
        throw EConvertError(path + ": diese Datei gibt es nicht.");
    default:
        throw EConvertError(path + ": kann nicht gelesen werden.");
    }
    in.source.fd = in.file.Fd();
}

// Keeps only the length, which WriteOutput needs before the first byte is written.
class TCountSink : public TSink {
public:
    void Put(std::string_view bytes) override { FSize += bytes.size(); }
    std::size_t Size() const { return FSize; }

private:
    std::size_t FSize = 0;
};

class TWriterSink : public TSink {
public:
    explicit TWriterSink(TTextWriter &out) : FOut(out) {}
    void Put(std::string_view bytes) override { FOut.Append(bytes); }

private:
    TTextWriter &FOut;
};

// Gathers small pieces and writes them in blocks of about 1 MiB. The destructor does not flush, so
// whoever fills the sink must call Flush at the end or lose the last block; a write error can then
// be raised from there.
class TStdoutSink : public TSink {
public:
    ~TStdoutSink() override = default;
    void Put(std::string_view bytes) override
    {
        FBuffer.append(bytes);
        if (FBuffer.size() >= (std::size_t(1) << 20))
            Flush();
    }
    void Flush()
    {
        const char *p = FBuffer.data();
        std::size_t left = FBuffer.size();
        while (left > 0) {
            // write may take less than it was offered: with 10 bytes left and a result of 4, the
            // next round offers the remaining 6. An interrupted call is simply repeated.
            const ssize_t n = ::write(STDOUT_FILENO, p, left);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                throw EConvertError("Standardausgabe: Schreibfehler.");
            }
            p += n;
            left -= static_cast<std::size_t>(n);
        }
        FBuffer.clear();
    }

private:
    std::string FBuffer;
};

void CheckOutput(const TConvertOptions &options)
{
    if (options.output == "-")
        return;
    struct stat st {};
    // lstat looks at the name itself, so a link that leads nowhere counts as existing and needs
    // --force as well.
    if (::lstat(options.output.c_str(), &st) != 0) {
        // A new file: the program's rule is that a folder without any write bit takes none,
        // for root too (whom the system's own check lets through).
        const fs::path folder = fs::path(options.output).parent_path();
        struct stat dir {};
        // A bare file name has an empty parent path, which stands for the current folder.
        if (::stat(folder.empty() ? "." : folder.c_str(), &dir) == 0 && S_ISDIR(dir.st_mode) &&
            (dir.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            throw EConvertError(options.output +
                                ": Datei kann nicht erstellt werden (der Ordner ist schreibgeschützt).");
        return;
    }
    struct stat target {};
    // Follows links and comes before the test of force: a folder, or a link to one, is refused
    // even with --force.
    if (::stat(options.output.c_str(), &target) == 0 && S_ISDIR(target.st_mode))
        throw EConvertError(options.output + ": ist ein Ordner; die Ausgabe braucht einen Dateinamen.");
    if (!options.force)
        throw EConvertError(options.output + ": diese Datei gibt es schon; mit --force wird sie ersetzt.");
}

} // namespace

std::optional<TFormat> FormatNamed(std::string_view name)
{
    const std::string n = Lower(name);
    if (n == "lek")
        return TFormat::Lek;
    if (n == "kvtml")
        return TFormat::Kvtml;
    if (n == "csv")
        return TFormat::Csv;
    if (n == "tsv" || n == "txt")
        return TFormat::Tsv;
    return std::nullopt;
}

std::optional<TFormat> FormatOfPath(std::string_view path)
{
    // The extension includes its dot, so "a.CSV" gives ".CSV" and then Csv. A size below 2 means
    // no extension or a bare dot; a file called just ".lek" has none either.
    const std::string ext = fs::path(path).extension().string();
    if (ext.size() < 2)
        return std::nullopt;
    return FormatNamed(std::string_view(ext).substr(1));
}

namespace {

// A format given by option wins over the ending, so --from tsv reads "a.csv" as TSV. Standard
// input and output have no ending and need the option.
TFormat FormatFor(const std::string &path, const std::optional<TFormat> &given, const char *option,
                  const char *what)
{
    if (given)
        return *given;
    if (path == "-")
        throw EUsageError(std::string("für die ") + what + " über „-“ fehlt " + option + " FORMAT.");
    if (const auto f = FormatOfPath(path))
        return *f;
    throw EUsageError(path +
                      ": das Format ist an der Endung nicht zu erkennen (.lek, .kvtml, .csv, .tsv, "
                      ".txt); mit " +
                      option + " FORMAT lässt es sich angeben.");
}

TReadOptions ReadOptionsOf(const TConvertOptions &options)
{
    TReadOptions read;
    read.split = QString::fromStdString(options.split);
    if (options.languages)
        read.languages = {QString::fromStdString(options.languages->first),
                          QString::fromStdString(options.languages->second)};
    // Passed on as it is, since an unset value has a meaning of its own: detect the header.
    read.header = options.header;
    return read;
}

void ReadInput(TFormat from, const TSource &source, TVocabDocument &doc, const TReadOptions &options,
               TIntake &intake, TNotes &notes)
{
    switch (from) {
    case TFormat::Lek:
        ReadLek(source, doc, options, intake, notes);
        break;
    case TFormat::Kvtml:
        ReadKvtml(source, doc, options, intake, notes);
        break;
    case TFormat::Csv:
    case TFormat::Tsv:
        ReadCsv(source, doc, options, intake, notes, from == TFormat::Tsv);
        break;
    }
}

// WriteOutput runs this twice for a file, so the writers must give the same bytes each time for
// the same document.
void Produce(TFormat to, const TVocabDocument &doc, const std::string &title, const TKvtmlOptions &kvtml,
             TSink &out)
{
    switch (to) {
    case TFormat::Lek:
        WriteLek(doc, out);
        break;
    case TFormat::Kvtml:
        WriteKvtml(doc, out, title, kvtml);
        break;
    case TFormat::Csv:
        WriteCsv(doc, out);
        break;
    case TFormat::Tsv:
        WriteTsv(doc, out);
        break;
    }
}

void WriteOutput(const std::string &output, TFormat to, const TVocabDocument &doc, const std::string &title,
                 const TKvtmlOptions &kvtml)
{
    if (output == "-") {
        TStdoutSink out;
        Produce(to, doc, title, kvtml, out);
        out.Flush();
        return;
    }
    // The safe writer wants the size first: the text is produced twice, never held.
    TCountSink count;
    Produce(to, doc, title, kvtml, count);
    // The size announced comes from the counting run; the callback then repeats that run with the
    // same arguments into the real writer.
    const TWriteResult written = WriteFileSafely(
        output, count.Size(),
        [&](TTextWriter &writer) {
            TWriterSink out(writer);
            Produce(to, doc, title, kvtml, out);
        },
        true);
    if (written == TWriteResult::CannotCreate)
        throw EConvertError(output + ": Datei kann nicht erstellt werden.");
    if (written == TWriteResult::WriteFailed)
        throw EConvertError(output + ": Schreibfehler (ist der Datenträger voll?).");
}

} // namespace

TConvertResult Convert(const TConvertOptions &options)
{
    // Both formats are settled before any file is touched, so a usage error comes first.
    const TFormat from = FormatFor(options.input, options.from, "--from", "Eingabe");
    const TFormat to = FormatFor(options.output, options.to, "--to", "Ausgabe");
    CheckOutput(options);

    TInput input;
    OpenInput(options.input, input);
    // A document bound for or coming from a lesson file holds its code page's bytes.
    const TEncoding encoding =
        (from == TFormat::Lek || to == TFormat::Lek) ? TEncoding::Windows1252 : TEncoding::Utf8;
    // Document and intake must share one encoding, as the intake prepares the strings the document
    // stores.
    TVocabDocument doc(encoding);
    TIntake intake(encoding, options.replace);
    TConvertResult result;
    ReadInput(from, input.source, doc, ReadOptionsOf(options), intake, result.notes);
    intake.Report(result.notes);
    // Needs the filled document, and runs before the output so that the notes follow those of the
    // reader.
    WriteNotes(doc, to, result.notes, options.kvtml);
    WriteOutput(options.output, to, doc, input.source.baseName, options.kvtml);
    result.lessons = doc.Lessons().size();
    result.entries = doc.EntryCount();
    return result;
}
