// The meanings field with many lines, through the real handlers offscreen: "ä&ndern" on an
// entry of n meanings, each with trailing blanks that the setting trims (every line changes);
// "&hinzufügen" with n pasted lines; and the trainer judging an answer of n lines against an
// entry of n meanings. At 1,000, 10,000 and 100,000 lines, with the fitted complexity.
// Build with -DMERKWERK_BENCH=ON, Release.

#include "BenchWorld.h"

#include "editor/uChoose.h"
#include "editor/uEditor.h"
#include "platform/AppPaths.h"
#include "shell/Program.h"
#include "trainer/uChoose2.h"
#include "trainer/uSettings.h"
#include "trainer/uTrainer.h"
#include "widgets/Application.h"
#include "widgets/Controls.h"
#include "widgets/Dialogs.h"
#include "widgets/ListBox.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QToolButton>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

Answerer answers;
fs::path benchDir;

std::string meaning(int i, const char *tail)
{
    return "meaning " + std::to_string(i) + tail;
}

// A lesson file of one lesson with one entry of n meanings.
fs::path entryFile(int n, const char *tail)
{
    std::string line = "Wort^";
    for (int i = 0; i < n; ++i)
        line += meaning(i, tail) + "^";
    const fs::path path = benchDir / ("entry" + std::to_string(n) + ".lek");
    std::ofstream(path, std::ios::binary) << "L\r\n" << line << "\r\n";
    return path;
}

void openInEditor(const fs::path &path)
{
    fEditor->SetSaved(true);
    answers.file = path;
    fEditor->VorhandeneLektionsdateiffnen1Click();
    fChoose->listLessons->SetItemIndex(0);
    fChoose->btnEditClick();
}

void BM_ChangeEntryOfManyMeanings(benchmark::State &state)
{
    CreateForms();
    fEditor->show();
    const int n = static_cast<int>(state.range(0));
    openInEditor(entryFile(n, "  "));
    fEditor->mnuLeerzeichen->setChecked(true);
    for (auto _ : state) {
        state.PauseTiming();
        fEditor->listVokabel->SetItemIndex(0);
        fEditor->listVokabelClick();
        state.ResumeTiming();
        fEditor->btnChange->click();
    }
    state.SetComplexityN(n);
    DestroyForms();
}

void BM_AddPastedLines(benchmark::State &state)
{
    CreateForms();
    fEditor->show();
    const int n = static_cast<int>(state.range(0));
    openInEditor(entryFile(1, ""));
    std::string text;
    for (int i = 0; i < n; ++i)
        text += meaning(i, "\r\n");
    for (auto _ : state) {
        state.PauseTiming();
        fEditor->memoBedeutungen->SetText(text);
        state.ResumeTiming();
        fEditor->btnAdd->click();
    }
    state.SetComplexityN(n);
    DestroyForms();
}

void BM_JudgeAnswerOfManyLines(benchmark::State &state)
{
    CreateForms();
    const int n = static_cast<int>(state.range(0));
    fSettings->radioRichtung->SetItemIndex(0);
    fSettings->chkFehler->setChecked(true); // the entry stays to be asked again
    fTrainer->show();
    answers.file = entryFile(n, "");
    fTrainer->Lektionsdateiffnen1->trigger();
    fChoose2->listFile->SetItemIndex(0);
    fChoose2->SpeedButton2->click();
    fChoose2->btnOK->click();
    // The right answer, backwards, and three empty lines that go.
    std::string answer;
    for (int i = n; i-- > 0;)
        answer += meaning(i, "\r\n");
    answer += "\r\n\r\n\r\n";
    for (auto _ : state) {
        state.PauseTiming();
        fTrainer->btnGo->click(); // poses the question
        fTrainer->memoBedeutungen->SetText(answer);
        state.ResumeTiming();
        fTrainer->btnGo->click(); // judges it
    }
    state.SetComplexityN(n);
    DestroyForms();
}

} // namespace

BENCHMARK(BM_ChangeEntryOfManyMeanings)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(BM_AddPastedLines)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(BM_JudgeAnswerOfManyLines)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

int main(int argc, char **argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const BenchWorld world("merkwerk-meanings-bench");
    benchDir = world.dir;
    TApplication app(argc, argv);
    TDialogBackend *previous = SetDialogBackend(&answers);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SetDialogBackend(previous);
    return 0;
}
