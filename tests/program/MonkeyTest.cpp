// The whole program under a monkey: seeded random steps over every window, with the
// program's invariants checked after each step. A failure is shrunk to a short list of
// steps, printed and written to a file that MERKWERK_MONKEY_REPLAY replays.
//
//   MERKWERK_MONKEY_SEED=random MERKWERK_MONKEY_STEPS=20000 program_tests   a longer run
//   MERKWERK_MONKEY_REPLAY=monkey-failure-7.steps program_tests             replays one

#include "Monkey.h"
#include "LayoutCheck.h"
#include "ProgramWorld.h"

#include "editor/uEditor.h"
#include "lessons/Lessons.h"
#include "platform/AppPaths.h"
#include "platform/Random.h"
#include "platform/Win1252.h"
#include "shell/Program.h"
#include "shell/uMainForm.h"
#include "trainer/uChoose2.h"
#include "trainer/uTrainer.h"
#include "widgets/Application.h"
#include "widgets/Controls.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTextBlock>
#include <QTextStream>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>

namespace fs = std::filesystem;

namespace {

// Lesson files in Windows-1252 with CR LF: "ä" is \xe4, "ß" \xdf, "€" \x80.
const std::string kLessons = "Tiere\r\n"
                             "Hund^dog^hound^Haustier\r\n"
                             "Katze^cat^\r\n"
                             "B\xe4r^bear^\r\n"
                             "\r\n"
                             "Stra\xdf"
                             "e\r\n"
                             "Stra\xdf"
                             "e^street^road^\r\n"
                             "Euro^\x80^W\xe4hrung\r\n"
                             "\r\n"
                             "Leer\r\n";
const std::string kSingle = "Farben\r\nrot^red^\r\ngr\xfcn^green^\r\n";
const std::string kBroken = "Eins\r\na^b^\r\n\r\n\r\nZwei\r\n";

// The texts an error box may show: files that cannot be read or written, a file that
// breaks off while it is read, and a settings file or registry that cannot be written.
bool expectedError(const QString &text)
{
    for (const char *known :
         {"kann nicht geöffnet werden", "kann nicht erstellt werden", "kann nicht geschrieben werden",
          "Konnte Daten für", "Der Index der Liste überschreitet das Maximum (0)",
          "ist die Lektionsdatei, die im Editor geöffnet ist"})
        if (text.contains(QString::fromUtf8(known)))
            return true;
    return false;
}

QString name(const QWidget *w)
{
    return w ? w->objectName() : QString();
}

// The lines a list shows, as the program's bytes.
std::vector<std::string> rows(QWidget *window, const char *list)
{
    std::vector<std::string> out;
    for (auto *view : window->findChildren<QAbstractItemView *>()) {
        if (view->objectName() != list &&
            (!view->parentWidget() || view->parentWidget()->objectName() != list))
            continue;
        for (int r = 0; r < view->model()->rowCount(); ++r)
            out.push_back(QStringToW1252(view->model()->index(r, 0).data().toString()));
        break;
    }
    return out;
}

// Nothing the editor or the trainer holds may have a "^", a line break or a NUL in a field, or
// be a lesson without a name.
std::string badLesson(const TVocabulary &lesson, bool named)
{
    if (named && lesson.GetName().empty())
        return "a lesson without a name";
    if (lesson.GetName().find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
        return "a lesson name with a line break or NUL";
    for (const auto &entry : lesson.GetItems()) {
        std::vector<std::string> fields = entry->GetBedeutungen();
        fields.push_back(entry->GetVokabel());
        fields.push_back(entry->GetBemerkung());
        for (const std::string &field : fields)
            if (field.find_first_of(std::string_view("^\r\n\0", 4)) != std::string::npos)
                return "an entry field holding \"^\", a line break or NUL: " + field;
    }
    return {};
}

enum class Light { Other, Yellow, Judged };

Light lightOf(const TfTrainer &trainer)
{
    const QColor c = trainer.ampel->BrushColor();
    if (c.red() > 200 && c.green() > 200 && c.blue() < 100)
        return Light::Yellow;
    if ((c.green() > 100 && c.red() < 100 && c.blue() < 100) ||
        (c.red() > 100 && c.green() < 100 && c.blue() < 100))
        return Light::Judged;
    return Light::Other;
}

// Thousands of saves, each synced: on a memory file system where there is one. Set before the
// world's temporary folder is made.
struct MemoryTmp {
    ScopedEnv tmp{"TMPDIR", fs::is_directory("/dev/shm") ? "/dev/shm" : fs::temp_directory_path().string()};
};

class World : private MemoryTmp, public ProgramWorld {
public:
    explicit World(bool withArgument)
    {
        WriteBytes(dir.path() / "lessons.lek", kLessons);
        WriteBytes(dir.path() / "single.lek", kSingle);
        WriteBytes(dir.path() / "broken.lek", kBroken);
        WriteBytes(dir.path() / "readonly.lek", kLessons);
        fs::permissions(dir.path() / "readonly.lek", fs::perms::owner_read | fs::perms::group_read);
        fs::create_directories(dir.path() / "folder.lek");
        // Names a caption must show as they are: Qt's marker placeholder, a trailing "*".
        fs::create_directories(dir.path() / "kurs[*]");
        WriteBytes(dir.path() / "kurs[*]" / "a.lek", kSingle);
        WriteBytes(dir.path() / "stern*", kLessons);
        const std::string exe = (exeDir / "Merkwerk").string();
        const std::string arg = (dir.path() / "lessons.lek").string();
        std::vector<const char *> args{exe.c_str()};
        if (withArgument)
            args.push_back(arg.c_str());
        CaptureArguments(static_cast<int>(args.size()), args.data());
    }
    ~World()
    {
        const char *none[] = {"Merkwerk"};
        CaptureArguments(1, none);
    }

    std::vector<fs::path> Files() const
    {
        return {
            dir.path() / "lessons.lek",          dir.path() / "single.lek",        dir.path() / "new.lek",
            dir.path() / "broken.lek",           dir.path() / "readonly.lek",      dir.path() / "folder.lek",
            dir.path() / "missing" / "gone.lek", dir.path() / "kurs[*]" / "a.lek", dir.path() / "stern*"};
    }
};

class MonkeyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Besides words and "^": no-break spaces (0xA0), soft hyphens (0xAD), NUL and other
        // control characters, and characters Windows-1252 lacks (they arrive as "?").
        const QChar nul(u'\0');
        monkey.texts = {QStringLiteral("Haus"),
                        QStringLiteral("^"),
                        QStringLiteral("a^b"),
                        QStringLiteral("Straße"),
                        QStringLiteral("äöü ÄÖÜ"),
                        QStringLiteral("€"),
                        QStringLiteral("  Blanks  "),
                        QStringLiteral("dog"),
                        QStringLiteral("日本"),
                        QStringLiteral("😀"),
                        QStringLiteral(" "),
                        QStringLiteral("Tiere"),
                        QStringLiteral("a\u00A0b"),
                        QStringLiteral("x\u00A0"),
                        QStringLiteral("Trenn\u00ADung"),
                        QStringLiteral("Жук"),
                        QStringLiteral("\u0001\u001B"),
                        QString(nul)};
        monkey.pastes = {QStringLiteral("eins\r\nzwei"),
                         QStringLiteral("a\nb^c\n"),
                         QStringLiteral("^^^"),
                         QStringLiteral("Grüße\tTab"),
                         QStringLiteral("\n"),
                         QStringLiteral("street"),
                         QStringLiteral("dog\u00A0\nhound\u00A0\u00A0"),
                         QStringLiteral("n") + nul + QStringLiteral("ul\n") + nul,
                         QStringLiteral("\u00AD\u0007\u007F\u0081"),
                         QStringLiteral("Ω ≠ ∞\u2028zwei\u2029drei"),
                         QStringLiteral("Кошка\r\n😀^\u00A0")};
        monkey.start = [this] {
            world = std::make_unique<World>(withArgument);
            monkey.dialogs.files = world->Files();
            UseApplicationFont(DesktopFont()); // the windows as a desktop shows them
            CreateForms();
            RandSeed = 20261216;
            fMainForm->show();
            judged = 0;
            lastCounted = 0;
            light = Light::Other;
            before.clear();
            files.clear();
            for (const auto &f : world->Files())
                if (fs::is_regular_file(f))
                    files[f] = ReadBytes(f);
        };
        monkey.stop = [this] {
            DestroyForms();
            UseApplicationFont(DesignPixelsFont());
            world.reset();
        };
        monkey.checks = {
            [this] { return errorBoxesExpected(); }, [] { return oneLargeWindow(); },
            [] { return noWindowLeftDisabled(); },   [] { return selectionInStep(); },
            [] { return editorListInStep(); },       [] { return lessonsClean(); },
            [this] { return quizCounts(); },         [this] { return savedFilesLoadAgain(); },
            [] { return fieldsShowWhatIsRead(); },   [] { return editorCaption(); },
        };
        // Every text whole, no control over another, in every window the step left visible.
        monkey.checks.push_back([] { return LayoutProblemsOfVisibleWindows(); });
    }

