// KVTML 2.0, as KDE's vocabulary trainers write it: identifiers (the languages), entries with
// one translation per language, and lessons as containers that name their entries by id.
// Read token by token from chunks of the file, so that the XML is never held whole.

#include "convert/Formats.h"

#include <QIODevice>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <unordered_map>

namespace {

// What an element means depends on its parent: `entry` under `entries` is Entry, under `container`
// it is ContainerEntry. An element that Child does not know becomes Other, and everything inside
// it becomes Other too, so whole unknown subtrees are passed over.
enum class TTag : std::uint8_t {
    Other,
    Kvtml,
    Information,
    Title,
    Identifiers,
    Identifier,
    IdentifierName,
    Entries,
    Entry,
    Translation,
    Text,
    Comment,
    Lessons,
    Container,
    ContainerName,
    ContainerEntry,
};

// Deeper containers than this are no vocabulary; the limit keeps names of bounded length.
constexpr std::size_t maxContainerDepth = 64;
// Numeric ids below this find their entry in a table; others (and names) through a map.
constexpr std::uint64_t maxTableId = std::uint64_t(1) << 22;
// Keys of ids kept in the map start here, far above maxTableId, so a single number tells which
// table it belongs to: key 5 means FByNumber[5], namedKey + 5 means FNamedEntry[5].
constexpr std::uint64_t namedKey = std::uint64_t(1) << 40;
// Marks an id that has a slot but no entry (yet): a gap between numeric ids, or a name that so far
// was met only in a reference.
constexpr std::uint32_t noEntry = 0xFFFFFFFF;

// One container as read. `parent` is an index into FContainers, -1 for an outermost one. `refs`
// holds keys rather than entry indexes, because they are looked up only in Finish; lessons may
// therefore stand before the entries in the file.
struct TContainer {
    std::int64_t parent;
    std::string name; // in the document's encoding; empty: none given
    std::vector<std::uint64_t> refs;
    // Tells a mere folder from an empty lesson: without refs, a container with children makes no
    // lesson, one without children still does.
    bool hasChildren = false;
};

// Qt's message for what is wrong in the XML, in German.
std::string GermanXmlError(const QXmlStreamReader &xml)
{
    const QString e = xml.errorString();
    struct Known {
        const char *start;
        const char *german;
    };
    static const Known known[] = {
        {"Opening and ending tag mismatch", "öffnendes und schließendes Element passen nicht zusammen"},
        {"Entity '", "eine Entität ist nicht deklariert"},
        {"Extra content at end of document", "nach dem Ende des Dokuments folgt noch etwas"},
        {"Attribute '", "ein Attribut steht doppelt"},
        {"Invalid character reference", "ungültiger Zeichenverweis"},
        {"Premature end of document", "die Datei endet mitten im XML"},
        {"Encountered incorrectly encoded content", "falsch kodierter Text (kein gültiges UTF-8)"},
        {"Encoding ", "die Zeichenkodierung wird nicht unterstützt"},
        {"Sequence ']]>'", "„]]>“ ist im Text nicht erlaubt"},
        {"Unsupported XML version", "die XML-Version wird nicht unterstützt"},
        {"Invalid XML character", "ungültiges Zeichen"},
        {"Invalid XML name", "ungültiger Name"},
        {"Unexpected '", "unerwartetes Zeichen"},
        {"Expected ", "unerwartetes Zeichen"},
        {"Recursive entity", "Entität verweist auf sich selbst"},
    };
    // Compared by beginning, because several of these messages go on with a name or character from
    // the file. A message that matches nothing gets the general sentence below, so Qt's own
    // wording does not reach the user.
    for (const Known &k : known) {
        if (e.startsWith(QLatin1String(k.start)))
            return std::string("kein wohlgeformtes XML: ") + k.german;
    }
    return "kein wohlgeformtes XML";
}

// Keeps a stack of tags for the open elements. Entries go into the document as soon as their
// element closes, while containers are collected and turned into lessons at the end. The state is
// that of one file, so an object serves for a single Run.
class TKvtmlReader {
public:
    TKvtmlReader(const TSource &source, TVocabDocument &doc, const TReadOptions &options, TIntake &intake,
                 TNotes &notes)
        : FSource(source), FDoc(doc), FOptions(options), FIntake(intake), FNotes(notes)
    {
        // A lesson file may hold control bytes that XML cannot; the writer puts their pictures.
        FIntake.SetControlPictures(doc.Encoding() == TEncoding::Windows1252);
    }

