// The trainer's windows, offscreen, through their real handlers: one press of the Go button
// over quiz lessons of 1,000 and 1,000,000 entries, the way from "OK" in the lesson selection
// to the first question, and a lexicon search by meaning that shows ~75,000 lines.
// Everything the program writes (settings, file-type binding) goes to a temporary folder.

#include "BenchWorld.h"
#include "Generator.h"

#include "lessons/Lessons.h"
#include "platform/AppPaths.h"
#include "shell/Program.h"
#include "trainer/uChoose2.h"
#include "trainer/uLexikon.h"
#include "trainer/uSettings.h"
#include "trainer/uTrainer.h"
#include "widgets/Application.h"
#include "widgets/Controls.h"
#include "widgets/Dialogs.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct Scratch : BenchWorld {
    Scratch() : BenchWorld("merkwerk-trainer-bench") {}
    // A generated lesson file of 100 lessons (MERKWERK_BENCH_LESSONS sets another count),
    // written once per size.
    const fs::path &File(std::size_t entries)
    {
        fs::path &p = files[entries];
        if (p.empty()) {
            const char *count = std::getenv("MERKWERK_BENCH_LESSONS");
            const std::size_t lessons = count ? std::strtoul(count, nullptr, 10) : 100;
            p = dir / ("lessons-" + std::to_string(entries) + ".lek");
            std::ofstream(p, std::ios::binary) << GenerateLessonFile(lessons, entries);
        }
        return p;
    }
    std::map<std::size_t, fs::path> files;
    Answerer answers;
};

Scratch *scratch = nullptr;

// Opens the file in the trainer and chooses all its lessons (">>", "OK").
void OpenAndChooseAll(std::size_t entries)
{
    scratch->answers.file = scratch->File(entries);
    fTrainer->Lektionsdateiffnen1->trigger();
    fChoose2->SpeedButton1->click();
    fChoose2->btnOK->click();
}

// Word asked for shown meanings, entries as entered, wrong answers not repeated: every
// second press poses, every other judges a typed answer.
void QuizSettings()
{
    fSettings->radioRichtung->SetItemIndex(1);
    fSettings->radioReihenfolge->SetItemIndex(1);
    fSettings->chkFehler->setChecked(false);
}

void BM_GoPress(benchmark::State &state)
{
    CreateForms();
    fTrainer->show();
    QuizSettings();
    OpenAndChooseAll(static_cast<std::size_t>(state.range(0)));
    int presses = 0;
    for (auto _ : state) {
        if (presses % 2 == 1)
            fTrainer->edtVokabel->SetText(presses % 4 == 1 ? "falsch" : "Haus");
        fTrainer->btnGo->click();
        ++presses;
    }
    state.counters["entries"] = static_cast<double>(fTrainer->FVocabulary->GetItems().size());
    DestroyForms();
}
// 200 questions: 400 presses.
BENCHMARK(BM_GoPress)->Arg(1000)->Arg(1000000)->Iterations(400)->Unit(benchmark::kMicrosecond);

void BM_OkToFirstQuestion(benchmark::State &state)
{
    CreateForms();
    fTrainer->show();
    QuizSettings();
    fSettings->radioReihenfolge->SetItemIndex(0); // random order, the default
    scratch->answers.file = scratch->File(static_cast<std::size_t>(state.range(0)));
    fTrainer->Lektionsdateiffnen1->trigger();
    fChoose2->SpeedButton1->click();
    for (auto _ : state) {
        fChoose2->btnOK->click();
        fTrainer->btnGo->click();
        state.PauseTiming();
        fTrainer->Lektionenauswhlen1->trigger();
        fChoose2->SpeedButton1->click();
        state.ResumeTiming();
    }
    fChoose2->close();
    DestroyForms();
}
// MERKWERK_BENCH_TEN_MILLION=1 adds ten million entries (a 371 MB file), to compare per entry.
void OkSizes(benchmark::internal::Benchmark *bench)
{
    bench->Arg(1000000);
    if (std::getenv("MERKWERK_BENCH_TEN_MILLION"))
        bench->Arg(10000000);
}
BENCHMARK(BM_OkToFirstQuestion)->Apply(OkSizes)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_LexikonSearch(benchmark::State &state)
{
    CreateForms();
    fTrainer->show();
    scratch->answers.file = scratch->File(1000000);
    fTrainer->Lektionsdateiffnen1->trigger();
    fChoose2->close();
    // "tree" is in about one entry in thirteen ("tree", "street"): ~75,000 lines.
    const std::string text = benchSearchText;
    fTrainer->Benutzen1->trigger();
    fLexikon->edtSuchtext->SetText(text);
    fLexikon->radioModus->SetItemIndex(1);
    for (auto _ : state) {
        fLexikon->btnSeek->click();
        state.PauseTiming();
        fLexikon->memoErgebnis->SetText({});
        state.ResumeTiming();
    }
    fLexikon->btnSeek->click();
    state.SetLabel(text);
    state.counters["lines"] = fLexikon->memoErgebnis->LineCount();
    fLexikon->close();
    DestroyForms();
}
BENCHMARK(BM_LexikonSearch)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    TApplication app(argc, argv);
    Scratch s;
    scratch = &s;
    TDialogBackend *previous = SetDialogBackend(&s.answers);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SetDialogBackend(previous);
    return 0;
}