    std::string errorBoxesExpected() const
    {
        for (const QString &text : monkey.dialogs.errorBoxes)
            if (!expectedError(text))
                return "unexpected error box: " + text.toStdString();
        return {};
    }

    static std::string oneLargeWindow()
    {
        int visible = 0;
        for (QWidget *w : VisibleWindows())
            if (name(w) == "fMainForm" || name(w) == "fEditor" || name(w) == "fTrainer")
                ++visible;
        return visible > 1 ? "more than one of the main window, editor and trainer is visible" : "";
    }

    // A window is disabled only while a dialog that disables it is open.
    static std::string noWindowLeftDisabled()
    {
        bool dialogOpen = false;
        for (QWidget *w : VisibleWindows())
            for (const char *dialog :
                 {"fChoose", "fEditName", "fChoose2", "fSettings", "fLexikon", "fVokabeln"})
                dialogOpen = dialogOpen || name(w) == dialog;
        if (dialogOpen)
            return {};
        for (QWidget *w : QApplication::topLevelWidgets())
            if (!w->objectName().isEmpty() && w->objectName().startsWith('f') && !w->isEnabled())
                return name(w).toStdString() + " is disabled with no dialog open";
        return {};
    }

    // The lesson selection's list and FIndices: equally long, every index a lesson of the set.
    static std::string selectionInStep()
    {
        const std::size_t lines = rows(fChoose2, "listLessons").size();
        if (lines != fChoose2->FIndices.size())
            return "listLessons has " + std::to_string(lines) + " lines, FIndices " +
                   std::to_string(fChoose2->FIndices.size());
        const int lessons = static_cast<int>(fTrainer->FLessons->GetItems().size());
        for (int index : fChoose2->FIndices)
            if (index < 0 || index >= lessons)
                return "FIndices names lesson " + std::to_string(index) + " of " + std::to_string(lessons);
        return {};
    }