    // The XML reader starts without data, so the first readNext already reports a premature end,
    // and that is what fetches the first chunk.
    void Run()
    {
        bool eof = false;
        bool any = false;
        for (;;) {
            const QXmlStreamReader::TokenType token = FXml.readNext();
            if (token == QXmlStreamReader::Invalid) {
                // With data fed by addData this error means "more bytes needed" and parsing
                // resumes where it stopped. Once the source has ended, the same error is a real
                // one and is reported.
                if (FXml.error() == QXmlStreamReader::PrematureEndOfDocumentError && !eof) {
                    QByteArray chunk(1 << 16, Qt::Uninitialized);
                    const std::size_t n = convert_detail::ReadSome(FSource, chunk.data(), chunk.size());
                    if (n == 0) {
                        // The loop goes round once more after the end of the source: readNext then
                        // repeats its error, and with `eof` set it reaches Fail as a file that
                        // ends in the middle of the XML. A source without a single byte gets its
                        // own message.
                        eof = true;
                        if (!any)
                            throw EConvertError(FSource.name + ": die Datei ist leer.");
                    } else {
                        any = true;
                        chunk.truncate(static_cast<qsizetype>(n));
                        FXml.addData(chunk);
                    }
                    continue;
                }
                Fail(GermanXmlError(FXml));
            }
            switch (token) {
            case QXmlStreamReader::StartElement:
                Start();
                break;
            case QXmlStreamReader::EndElement:
                End();
                break;
            case QXmlStreamReader::Characters:
            case QXmlStreamReader::EntityReference:
                // Appended, not assigned, since the text of one element can arrive in several
                // tokens, for example around a CDATA section or an entity. Text directly inside
                // other elements, such as the indentation between them, is dropped.
                if (!FStack.empty() && Collects(FStack.back()))
                    FText.append(FXml.text());
                break;
            default:
                break;
            }
            if (token == QXmlStreamReader::EndDocument)
                break;
        }
        // References can be resolved only now, when all entries are known.
        Finish();
    }

private:
    static bool Collects(TTag t)
    {
        return t == TTag::Title || t == TTag::IdentifierName || t == TTag::Text || t == TTag::Comment ||
               t == TTag::ContainerName;
    }

    // The position is where the parser stands at the call, so for a rejected element it lies
    // behind the start of its tag.
    [[noreturn]] void Fail(const std::string &what) const
    {
        throw EConvertError(FSource.name + ", Zeile " + std::to_string(FXml.lineNumber()) + ", Spalte " +
                            std::to_string(FXml.columnNumber()) + ": " + what + ".");
    }

    // Finds the tag of a child element from its parent. `name` is IdentifierName in an identifier
    // and ContainerName in a container; anywhere else it is Other. The root is not handled here
    // but in Start.
    TTag Child(TTag parent, QStringView name) const
    {
        switch (parent) {
        case TTag::Kvtml:
            if (name == u"information")
                return TTag::Information;
            if (name == u"identifiers")
                return TTag::Identifiers;
            if (name == u"entries")
                return TTag::Entries;
            if (name == u"lessons")
                return TTag::Lessons;
            break;
        case TTag::Information:
            if (name == u"title")
                return TTag::Title;
            break;
        case TTag::Identifiers:
            if (name == u"identifier")
                return TTag::Identifier;
            break;
        case TTag::Identifier:
            if (name == u"name")
                return TTag::IdentifierName;
            break;
        case TTag::Entries:
            if (name == u"entry")
                return TTag::Entry;
            break;
        case TTag::Entry:
            if (name == u"translation")
                return TTag::Translation;
            break;
        case TTag::Translation:
            if (name == u"text")
                return TTag::Text;
            if (name == u"comment")
                return TTag::Comment;
            break;
        case TTag::Lessons:
            if (name == u"container")
                return TTag::Container;
            break;
        case TTag::Container:
            if (name == u"container")
                return TTag::Container;
            if (name == u"name")
                return TTag::ContainerName;
            if (name == u"entry")
                return TTag::ContainerEntry;
            break;
        default:
            break;
        }
        return TTag::Other;
    }

