// The editor's entry operations through the real handlers, offscreen, on a lesson of 1,000
// and of 100,000 entries; and saving a 1,000,000-entry lesson file from the editor beside
// cp followed by sync of the same file. Build with -DMERKWERK_BENCH=ON, Release.

#include "Generator.h"

#include "editor/uChoose.h"
#include "editor/uEditName.h"
#include "editor/uEditor.h"
#include "platform/AppPaths.h"
#include "widgets/Application.h"
#include "widgets/Controls.h"
#include "widgets/Dialogs.h"
#include "widgets/ListBox.h"

#include <QPushButton>
#include <QToolButton>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Every file dialog returns the path set last; every box is answered with its first button.
class FixedDialogs : public TDialogBackend {
public:
    fs::path next;
    int MessageBox(QWidget *, const TMessageBoxSetup &) override { return 0; }
    std::optional<fs::path> FileDialog(QWidget *, const TFileDialogSetup &) override { return next; }
};

// The dialog backend is registered by address, so this object has to outlive its use; main
// unregisters it before the program ends.
FixedDialogs dialogs;
// Set in main before the benchmarks run; the files written here go with the folder at the end.
fs::path benchDir;

fs::path writeFile(const std::string &name, const std::string &bytes)
{
    const fs::path path = benchDir / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// Opens the file in the editor and selects its first lesson, as a user would.
void openAndSelect(const fs::path &path)
{
    // The benchmarks share one editor, and the one before may have left unsaved changes. They are
    // marked as saved before another file is opened.
    if (!fEditor->IsSaved())
        fEditor->SetSaved(true);
    // Must be set before the click below, whose file dialog is answered with this path.
    dialogs.next = path;
    fEditor->VorhandeneLektionsdateiffnen1Click();
    fChoose->listLessons->SetItemIndex(0);
    fChoose->btnEditClick();
}

// Handles the events now pending. Called inside the timed part, it makes work that a click only
// posted, such as repaints, count towards that click.
void settle()
{
    QCoreApplication::processEvents();
}

// Writes the file afresh with the same generator seed, so benchmarks of the same size start from
// equal lessons whatever an earlier one did to its own. This happens before the timing loop.
void openLesson(const benchmark::State &state)
{
    const auto entries = static_cast<std::size_t>(state.range(0));
    openAndSelect(writeFile("lesson" + std::to_string(entries) + ".lek", GenerateLessonFile(1, entries)));
    settle();
}

void BM_Add(benchmark::State &state)
{
    openLesson(state);
    for (auto _ : state) {
        // Filling the fields is preparation, so the clock stands still until the click.
        state.PauseTiming();
        fEditor->edtVokabel->SetText("Wort");
        fEditor->memoBedeutungen->SetText("word");
        state.ResumeTiming();
        fEditor->btnAdd->click();
        settle();
    }
}

void BM_Change(benchmark::State &state)
{
    openLesson(state);
    // Taken from the starting size, 500 for 1,000 entries, and kept for all passes.
    const int middle = static_cast<int>(state.range(0) / 2);
    for (auto _ : state) {
        state.PauseTiming();
        fEditor->listVokabel->SetItemIndex(middle);
        fEditor->edtVokabel->SetText("anders");
        state.ResumeTiming();
        fEditor->btnChange->click();
        settle();
    }
}

void BM_Delete(benchmark::State &state)
{
    openLesson(state);
    for (auto _ : state) {
        state.PauseTiming();
        // Worked out anew in each pass because the list shrinks: 1,000 entries give index 500,
        // then 999 give 499.
        fEditor->listVokabel->SetItemIndex(fEditor->listVokabel->Count() / 2);
        state.ResumeTiming();
        fEditor->btnDelete->click();
        settle();
    }
}

void BM_Move(benchmark::State &state)
{
    openLesson(state);
    // Selected once, before the loop. The middle leaves room on both sides: from 500, 200 moves of
    // one place end at 300 or 700, clear of the ends.
    fEditor->listVokabel->SetItemIndex(static_cast<int>(state.range(0) / 2));
    for (auto _ : state) {
        fEditor->SpeedButton1->click(); // the moved entry stays selected
        settle();
    }
}

// 1,000 lessons, 1,000,000 entries: the editor's Save, and cp + sync of the same file.
fs::path bigFile()
{
    // Generated at the first call and then shared by the two benchmarks below, both of which ask
    // for it before their loops.
    static const fs::path path = writeFile("big.lek", GenerateLessonFile(1000, 1000000));
    return path;
}

void BM_SaveMillion(benchmark::State &state)
{
    openAndSelect(bigFile());
    for (auto _ : state) {
        state.PauseTiming();
        // Puts the editor back into the unsaved state before each save, so that the passes start
        // alike.
        fEditor->SetSaved(false);
        state.ResumeTiming();
        // Triggering the action runs its connected handler before returning, so the save falls
        // within the timed part.
        fEditor->Lektionsdateispeichern1->trigger();
    }
}

void BM_CopyAndSyncMillion(benchmark::State &state)
{
    // The quotes keep a temporary path with spaces in one piece. Because of &&, a failure of
    // either command gives a nonzero status. The time includes starting the shell and both
    // programs.
    const std::string command = "cp '" + bigFile().string() + "' '" + (benchDir / "copy.lek").string() +
                                "' && sync '" + (benchDir / "copy.lek").string() + "'";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("cp failed");
    }
}

} // namespace

// The fixed count keeps a lesson near its nominal size, since adding and deleting change it: 200
// deletions from 1,000 entries still leave 800. A count chosen by the library could run far beyond
// that.
BENCHMARK(BM_Add)->Arg(1000)->Arg(100000)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Change)->Arg(1000)->Arg(100000)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Delete)->Arg(1000)->Arg(100000)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Move)->Arg(1000)->Arg(100000)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveMillion)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyAndSyncMillion)->Iterations(5)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Qt chooses its platform when the application object is created, so this has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    benchDir = fs::temp_directory_path() / ("merkwerk-editor-bench-" + std::to_string(::getpid()));
    fs::create_directories(benchDir);
    SetExeDirForTests(benchDir); // the settings file, read at the editor's creation
    TApplication app(argc, argv);
    SetDialogBackend(&dialogs);
    fEditor = new TfEditor();
    fChoose = new TfChoose();
    fEditName = new TfEditName();
    fChoose->SetEditor(fEditor);
    fEditName->SetChoose(fChoose);
    fEditor->show();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // The windows go before the application object, which lives until main returns, as Qt requires
    // of widgets. The dialog backend stays registered until they are gone.
    delete fEditName;
    delete fChoose;
    delete fEditor;
    SetDialogBackend(nullptr);
    std::error_code ec;
    fs::remove_all(benchDir, ec);
    return 0;
}