    // listVokabel shows the words of the lesson the editor has selected, the label its count.
    static std::string editorListInStep()
    {
        std::vector<std::string> words;
        if (fEditor->IsLessonSelected() && fEditor->Lessons()) {
            const auto &lessons = fEditor->Lessons()->GetItems();
            const int index = fEditor->LessonIndex();
            if (index < 0 || index >= static_cast<int>(lessons.size()))
                return "the editor has lesson " + std::to_string(index) + " of " +
                       std::to_string(lessons.size()) + " selected";
            words = lessons[static_cast<std::size_t>(index)]->GetWordList();
        }
        if (rows(fEditor, "listVokabel") != words)
            return "listVokabel does not show the selected lesson's words";
        const QString count = QStringLiteral("Anzahl: %1").arg(words.size());
        if (fEditor->labelAnzahl->text() != count)
            return "labelAnzahl reads \"" + fEditor->labelAnzahl->text().toStdString() + "\", not \"" +
                   count.toStdString() + "\"";
        return {};
    }

    static std::string lessonsClean()
    {
        for (const TLessons *set : {fEditor->Lessons(), fTrainer->FLessons.get()}) {
            if (!set)
                continue;
            for (const auto &lesson : set->GetItems())
                if (std::string bad = badLesson(*lesson, set == fEditor->Lessons()); !bad.empty())
                    return bad;
        }
        return badLesson(*fTrainer->FVocabulary, false);
    }