    // Pushes a tag for every element it accepts, Other included, because End pops one for every
    // closing element; skipping the push for unknown elements would shift all tags after them.
    void Start()
    {
        const QStringView name = FXml.name();
        // An empty stack means this is the root element. A wrong root or version stops the reading
        // here, before anything has been put into the document.
        if (FStack.empty()) {
            if (name != u"kvtml")
                Fail("keine KVTML-Datei: das äußerste Element ist <" + name.toString().toStdString() +
                     ">, nicht <kvtml>");
            const QStringView version = FXml.attributes().value(QLatin1String("version"));
            if (version.isNull())
                Fail("KVTML ohne Versionsangabe (wohl Version 1) wird nicht unterstützt, nur KVTML 2.0");
            if (version != u"2.0")
                Fail("KVTML-Version " + Quoted(version.toString().toStdString()) +
                     " wird nicht unterstützt, nur 2.0");
            FStack.push_back(TTag::Kvtml);
            return;
        }
        const TTag tag = Child(FStack.back(), name);
        FStack.push_back(tag);
        FText.clear();
        switch (tag) {
        case TTag::Identifier:
            FIdentifierId = FXml.attributes().value(QLatin1String("id")).toString();
            FIdentifierName.clear();
            break;
        case TTag::Entry:
            // Must come before the entry's translations close, since End compares their ids with
            // the chosen languages. Identifiers have to be complete by the first entry to be
            // considered.
            ChooseLanguages();
            FEntryId = FXml.attributes().value(QLatin1String("id")).toString();
            FEntryLine = FXml.lineNumber();
            // Emptied for each entry, or one without a comment or a second translation would
            // inherit the text of the entry before it.
            FWord.clear();
            FMeanings.clear();
            FRemark.clear();
            break;
        case TTag::Translation:
            // Kept until the `text` and `comment` inside close; End decides by it which field they
            // fill.
            FTranslationId = FXml.attributes().value(QLatin1String("id")).toString();
            break;
        case TTag::Container: {
            // Checked before the push: with 64 containers open, the 65th level is refused.
            if (FOpen.size() >= maxContainerDepth)
                Fail("Container sind tiefer als " + std::to_string(maxContainerDepth) +
                     " Ebenen verschachtelt");
            const std::int64_t parent = FOpen.empty() ? -1 : static_cast<std::int64_t>(FOpen.back());
            if (parent >= 0)
                FContainers[static_cast<std::size_t>(parent)].hasChildren = true;
            // The size before the push is the index the new container gets, so these two lines
            // must stay in this order.
            FOpen.push_back(FContainers.size());
            FContainers.push_back({parent, {}, {}, false});
            break;
        }
        case TTag::ContainerEntry:
            // This tag arises only directly under a container, so FOpen is not empty here. The
            // entry need not have been read yet; an id that goes through the map gets its slot now
            // and its entry later.
            FContainers[FOpen.back()].refs.push_back(Key(FXml.attributes().value(QLatin1String("id"))));
            break;
        default:
            break;
        }
    }

