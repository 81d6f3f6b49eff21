// Refilling a list box after every change, as the editor does with a lesson's words: the
// model-based TListBox beside Qt's item-based QListWidget, each shown and repainted once per
// refill. Runs on the offscreen platform.

#include "widgets/ListBox.h"

#include <QApplication>
#include <QListWidget>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> words(int n)
{
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        out.push_back("Vokabel " + std::to_string(i));
    return out;
}

void BM_TListBoxRefill(benchmark::State &state)
{
    const auto items = words(static_cast<int>(state.range(0)));
    TListBox list;
    list.resize(161, 265);
    list.show();
    for (auto _ : state) {
        list.SetItems(items); // a copy per refill, as a caller building its list anew
        list.SetItemIndex(static_cast<int>(items.size()) - 1);
        list.viewport()->repaint();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TListBoxRefill)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_QListWidgetRefill(benchmark::State &state)
{
    QStringList items;
    for (const auto &w : words(static_cast<int>(state.range(0))))
        items << QString::fromStdString(w);
    QListWidget list;
    list.setUniformItemSizes(true);
    list.resize(161, 265);
    list.show();
    for (auto _ : state) {
        list.clear();
        list.addItems(items);
        list.setCurrentRow(static_cast<int>(items.size()) - 1);
        list.viewport()->repaint();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_QListWidgetRefill)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