    // Right and wrong add up to the answers judged since the quiz was last set up (each judged
    // answer turns the light from yellow to green or red; setting up resets the counts); the queue of a ready
    // quiz names entries of the quiz lesson.
    std::string quizCounts()
    {
        const QuizEngine &quiz = fTrainer->Engine();
        const Light now = lightOf(*fTrainer);
        const int counted = quiz.right() + quiz.wrong();
        if (counted < lastCounted) // set up afresh
            judged = 0;
        if (light == Light::Yellow && now == Light::Judged)
            ++judged;
        light = now;
        lastCounted = counted;
        if (counted != judged)
            return "right + wrong is " + std::to_string(counted) + ", answers judged " +
                   std::to_string(judged);
        // A queue is used only while a quiz is ready; without one it keeps what it held.
        const int entries = static_cast<int>(fTrainer->FVocabulary->GetItems().size());
        for (int q : quiz.ready() ? quiz.queue() : std::deque<int>())
            if (q < 0 || q >= entries)
                return "the queue names entry " + std::to_string(q) + " of " + std::to_string(entries);
        return {};
    }

    // Every input of every window, shown or not: the characters it shows are the ones the
    // program reads from it (as a whole and line by line), and none of them is NUL.
    static std::string fieldsShowWhatIsRead()
    {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            for (auto *edit : window->findChildren<TEdit *>()) {
                const QString shown = edit->text();
                if (W1252ToQString(edit->Text()) != shown || shown.contains(QChar(u'\0')))
                    return edit->objectName().toStdString() + " shows other characters than it gives";
            }
            for (auto *memo : window->findChildren<TMemo *>()) {
                QString shown = memo->document()->toRawText();
                shown.replace(QChar::ParagraphSeparator, QLatin1String("\r\n"));
                if (W1252ToQString(memo->Text()) != shown || shown.contains(QChar(u'\0')))
                    return memo->objectName().toStdString() + " shows other characters than it gives";
                const std::vector<std::string> lines = memo->Lines();
                QTextBlock block = memo->document()->begin();
                for (std::size_t i = 0; i < lines.size(); ++i, block = block.next())
                    if (W1252ToQString(lines[i]) != block.text())
                        return memo->objectName().toStdString() + " gives line " + std::to_string(i) +
                               " otherwise than it shows it";
            }
        }
        return {};
    }

    // The editor's caption is its file's path, or "Editor" without one, and " *" exactly while
    // the document is unsaved; every window's title is its caption as the window system gets it.
    static std::string editorCaption()
    {
        const QString path = fEditor->GetFileName().empty()
                                 ? QStringLiteral("Editor")
                                 : QFile::decodeName(fEditor->GetFileName().c_str());
        const QString expected = fEditor->IsSaved() ? path : path + QStringLiteral(" *");
        if (fEditor->Caption() != expected)
            return "the editor's caption is \"" + fEditor->Caption().toStdString() + "\", not \"" +
                   expected.toStdString() + "\"";
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *form = qobject_cast<TForm *>(w);
                form && form->windowTitle() != WindowTitleFor(form->Caption()))
                return form->objectName().toStdString() + " has a title that is not its caption";
        return {};
    }

    // A file that changed holds what the editor had in memory, now or before the step (a New
    // or Open saves the old document before it replaces it): the whole document, saved, or
    // one of its lessons, exported.
    std::string savedFilesLoadAgain()
    {
        std::vector<std::string> texts = before;
        if (const TLessons *doc = fEditor->Lessons()) {
            texts.push_back(doc->BuildText());
            for (const auto &lesson : doc->GetItems())
                texts.push_back(lesson->BuildText());
        }
        before.assign(texts.begin() + static_cast<std::ptrdiff_t>(before.size()), texts.end());
        for (const auto &path : world->Files()) {
            if (!fs::is_regular_file(path))
                continue;
            std::string bytes = ReadBytes(path);
            auto known = files.find(path);
            if (known != files.end() && known->second == bytes)
                continue;
            files[path] = bytes;
            if (std::find(texts.begin(), texts.end(), bytes) == texts.end())
                return path.filename().string() +
                       " changed but holds neither the document nor one of its lessons";
            // What was written reads back to the same bytes, as a lesson file or a single lesson.
            TLessons again;
            TVocabulary single;
            try {
                again.LoadFromFile(path);
            } catch (const std::exception &) {
            }
            try {
                single.LoadFromFile(path);
            } catch (const std::exception &) {
            }
            if (again.BuildText() != bytes && single.BuildText() != bytes)
                return "the saved " + path.filename().string() + " does not load to what was saved";
        }
        return {};
    }

    // Runs a seed; on failure shrinks it, prints the steps and writes them to a file.
    void RunSeed(std::uint32_t seed, int steps)
    {
        withArgument = seed % 2 == 1;
        const Monkey::Run run = monkey.Record(seed, steps);
        std::cout << "monkey seed " << seed << ": " << run.steps.size() << " steps"
                  << (run.failure.empty() ? "" : ", failed") << " (";
        for (const auto &[kind, count] : run.acted)
            std::cout << ' ' << kind.toStdString() << ' ' << count;
        std::cout << " )" << std::endl;
        if (run.failure.empty())
            return;
        const auto shortest = monkey.Shrink(run.steps);
        const std::string file = "monkey-failure-" + std::to_string(seed) + ".steps";
        QFile out(QString::fromStdString(file));
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        QTextStream text(&out);
        text << (withArgument ? "argument\n" : "no argument\n");
        QString listing;
        for (const MonkeyStep &s : shortest) {
            text << s.ToString() << '\n';
            listing += s.ToString() + '\n';
        }
        ADD_FAILURE() << "seed " << seed << " failed after " << run.steps.size() << " steps: " << run.failure
                      << "\nshrunk to " << shortest.size()
                      << " steps (replay: MERKWERK_MONKEY_REPLAY=" << file << "):\n"
                      << listing.toStdString() << "which fails with: " << monkey.Replay(shortest);
    }

    Monkey monkey;
    std::unique_ptr<World> world;
    std::map<fs::path, std::string> files; // the bytes of each file as last seen
    std::vector<std::string> before;       // the editor's document and lessons before the step
    int judged = 0;
    int lastCounted = 0;
    Light light = Light::Other;
    bool withArgument = false;
};

} // namespace