    void End()
    {
        // Popped before the switch, so the cases no longer see the closing element on the stack.
        // FText holds what was collected for it and is emptied at the end for whatever follows.
        const TTag tag = FStack.back();
        FStack.pop_back();
        switch (tag) {
        case TTag::Title:
            FTitle = FText;
            break;
        case TTag::IdentifierName:
            FIdentifierName = FText;
            break;
        case TTag::Identifier:
            FIdentifiers.emplace_back(FIdentifierId, FIdentifierName);
            break;
        case TTag::Text:
            // Translations in languages that were not chosen are dropped. The check of
            // FTwoLanguages matters with a single identifier: FLanguage1 then still has its
            // default "1", and a translation with that id must not turn into meanings.
            if (FTranslationId == FLanguage0)
                FWord = FText;
            else if (FTwoLanguages && FTranslationId == FLanguage1)
                FMeanings = FText;
            break;
        case TTag::Comment:
            // Just the comment on the first language becomes the remark; an entry has room for
            // one.
            if (FTranslationId == FLanguage0)
                FRemark = FText;
            break;
        case TTag::Entry:
            AddEntry();
            break;
        case TTag::Container:
            FOpen.pop_back();
            break;
        case TTag::ContainerName:
            // A container's name belongs to no entry, so the index left by the last AddEntry is
            // withdrawn before Take can report anything about the name.
            FIntake.SetPendingEntry(-1);
            FIntake.SetWhere("Lektion in Zeile " + std::to_string(FXml.lineNumber()));
            FContainers[FOpen.back()].name = FIntake.Take(FText);
            break;
        default:
            break;
        }
        FText.clear();
    }

    // The two languages taken, decided when the first entry begins.
    void ChooseLanguages()
    {
        if (FLanguagesChosen)
            return;
        // Set before the work, so the notes below are written once per file and not once per
        // entry.
        FLanguagesChosen = true;
        // Gives the id together with its quoted name for messages, or the bare id if the file
        // declares none like it.
        const auto describe = [this](const QString &id) {
            for (const auto &[i, name] : FIdentifiers) {
                if (i == id)
                    return id.toStdString() + " " + Quoted(name.toStdString());
            }
            return id.toStdString();
        };
        std::string all;
        for (const auto &[id, name] : FIdentifiers)
            all += (all.empty() ? "" : ", ") + describe(id);
        if (FOptions.languages) {
            FLanguage0 = FOptions.languages->first;
            FLanguage1 = FOptions.languages->second;
            for (const QString &wanted : {FLanguage0, FLanguage1}) {
                // Without any identifiers there is nothing to check the wanted ids against, so
                // they are accepted as given.
                bool found = FIdentifiers.empty();
                for (const auto &[id, name] : FIdentifiers)
                    found = found || id == wanted;
                if (!found)
                    Fail("die Sprache " + wanted.toStdString() +
                         " aus --languages gibt es hier nicht (es gibt: " + all + ")");
            }
            return;
        }
        if (FIdentifiers.empty())
            return; // no identifiers given: translations 0 and 1
        // The order in the file decides, not the ids: with en, de, fr the words come from en and
        // the meanings from de, and a warning names all three.
        FLanguage0 = FIdentifiers[0].first;
        if (FIdentifiers.size() == 1) {
            FTwoLanguages = false;
            FNotes.push_back(FSource.name + ": nur eine Sprache (" + describe(FLanguage0) +
                             "); die Einträge bekommen keine Bedeutungen.");
            return;
        }
        FLanguage1 = FIdentifiers[1].first;
        if (FIdentifiers.size() > 2)
            FNotes.push_back("Warnung: " + FSource.name + ": " + std::to_string(FIdentifiers.size()) +
                             " Sprachen (" + all + "); übernommen werden " + describe(FLanguage0) +
                             " als Vokabel und " + describe(FLanguage1) +
                             " als Bedeutungen (andere mit --languages).");
    }

