// Setting up a random quiz: the queue over a large quiz lesson, and the same through the
// engine's InitQuiz with a window that does nothing.

#include "lessons/Lessons.h"
#include "platform/Random.h"
#include "trainer/QuizEngine.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void BM_RandomQueueOrder(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    RandSeed = 20240601u;
    for (auto _ : state)
        benchmark::DoNotOptimize(RandomQueueOrder(n));
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RandomQueueOrder)
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Arg(10000000)
    ->Unit(benchmark::kMillisecond);

// Supplies the engine with a lesson and constant settings and ignores all output, so that the
// measurement holds the engine's work and not that of real widgets.
class SilentWindow : public QuizWindow {
public:
    explicit SilentWindow(int n)
    {
        TVocabelRef entry = TVocabel::New();
        entry->SetVokabel("Haus");
        entry->AddBedeutung("house");
        // One entry is made and added n times, which gives a lesson of the wanted length without
        // composing n different words.
        for (int i = 0; i < n; ++i)
            lesson.AddVokabel(entry);
    }
    // Handed out by reference, so the window must live as long as an engine that reads its lesson.
    const TVocabulary &quizLesson() const override { return lesson; }
    void setGoCaption(const std::string &) override {}
    void setGoEnabled(bool) override {}
    bool statusEmpty() const override { return false; }
    void setStatusText(const std::string &) override {}
    void appendStatusLine(const std::string &) override {}
    void setWordText(const std::string &) override {}
    std::string wordText() const override { return {}; }
    void setWordReadOnly(bool) override {}
    void focusWord() override {}
    void setMeaningLines(const std::vector<std::string> &) override {}
    void clearMeanings() override {}
    std::vector<std::string> meaningLines() const override { return {}; }
    void deleteMeaningLinesFrom(int) override {}
    void setMeaningsReadOnly(bool) override {}
    void focusMeanings() override {}
    void setRemarkText(const std::string &) override {}
    void setLight(LightColour) override {}
    void setQuizMenuEnabled(bool) override {}
    bool viewMode() const override { return false; }
    void setTitle(const std::string &) override {}
    void setPanelText(int, const std::string &) override {}
    void startClock() override {}
    void stopClock() override {}
    bool clockRunning() const override { return false; }
    void showInformation(const std::string &) override {}
    int directionSetting() const override { return 2; }
    int orderSetting() const override { return 0; }
    bool repeatWrongSetting() const override { return true; }
    bool remarkAtOnceSetting() const override { return true; }

    TVocabulary lesson;
};

// The whole queue: the engine's copy of it waits until the draw is through.
void BM_InitQuizRandomOrder(benchmark::State &state)
{
    SilentWindow window(static_cast<int>(state.range(0)));
    QuizEngine engine(window);
    RandSeed = 20240601u;
    for (auto _ : state) {
        engine.InitQuiz(true);
        benchmark::DoNotOptimize(engine.queue().size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_InitQuizRandomOrder)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

// What the user waits for: the quiz set up and its first question posed, while the rest of
// the order is still being drawn (and the draw before is stopped).
void BM_InitQuizToFirstQuestion(benchmark::State &state)
{
    SilentWindow window(static_cast<int>(state.range(0)));
    QuizEngine engine(window);
    RandSeed = 20240601u;
    for (auto _ : state) {
        engine.InitQuiz(true);
        engine.btnGoClick();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_InitQuizToFirstQuestion)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