TEST_F(MonkeyTest, FixedSeeds)
{
    if (std::getenv("MERKWERK_MONKEY_SEED") || std::getenv("MERKWERK_MONKEY_REPLAY"))
        GTEST_SKIP() << "a chosen seed or replay runs instead";
    // 50,000 steps over twenty seeds, half of them started with a lesson file as argument.
    for (std::uint32_t seed = 1; seed <= 20; ++seed)
        RunSeed(seed, 2500);
}

TEST_F(MonkeyTest, ChosenSeedOrReplay)
{
    if (const char *replay = std::getenv("MERKWERK_MONKEY_REPLAY")) {
        QFile in(QString::fromUtf8(replay));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << replay;
        QTextStream text(&in);
        withArgument = text.readLine() == QLatin1String("argument");
        std::vector<MonkeyStep> steps;
        while (!text.atEnd()) {
            MonkeyStep s;
            ASSERT_TRUE(MonkeyStep::FromString(text.readLine(), s));
            steps.push_back(s);
        }
        EXPECT_EQ(monkey.Replay(steps), "");
        return;
    }
    const char *chosen = std::getenv("MERKWERK_MONKEY_SEED");
    if (!chosen)
        GTEST_SKIP() << "set MERKWERK_MONKEY_SEED (a number or \"random\")";
    const std::uint32_t seed =
        std::string(chosen) == "random"
            ? static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count())
            : static_cast<std::uint32_t>(std::stoul(chosen));
    const char *count = std::getenv("MERKWERK_MONKEY_STEPS");
    std::cout << "monkey seed " << seed << '\n';
    RunSeed(seed, count ? std::stoi(count) : 5000);
}