    // Turns an id into a key; equal ids give equal keys, whether they come from an entry or a
    // reference. "42" becomes 42. "007" goes through the map because of its leading zero, and so
    // does "4194304", which is all digits but equals maxTableId.
    std::uint64_t Key(QStringView id)
    {
        // Ids are counted from 0 as a rule; "007" is another id than "7".
        std::uint64_t value = 0;
        // At most seven digits keep the sum below at 9999999 or less, so it cannot overflow. A
        // lone "0" is a number in spite of its leading zero.
        bool numeric = !id.isEmpty() && id.size() <= 7 && (id.size() == 1 || id[0] != u'0');
        for (qsizetype i = 0; numeric && i < id.size(); ++i) {
            const char16_t c = id[i].unicode();
            numeric = c >= u'0' && c <= u'9';
            value = value * 10 + (c - u'0');
        }
        if (numeric && value < maxTableId)
            return value;
        // The new name is given the position that the push_back below fills. Map and FNamedEntry
        // must grow together, or the key would point past the end.
        const auto [it, added] =
            FNamed.try_emplace(id.toString().toStdString(), static_cast<std::uint32_t>(FNamedEntry.size()));
        if (added)
            FNamedEntry.push_back(noEntry);
        return namedKey + it->second;
    }

    // The place where a key's entry index is kept. The pointer holds until one of the two tables
    // grows, so no call of Key or of a growing Slot may come between getting and using it.
    std::uint32_t *Slot(std::uint64_t key, bool grow)
    {
        if (key >= namedKey)
            return &FNamedEntry[key - namedKey];
        if (key >= FByNumber.size()) {
            // A lookup does not enlarge the table: a number beyond its end belongs to no entry
            // that was read.
            if (!grow)
                return nullptr;
            // At least doubled, so ids that count upwards do not cause a resize each: at size 4,
            // key 4 makes it 8, while key 1000 makes it 1001. As numeric keys stay below
            // maxTableId, the table stays below twice that.
            FByNumber.resize(std::max<std::size_t>(key + 1, FByNumber.size() * 2), noEntry);
        }
        return &FByNumber[key];
    }

    void AddEntry()
    {
        // The index the entry will have once added. It is needed beforehand, because what the
        // intake finds in the texts is recorded under it.
        const auto index = static_cast<std::uint32_t>(FDoc.EntryCount());
        const std::string id = FEntryId.toStdString();
        FIntake.SetWhere(FEntryId.isNull() ? "Eintrag in Zeile " + std::to_string(FEntryLine)
                                           : "Eintrag " + id);
        FIntake.SetPendingEntry(index);
        std::uint32_t *slot = nullptr;
        // An entry without an id takes no slot. It cannot be a duplicate, and no container can
        // name it, so it ends up among the loose entries in Finish.
        if (!FEntryId.isNull()) {
            slot = Slot(Key(FEntryId), true);
            // The first entry with an id keeps it. A later one is counted and dropped before its
            // texts go to the intake, so they are not examined either.
            if (*slot != noEntry) {
                ++FDuplicates;
                if (FDuplicateIds.size() < 3)
                    FDuplicateIds.push_back(id + " (Zeile " + std::to_string(FEntryLine) + ")");
                return;
            }
        }
        const std::string word = FIntake.Take(FWord);
        const std::vector<std::string> meanings = FIntake.TakeMeanings(FMeanings, FOptions.split);
        const std::string remark = FIntake.Take(FRemark);
        FDoc.AddEntry(word, meanings, remark);
        // Filled in only after the entry has been added, so a slot does not point to an entry that
        // is not there.
        if (slot)
            *slot = index;
    }

    // Joins the names from the outermost container down to this one: "Verben" inside "Latein"
    // becomes "Latein / Verben". A level without a name is shown as unnamedLesson. The walk ends
    // because a parent was stored before its children and the outermost has -1.
    std::string LessonName(std::size_t c) const
    {
        std::vector<const std::string *> names;
        for (std::int64_t at = static_cast<std::int64_t>(c); at >= 0;
             at = FContainers[static_cast<std::size_t>(at)].parent)
            names.push_back(&FContainers[static_cast<std::size_t>(at)].name);
        std::string name;
        std::reverse(names.begin(), names.end()); // outermost first
        for (const std::string *part : names) {
            if (!name.empty())
                name += " / ";
            name += part->empty() ? std::string(unnamedLesson) : *part;
        }
        return name;
    }

