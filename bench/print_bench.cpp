// Printing large lessons: the list's preview of 100,000 entries until its first page is on
// the screen, and the PDF of 1,000,000 entries (48,190 pages) with the process's peak
// memory, each beside reading the same lessons in the same run.
//   print_bench preview [entries] [runs]   time to the preview's first page: Qt's preview
//                                   against the program's, side by side, medians
//   print_bench pdf [entries]       PDF written: time, pages, peak memory against the
//                                   memory with the lessons read (the program's, loaded)
//   print_bench cards [entries]     the same for the cards
// Run offscreen (QT_QPA_PLATFORM=offscreen), best from a Release build.

#include "Generator.h"

#include "lessons/Lessons.h"
#include "print/CardPrint.h"
#include "print/ListPrint.h"
#include "widgets/PrintDialogs.h"

#include <QApplication>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// A line of /proc/self/status in KiB: VmRSS now, VmHWM the peak so far.
long StatusKiB(const char *key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(std::strlen(key) + 1));
    }
    return -1;
}

struct TLoaded {
    TLessons set;
    std::unique_ptr<TVocabulary> chosen = std::make_unique<TVocabulary>();
    TPrintJob job;
    double seconds = 0;
};

// Every lesson of a generated file read and chosen, as the lesson selection's ">>" and "OK" do.
std::unique_ptr<TLoaded> Load(std::size_t entries, const std::filesystem::path &file)
{
    {
        std::ofstream(file, std::ios::binary) << GenerateLessonFile(entries / 1000, entries);
    }
    auto loaded = std::make_unique<TLoaded>();
    const auto start = Clock::now();
    loaded->set.LoadFromFile(file);
    for (const auto &lesson : loaded->set.GetItems()) {
        loaded->job.lessons.push_back(
            {lesson->GetName(), loaded->chosen->GetItems().size(), lesson->GetItems().size()});
        loaded->chosen->Append(*lesson);
    }
    loaded->seconds = Seconds(start);
    loaded->job.entries = &loaded->chosen->GetItems();
    loaded->job.fileName = QString::fromStdString(file.filename().string());
    loaded->job.date = QDate::currentDate();
    return loaded;
}

std::unique_ptr<QPrinter> Printer()
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    return printer;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Until the first page is on the screen: Qt's print preview, which records every page before
// it shows one (what the program had before), against the program's own, which lays the
// pages out in one pass and paints only those it shows. Interleaved runs, medians.
int Preview(std::size_t entries, const std::filesystem::path &dir, int runs)
{
    const auto loaded = Load(entries, dir / "preview.lek");
    auto printer = Printer();
    int pages = 0;
    const auto qt = [&] {
        QPrintPreviewWidget preview(printer.get());
        preview.resize(800, 1000);
        QObject::connect(&preview, &QPrintPreviewWidget::paintRequested,
                         [&](QPrinter *p) { pages = PrintList(*p, loaded->job, {}); });
        const auto start = Clock::now();
        preview.show();
        preview.updatePreview();
        QApplication::processEvents();
        return Seconds(start);
    };
    int ownPages = 0;
    int painted = 0;
    const auto own = [&](bool cards) {
        TPreviewDialog dialog(nullptr, *printer);
        dialog.resize(1000, 1200);
        std::unique_ptr<TPagedPrint> paged;
        dialog.OnLayOut = [&](QPrinter &p) {
            paged = cards ? LayOutCards(p, loaded->job) : LayOutList(p, loaded->job, {});
            return paged->PageCount();
        };
        dialog.OnPaintPage = [&](QPainter &painter, int page) { paged->PaintPage(painter, page); };
        const auto start = Clock::now();
        dialog.LayOutAnew();
        dialog.show();
        while (dialog.PaintedPages() == 0 && Seconds(start) < 60)
            QApplication::processEvents();
        const double seconds = Seconds(start);
        ownPages = dialog.PageCount();
        painted = dialog.PaintedPages();
        return seconds;
    };
    // The cost of the layout alone, as the program's preview makes it.
    const auto layout = [&] {
        const auto start = Clock::now();
        LayOutList(*printer, loaded->job, {});
        return Seconds(start);
    };
    std::vector<double> before, after, laidOut;
    for (int r = 0; r < runs; ++r) {
        before.push_back(qt());
        after.push_back(own(false));
        laidOut.push_back(layout());
    }
    const double b = Median(before), a = Median(after);
    const int listPages = ownPages, listPainted = painted;
    // The cards' preview once: its layout fits every entry's texts.
    const double cards = own(true);
    std::printf(
        "preview of %zu entries (%d pages; the program's %d, %d painted), first page shown, median of "
        "%d: Qt's preview %.3f s, the program's %.3f s (layout alone %.3f s): %.1fx faster; reading "
        "the lessons %.3f s; the program's preview of the cards (%d pages, %d painted) %.3f s\n",
        entries, pages, listPages, listPainted, runs, b, a, Median(laidOut), b / a, loaded->seconds, ownPages,
        painted, cards);
    return 0;
}

int Pdf(std::size_t entries, const std::filesystem::path &dir, bool cards)
{
    const auto loaded = Load(entries, dir / "pdf.lek");
    // The memory of the lessons read, as the program holds them before it prints.
    const long before = StatusKiB("VmRSS:");
    const long peakBefore = StatusKiB("VmHWM:");
    auto printer = Printer();
    printer->setOutputFormat(QPrinter::PdfFormat);
    const auto out = dir / "out.pdf";
    printer->setOutputFileName(QString::fromStdString(out.string()));
    const auto start = Clock::now();
    const int pages = cards ? PrintCards(*printer, loaded->job) : PrintList(*printer, loaded->job, {});
    const double seconds = Seconds(start);
    const long peak = StatusKiB("VmHWM:");
    std::printf("%s of %zu entries: %d pages, %.1f MiB, written in %.1f s (reading %.2f s, ratio %.0f); "
                "memory with the lessons read %.1f MiB (peak while reading %.1f MiB), peak while printing "
                "%.1f MiB: %.2fx\n",
                cards ? "cards" : "list", entries, pages,
                static_cast<double>(std::filesystem::file_size(out)) / (1 << 20), seconds, loaded->seconds,
                seconds / loaded->seconds, before / 1024.0, peakBefore / 1024.0, peak / 1024.0,
                static_cast<double>(peak) / static_cast<double>(before));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const std::string mode = argc > 1 ? argv[1] : "preview";
    const std::size_t entries = argc > 2 ? std::stoul(argv[2]) : (mode == "preview" ? 100000 : 1000000);
    const auto dir =
        std::filesystem::temp_directory_path() / ("merkwerk-print-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    int rc = 2;
    if (mode == "preview")
        rc = Preview(entries, dir, argc > 3 ? std::stoi(argv[3]) : 3);
    else if (mode == "pdf" || mode == "cards")
        rc = Pdf(entries, dir, mode == "cards");
    else
        std::fprintf(stderr, "usage: print_bench preview [entries] [runs] | pdf|cards [entries]\n");
    std::filesystem::remove_all(dir);
    return rc;
}