// The monkey itself: a fault planted in the checks is found, shrunk to the few steps that
// reach it, and the shrunk steps replay it.
TEST_F(MonkeyTest, FindsShrinksAndReplaysAPlantedFault)
{
    monkey.checks.push_back([] {
        for (QWidget *w : VisibleWindows())
            if (name(w) == "fSettings")
                return std::string("planted: the quiz settings dialog is open");
        return std::string();
    });
    Monkey::Run run;
    std::uint32_t seed = 1;
    for (; seed < 50 && run.failure.empty(); ++seed)
        run = monkey.Record(seed, 300);
    ASSERT_EQ(run.failure, "planted: the quiz settings dialog is open");
    const auto shortest = monkey.Shrink(run.steps);
    EXPECT_LE(shortest.size(), 3U);
    EXPECT_LE(shortest.size(), run.steps.size());
    EXPECT_EQ(monkey.Replay(shortest), run.failure);
}

// The same with a fault that only the wider alphabet reaches: a no-break space typed or pasted
// into any input, found within the steps a fixed seed runs and shrunk to the few that matter.
TEST_F(MonkeyTest, ShrinksAFaultOfTheWiderAlphabet)
{
    monkey.checks.push_back([] {
        for (QWidget *w : VisibleWindows())
            for (auto *edit : w->findChildren<TEdit *>())
                if (edit->isVisible() && edit->Text().find('\xA0') != std::string::npos)
                    return std::string("planted: an input shows a no-break space");
        return std::string();
    });
    Monkey::Run run;
    for (std::uint32_t seed = 1; seed < 20 && run.failure.empty(); ++seed)
        run = monkey.Record(seed, 2500);
    ASSERT_EQ(run.failure, "planted: an input shows a no-break space");
    const auto shortest = monkey.Shrink(run.steps);
    EXPECT_LE(shortest.size(), 3U);
    EXPECT_EQ(monkey.Replay(shortest), run.failure);
    // The step that types or pastes it keeps its text through the step file.
    MonkeyStep again;
    ASSERT_TRUE(MonkeyStep::FromString(shortest.back().ToString(), again));
    EXPECT_EQ(again.text, shortest.back().text);
    // Control characters, separators and backslashes come back from a step file as they went.
    MonkeyStep odd;
    odd.kind = MonkeyStep::Kind::Paste;
    odd.text = QStringLiteral("a") + QChar(u'\0') + QStringLiteral("\u2029\u2028\t\r\n\\u0041\u007F\u0001");
    ASSERT_TRUE(MonkeyStep::FromString(odd.ToString(), again));
    EXPECT_EQ(again.text, odd.text);
}