    // Turns containers into lessons in the order they began in the file, puts entries that no
    // container names into a lesson of their own, and then writes the notes.
    void Finish()
    {
        std::vector<bool> used(FDoc.EntryCount(), false);
        std::size_t unknown = 0;
        std::vector<std::string> unknownIds;
        for (std::size_t c = 0; c < FContainers.size(); ++c) {
            TContainer &container = FContainers[c];
            // A container with both entries and children is a lesson too, standing before its
            // children.
            if (container.refs.empty() && container.hasChildren)
                continue; // only a folder for other containers
            const std::size_t lesson = FDoc.AddLesson(LessonName(c));
            // Taken after AddLesson, and no lesson is added while the reference is in use.
            std::vector<std::uint32_t> &entries = FDoc.Lessons()[lesson].entries;
            entries.reserve(container.refs.size());
            for (const std::uint64_t key : container.refs) {
                const std::uint32_t *slot = Slot(key, false);
                // A null slot is a number beyond the table; noEntry is a gap in it or a name that
                // no entry carries. Both are counted, and the first three are kept as examples for
                // the warning.
                if (!slot || *slot == noEntry) {
                    ++unknown;
                    if (unknownIds.size() < 3)
                        unknownIds.push_back(
                            QuotedDocumentText(FDoc.Encoding(), FDoc.Lessons()[lesson].name) + " nennt " +
                            KeyText(key));
                    continue;
                }
                // An entry named by several containers goes into each of their lessons, and one
                // named twice in a container stands there twice.
                entries.push_back(*slot);
                used[*slot] = true;
            }
            // Frees the memory, which clear() would keep; the references are not needed again once
            // the lesson has its entries.
            std::vector<std::uint64_t>().swap(container.refs);
        }
        // Entries in no lesson, in document order. WriteLek goes through the lessons, so without
        // this step they would be missing from its output.
        std::vector<std::uint32_t> loose;
        for (std::uint32_t e = 0; e < used.size(); ++e) {
            if (!used[e])
                loose.push_back(e);
        }
        if (!loose.empty()) {
            FIntake.SetPendingEntry(-1);
            FIntake.SetWhere("Titel");
            // The lesson is called after the document's title, or after the source if that gives
            // nothing. It is added last and so follows the lessons of the file.
            std::string name = FIntake.Take(FTitle);
            if (name.empty())
                name = DocumentName(FDoc.Encoding(), FSource.baseName);
            FDoc.Lessons()[FDoc.AddLesson(name)].entries = std::move(loose);
        }
        if (FDuplicates > 0)
            FNotes.push_back("Warnung: " + FSource.name +
                             ": Einträge mit einer schon vergebenen Id übergangen (" +
                             std::to_string(FDuplicates) + "): " + Join(FDuplicateIds, FDuplicates) + ".");
        if (unknown > 0)
            FNotes.push_back("Warnung: " + FSource.name +
                             ": Verweise auf Einträge, die es nicht gibt, übergangen (" +
                             std::to_string(unknown) + "): " + Join(unknownIds, unknown) + ".");
    }

    std::string KeyText(std::uint64_t key) const
    {
        if (key < namedKey)
            return "Eintrag " + std::to_string(key);
        // The map leads from name to position, so the way back is a search through all names.
        // Finish asks for at most three keys, which keeps that cheap.
        for (const auto &[name, slot] : FNamed) {
            if (slot == key - namedKey)
                return "Eintrag " + Quoted(name);
        }
        return "einen Eintrag";
    }

    // `total` is the full count, `items` the few examples kept: five duplicates give three ids
    // followed by an ellipsis.
    static std::string Join(const std::vector<std::string> &items, std::size_t total)
    {
        std::string out;
        for (const std::string &s : items)
            out += (out.empty() ? "" : ", ") + s;
        if (total > items.size())
            out += ", …";
        return out;
    }

    // The five references are not owned; what they refer to must live as long as the reader.
    const TSource &FSource;
    TVocabDocument &FDoc;
    const TReadOptions &FOptions;
    TIntake &FIntake;
    TNotes &FNotes;
    QXmlStreamReader FXml;
    // One tag per open element, the root at the bottom; empty before the root begins and after it
    // ends.
    std::vector<TTag> FStack;
    QString FText;

    QString FTitle;
    std::vector<std::pair<QString, QString>> FIdentifiers;
    QString FIdentifierId, FIdentifierName;
    bool FLanguagesChosen = false;
    bool FTwoLanguages = true;
    // These defaults hold for files without identifiers. They are also the ids WriteKvtml gives
    // its two languages.
    QString FLanguage0 = QStringLiteral("0");
    QString FLanguage1 = QStringLiteral("1");

    QString FEntryId, FTranslationId, FWord, FMeanings, FRemark;
    std::int64_t FEntryLine = 0;
    // Entry index by numeric id, with noEntry in the gaps.
    std::vector<std::uint32_t> FByNumber;
    // Maps an id to its position in FNamedEntry, which holds the entry index. Keys carry that
    // position, so a reference does not need to store the text of the id.
    std::unordered_map<std::string, std::uint32_t> FNamed;
    std::vector<std::uint32_t> FNamedEntry;
    std::size_t FDuplicates = 0;
    std::vector<std::string> FDuplicateIds;

    std::vector<TContainer> FContainers;
    // The containers now open, outermost first, as indexes into FContainers; pointers would break
    // when that vector grows.
    std::vector<std::size_t> FOpen;
};

// Hands what QXmlStreamWriter produces to a sink.
class TSinkDevice : public QIODevice {
public:
    // Opened at once, because the XML writer needs a writable device. Unbuffered, so that bytes
    // are passed on to the sink as they are written.
    explicit TSinkDevice(TSink &sink) : FSink(sink) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        // The view points to the XML writer's memory and holds just for this call; a sink that
        // wants the bytes later has to copy them.
        FSink.Put(std::string_view(data, static_cast<std::size_t>(size)));
        return size;
    }

private:
    TSink &FSink;
};

// The text as XML can hold it: control characters become their pictures (U+2401 to U+241F),
// which the reader turns back when it reads for a lesson file.
QString XmlText(TEncoding encoding, std::string_view bytes)
{
    QString s = DocumentText(encoding, bytes);
    for (QChar &c : s) {
        const char16_t u = c.unicode();
        // Byte 0x07 becomes U+2407. Tab and newline are kept, the newline because it separates
        // meanings. A carriage return is replaced as well; an XML parser would turn a bare one
        // into a newline.
        if (u < 0x20 && u != '\t' && u != '\n')
            c = QChar(static_cast<char16_t>(0x2400 + u));
        else if (u == 0xFFFE || u == 0xFFFF)
            c = QChar(char16_t(0xFFFD));
    }
    return s;
}

} // namespace

void ReadKvtml(const TSource &source, TVocabDocument &doc, const TReadOptions &options, TIntake &intake,
               TNotes &notes)
{
    TKvtmlReader reader(source, doc, options, intake, notes);
    reader.Run();
    // Comes after Run, since the function searches the finished lessons to say where an entry
    // stands. If several lessons hold it, the first is named.
    intake.ThrowIfProblems(source.name, [&doc](std::uint32_t entry) {
        for (const TVocabDocument::TLesson &lesson : doc.Lessons()) {
            for (const std::uint32_t e : lesson.entries) {
                if (e == entry)
                    return "Lektion " + QuotedDocumentText(doc.Encoding(), lesson.name);
            }
        }
        return std::string("ohne Lektion");
    });
}

// The bytes depend on the document and the title alone, so a run that counts and a run that writes
// give the same result. Entries are numbered by their index in the document, and the lessons refer
// to them by that number.
void WriteKvtml(const TVocabDocument &doc, TSink &out, const std::string &title)
{
    TSinkDevice device(out);
    QXmlStreamWriter xml(&device);
    // The line breaks and indentation fall between elements, where TKvtmlReader collects no text,
    // so they do not get into words or names.
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    xml.writeStartDocument();
    xml.writeDTD(
        QStringLiteral("<!DOCTYPE kvtml PUBLIC \"kvtml2.dtd\" \"http://edu.kde.org/kvtml/kvtml2.dtd\">"));
    xml.writeStartElement(QStringLiteral("kvtml"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("2.0"));

    xml.writeStartElement(QStringLiteral("information"));
    xml.writeTextElement(QStringLiteral("generator"), QStringLiteral("merkwerk-convert"));
    xml.writeTextElement(QStringLiteral("title"), QString::fromStdString(title));
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("identifiers"));
    // Their positions 0 and 1 are the ids that the translations below carry in `zero` and `one`.
    const char *names[] = {"Vokabel", "Bedeutungen"};
    for (int i = 0; i < 2; ++i) {
        xml.writeStartElement(QStringLiteral("identifier"));
        xml.writeAttribute(QStringLiteral("id"), QString::number(i));
        xml.writeTextElement(QStringLiteral("name"), QString::fromUtf8(names[i]));
        xml.writeEndElement();
    }
    xml.writeEndElement();

    const TEncoding enc = doc.Encoding();
    xml.writeStartElement(QStringLiteral("entries"));
    TEntryView entry;
    std::string meanings;
    const QString entryTag = QStringLiteral("entry"), translationTag = QStringLiteral("translation"),
                  idAttr = QStringLiteral("id"), textTag = QStringLiteral("text"),
                  commentTag = QStringLiteral("comment"), zero = QStringLiteral("0"),
                  one = QStringLiteral("1");
    for (std::uint32_t e = 0; e < doc.EntryCount(); ++e) {
        TVocabDocument::ReadLine(doc.EntryLine(e), entry);
        xml.writeStartElement(entryTag);
        xml.writeAttribute(idAttr, QString::number(e));
        xml.writeStartElement(translationTag);
        xml.writeAttribute(idAttr, zero);
        xml.writeTextElement(textTag, XmlText(enc, entry.word));
        // Put into translation 0, where the reader looks for the remark; an empty remark gets no
        // element.
        if (!entry.remark.empty())
            xml.writeTextElement(commentTag, XmlText(enc, entry.remark));
        xml.writeEndElement();
        xml.writeStartElement(translationTag);
        xml.writeAttribute(idAttr, one);
        // All meanings share one text element, a line each: "Haus" and "Heim" become "Haus\nHeim".
        // An entry without meanings gets an empty text.
        meanings.clear();
        for (const std::string_view m : entry.meanings) {
            if (!meanings.empty())
                meanings.push_back('\n');
            meanings.append(m);
        }
        xml.writeTextElement(textTag, XmlText(enc, meanings));
        xml.writeEndElement();
        xml.writeEndElement();
    }
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("lessons"));
    // Each lesson becomes an outermost container. A name like "Latein / Verben" that came from
    // nested containers is written as one name and not nested again.
    for (const TVocabDocument::TLesson &lesson : doc.Lessons()) {
        xml.writeStartElement(QStringLiteral("container"));
        xml.writeTextElement(QStringLiteral("name"), XmlText(enc, lesson.name));
        xml.writeTextElement(QStringLiteral("inpractice"), QStringLiteral("true"));
        for (const std::uint32_t e : lesson.entries) {
            // An empty element closes itself, so it has no writeEndElement; its attribute has to
            // follow directly.
            xml.writeEmptyElement(entryTag);
            xml.writeAttribute(idAttr, QString::number(e));
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
}
