/*
 * Prints lessons as ruled tables of word, meanings and remark, or as a test sheet with one column
 * left open for answers and another for points. One walk, Run, serves both measuring and painting,
 * told apart by whether FPainter is set. LayOut has to come first: it walks the whole job without
 * a painter, marks where each page starts and counts the pages. PaintPage then starts the same
 * walk at a page's mark and stops at its end. The two agree only as long as FY moves by the same
 * amounts in both, so every step down the page stands outside the checks for a painter.
 */
#include "print/ListPrint.h"

#include "lessons/Lessons.h"
#include "platform/Random.h"
#include "platform/Win1252.h"
#include "print/TextBlock.h"

#include <QGuiApplication>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>

namespace {

// The values serve as indexes of columns. The first three also have a cell in a row; the fourth is
// just an empty column on the test sheet.
enum TColumn { Word, Meanings, Remark, Points };

class TListPrinter : public TPagedPrint {
public:
    TListPrinter(QPagedPaintDevice &device, const TPrintJob &job, const TListOptions &options);
    // The one pass over the entries: counts the pages and marks where each starts.
    void LayOut();
    int PageCount() const override { return FPages; }
    void PaintPage(QPainter &painter, int page) override;

private:
    // Where a page starts: before the heading of a lesson, or in its table at a row's part.
    struct TMark {
        std::size_t lesson = 0;
        std::size_t entry = 0;
        // How far down the row the page starts, in pixels; 0 is the row's top. Without inTable,
        // neither this nor the entry is read.
        double from = 0;
        bool inTable = false;
    };
    struct TRow {
        // The cell of the hidden column stays empty, so nothing of the answer can be drawn.
        std::array<std::optional<TTextBlock>, 3> cells;
        int hidden = -1; // the answer column of a test sheet
        int answerLines = 0;
        double height = 0;
    };

    TRow MakeRow(const TVocabel &entry, std::size_t index, bool measuring);
    double Snap(const TRow &row, double cut) const;
    // From the start of a page: paints that page, or, measuring, walks on to the end.
    void Run(int page);
    // Ends the page; measuring, marks and starts the next (true), painting, stops (false).
    bool Break(const TMark &next);
    void DrawPart(const TRow &row, double top, double from, double to, bool last);
    void StartPage(bool tableHead);
    void EndPage();
    void DrawColumnHeads();
    void DrawColumnRules();
    QFont Font(double points, bool bold = false) const;

    QPagedPaintDevice &FDevice;
    const TPrintJob &FJob;
    const TListOptions FOptions;
    // Null while measuring, set for the length of PaintPage.
    QPainter *FPainter = nullptr;
    bool FTest;
    double FPt;
    double FWidth;
    double FHeight;
    double FPadX, FPadY, FWriteLine;
    double FHeaderH, FFooterH, FNameLineH, FHeadingH, FColumnHeadH, FLineH;
    // One more entry than there are columns, so column c always reaches from c to c + 1.
    std::vector<double> FColumnX; // left edges, and the right edge last
    QFont FBold, FSmall, FHeading;
    std::unique_ptr<TPrintFont> FBody;
    std::vector<bool> FHideWord; // drawn in the layout, read in the painting
    std::vector<TMark> FMarks;   // one a page
    QPen FRulePen, FWritingPen;
    double FTableTop = 0, FTableBottom = 0; // of the table on the page so far
    // The number of the current page, from 1 once StartPage has run.
    int FPage = 0;
    int FPages = 0;
    // Where the next thing on the page goes, from the top of the printable area.
    double FY = 0;
};

// Works out every measure once, in device pixels, so that measuring and painting use the same
// ones. The job is kept by reference and must outlive the printer; the options are copied.
TListPrinter::TListPrinter(QPagedPaintDevice &device, const TPrintJob &job, const TListOptions &options)
    : FDevice(device), FJob(job), FOptions(options), FTest(options.kind == TListKind::Test),
      FPt(PixelsPerPoint(device))
{
    const QRect paint = device.pageLayout().paintRectPixels(device.logicalDpiX());
    FWidth = paint.width();
    FHeight = paint.height();
    FBody = std::make_unique<TPrintFont>(Font(10), &device);
    FBold = Font(9, true);
    FSmall = Font(8);
    FHeading = Font(13, true);
    FRulePen = QPen(Qt::darkGray, 0.5 * FPt);
    FWritingPen = QPen(Qt::gray, 0.5 * FPt, Qt::DotLine);
    FPadX = 3 * FPt;
    FPadY = 2 * FPt;
    FWriteLine = 20 * FPt;
    FLineH = FBody->LineSpacing();
    // The rule under the file name stands 3 points below the text, which leaves 5 points above the
    // table.
    FHeaderH = QFontMetricsF(FSmall, &device).lineSpacing() + 8 * FPt;
    FFooterH = FHeaderH;
    // Zero for a plain list, so it can be added without asking which kind it is.
    FNameLineH = FTest ? 28 * FPt : 0;
    FHeadingH = QFontMetricsF(FHeading, &device).lineSpacing() + 8 * FPt;
    FColumnHeadH = QFontMetricsF(FBold, &device).lineSpacing() + 2 * FPadY;
    // Each set adds up to 1. A list 1000 wide has its edges at 0, 300, 700 and 1000.
    const std::vector<double> shares =
        FTest ? std::vector<double>{0.28, 0.36, 0.24, 0.12} : std::vector<double>{0.30, 0.40, 0.30};
    double x = 0;
    for (const double s : shares) {
        FColumnX.push_back(x);
        x += s * FWidth;
    }
    // Set to the width itself, so that rounding in the sum cannot shift the right edge.
    FColumnX.push_back(FWidth);
}

QFont TListPrinter::Font(double points, bool bold) const
{
    QFont f = QGuiApplication::font();
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// Builds an entry's cells and its height. The index is the entry's place in the job's list, under
// which its hidden column is remembered.
TListPrinter::TRow TListPrinter::MakeRow(const TVocabel &entry, std::size_t index, bool measuring)
{
    TRow row;
    std::string meanings;
    entry.AppendBedeutungen(meanings, "", "\n");
    std::vector<TParagraph> meaningLines;
    if (!meanings.empty()) {
        for (const QString &m : W1252ToQString(meanings).split(u'\n'))
            meaningLines.push_back({m, FBody.get()});
    }
    std::array<std::vector<TParagraph>, 3> texts{
        std::vector<TParagraph>{{W1252ToQString(entry.VokabelView()), FBody.get()}}, std::move(meaningLines),
        std::vector<TParagraph>{}};
    const std::string remark = entry.GetBemerkung();
    if (!remark.empty())
        texts[Remark].push_back({W1252ToQString(remark), FBody.get()});

    if (FTest) {
        bool hideWord = FOptions.direction == 1;
        // Direction 1 hides the word and 0 the meanings; anything else draws lots for each entry.
        if (FOptions.direction != 0 && FOptions.direction != 1) {
            // Drawn only while measuring. A new draw in painting could hide the other column,
            // change the row's height and no longer match the page marks.
            if (measuring)
                FHideWord[index] = Random(2) == 1;
            hideWord = FHideWord[index];
        }
        row.hidden = hideWord ? Word : Meanings;
    }
    double content = 0;
    for (int c = 0; c < 3; ++c) {
        const double width =
            FColumnX[static_cast<std::size_t>(c) + 1] - FColumnX[static_cast<std::size_t>(c)];
        // The hidden text is laid out too, only to count its lines; its block is then dropped.
        TTextBlock block(std::move(texts[static_cast<std::size_t>(c)]), width - 2 * FPadX, true);
        if (c == row.hidden) {
            // Room for what the answer takes: a line for each of its lines, one at least.
            row.answerLines = std::max(1, block.LineCount());
            // An answer of three lines gets 60 points for writing, and the row is 64 high with its
            // padding unless another cell is taller.
            content = std::max(content, row.answerLines * FWriteLine);
            continue;
        }
        content = std::max(content, block.Height());
        row.cells[static_cast<std::size_t>(c)].emplace(std::move(block));
    }
    // An entry without any text still gets a row one line high.
    row.height = std::max(content, FLineH) + 2 * FPadY;
    return row;
}

// The latest cut at or above `cut` that crosses no line of any cell.
double TListPrinter::Snap(const TRow &row, double cut) const
{
    // Moving the cut up for one cell may bring it into a line of another, so the passes repeat
    // until one leaves it where it was.
    for (;;) {
        double snapped = cut;
        for (const auto &cell : row.cells) {
            if (cell && snapped > FPadY)
                snapped = std::min(snapped, FPadY + cell->BreakAtOrAbove(snapped - FPadY));
        }
        if (row.hidden >= 0 && snapped > FPadY) {
            // Cuts between the writing lines. In points, with 2 of padding and 20 a line, a cut at
            // 50 gives two whole lines and moves up to 42.
            const double lines = std::floor((snapped - FPadY) / FWriteLine);
            if (lines < row.answerLines)
                snapped = std::min(snapped, FPadY + lines * FWriteLine);
        }
        if (snapped >= cut)
            return cut;
        cut = snapped;
    }
}

// Draws the stretch of a row between two depths, with the first of them at top. Measuring needs
// nothing from here, since Run moves FY itself.
void TListPrinter::DrawPart(const TRow &row, double top, double from, double to, bool last)
{
    if (!FPainter)
        return;
    QPainter &p = *FPainter;
    // May lie above the page: a part that starts 300 down the row and is drawn at 60 has its
    // origin at -240.
    const double origin = top - from; // the row's top on this page
    for (std::size_t c = 0; c < 3; ++c) {
        if (row.cells[c])
            row.cells[c]->DrawBand(p, QPointF(FColumnX[c] + FPadX, origin + FPadY), from - FPadY, to - FPadY);
    }
    if (row.hidden >= 0) {
        const auto c = static_cast<std::size_t>(row.hidden);
        p.setPen(FWritingPen);
        for (int i = 1; i <= row.answerLines; ++i) {
            const double y = FPadY + i * FWriteLine - 2 * FPt;
            // Open at one end and closed at the other, so a writing line at the very cut is drawn
            // in one part and not in both.
            if (y > from && y <= to)
                p.drawLine(QPointF(FColumnX[c] + FPadX, origin + y),
                           QPointF(FColumnX[c + 1] - FPadX, origin + y));
        }
        p.setPen(QPen(Qt::black));
    }
    // The rule below a row; the columns' rules are drawn once a page (DrawColumnRules).
    if (last) {
        // A part that goes on overleaf gets no rule, which shows that the row is not finished.
        p.setPen(FRulePen);
        p.drawLine(QPointF(0, origin + to), QPointF(FWidth, origin + to));
        p.setPen(QPen(Qt::black));
    }
    FTableBottom = origin + to;
}

void TListPrinter::DrawColumnRules()
{
    // Only the inner edges are drawn. Setting both ends to 0 afterwards keeps a second call from
    // drawing the same table again.
    if (FPainter && FTableBottom > FTableTop) {
        FPainter->setPen(FRulePen);
        for (std::size_t c = 1; c + 1 < FColumnX.size(); ++c)
            FPainter->drawLine(QPointF(FColumnX[c], FTableTop), QPointF(FColumnX[c], FTableBottom));
        FPainter->setPen(QPen(Qt::black));
    }
    FTableTop = FTableBottom = 0;
}

void TListPrinter::StartPage(bool tableHead)
{
    // Run sets the number to the page's index, counted from 0; this step makes it the printed
    // number.
    ++FPage;
    FY = FHeaderH;
    if (FPainter) {
        QPainter &p = *FPainter;
        p.setFont(FSmall);
        const QFontMetricsF m(FSmall, &FDevice);
        p.drawText(QPointF(0, m.ascent()), FJob.fileName);
        p.setPen(QPen(Qt::black, 0.5 * FPt));
        p.drawLine(QPointF(0, m.lineSpacing() + 3 * FPt), QPointF(FWidth, m.lineSpacing() + 3 * FPt));
    }
    if (FPage == 1 && FTest) {
        if (FPainter) {
            FPainter->setFont(FBody->Font());
            const double y = FY + FNameLineH - 10 * FPt;
            FPainter->drawText(QPointF(0, y), QStringLiteral("Name:"));
            FPainter->drawText(QPointF(FWidth * 0.62, y), QStringLiteral("Datum:"));
            FPainter->setPen(QPen(Qt::black, 0.5 * FPt));
            const QFontMetricsF &m = FBody->Metrics();
            FPainter->drawLine(QPointF(m.horizontalAdvance(QStringLiteral("Name: ")), y + 2 * FPt),
                               QPointF(FWidth * 0.58, y + 2 * FPt));
            FPainter->drawLine(
                QPointF(FWidth * 0.62 + m.horizontalAdvance(QStringLiteral("Datum: ")), y + 2 * FPt),
                QPointF(FWidth, y + 2 * FPt));
        }
        // Counted with or without a painter, as the room is needed in both walks.
        FY += FNameLineH;
    }
    if (tableHead)
        DrawColumnHeads();
}

void TListPrinter::EndPage()
{
    // Has to come before the page is left, as the rules are drawn from the table's extent on this
    // page.
    DrawColumnRules();
    if (!FPainter)
        return;
    QPainter &p = *FPainter;
    const QFontMetricsF m(FSmall, &FDevice);
    const double line = FHeight - FFooterH + 4 * FPt;
    p.setPen(QPen(Qt::black, 0.5 * FPt));
    p.drawLine(QPointF(0, line), QPointF(FWidth, line));
    p.setFont(FSmall);
    const double base = line + 3 * FPt + m.ascent();
    p.drawText(QPointF(0, base), FJob.date.toString(QStringLiteral("dd.MM.yyyy")));
    // The total is known only from LayOut, so no page can be painted before all have been
    // measured.
    const QString page = QStringLiteral("Seite %1 von %2").arg(FPage).arg(FPages);
    p.drawText(QPointF(FWidth - m.horizontalAdvance(page), base), page);
}

void TListPrinter::DrawColumnHeads()
{
    if (FPainter) {
        QPainter &p = *FPainter;
        p.setFont(FBold);
        const QFontMetricsF m(FBold, &FDevice);
        QStringList heads{QStringLiteral("Vokabel"), QStringLiteral("Bedeutungen"),
                          QStringLiteral("Bemerkung")};
        if (FTest)
            heads << QStringLiteral("Punkte");
        for (qsizetype c = 0; c < heads.size(); ++c)
            p.drawText(QPointF(FColumnX[static_cast<std::size_t>(c)] + FPadX, FY + FPadY + m.ascent()),
                       heads[c]);
        p.setPen(QPen(Qt::black, 0.8 * FPt));
        p.drawLine(QPointF(0, FY + FColumnHeadH), QPointF(FWidth, FY + FColumnHeadH));
        p.setPen(QPen(Qt::black));
    }
    // Finishes the rules of the table above, if the page has one, before its extent is replaced by
    // the new table's.
    DrawColumnRules();
    FY += FColumnHeadH;
    FTableTop = FTableBottom = FY;
}

void TListPrinter::LayOut()
{
    FPainter = nullptr;
    if (FTest)
        FHideWord.assign(FJob.entries ? FJob.entries->size() : 0, false);
    // The first page starts before the first lesson; Run reads this mark, so it must be there
    // before the call.
    FMarks.assign(1, TMark{});
    Run(0);
    FPages = FPage;
}

void TListPrinter::PaintPage(QPainter &painter, int page)
{
    FPainter = &painter;
    Run(page);
    // Cleared so that a later walk does not take itself for painting.
    FPainter = nullptr;
}

bool TListPrinter::Break(const TMark &next)
{
    EndPage();
    if (FPainter)
        return false;
    // Starting the measured page from the mark's own inTable repeats what Run does when it paints
    // from that mark, which keeps the heights equal.
    FMarks.push_back(next);
    StartPage(next.inTable);
    return true;
}

void TListPrinter::Run(int page)
{
    // A copy, because Break adds to FMarks while measuring and may move its contents.
    const TMark start = FMarks[static_cast<std::size_t>(page)];
    const bool measuring = FPainter == nullptr;
    FPage = page;
    FTableTop = FTableBottom = 0;
    StartPage(start.inTable);
    const double bottom = FHeight - FFooterH;
    // Where a row starts on a page that continues a table.
    const double firstRow = FHeaderH + FColumnHeadH;
    for (std::size_t l = start.lesson; l < FJob.lessons.size(); ++l) {
        const TPrintLesson &lesson = FJob.lessons[l];
        std::size_t i = lesson.first;
        double resume = 0;
        if (l == start.lesson && start.inTable) {
            i = start.entry;
            resume = start.from;
        } else {
            // The heading goes with the table head and the first line of the table.
            if (FY + FHeadingH + FColumnHeadH + FLineH + 2 * FPadY > bottom && FY > FHeaderH + FNameLineH) {
                // A heading already at the top of a page does not come here: a new page would give
                // it no more room.
                if (!Break({l, lesson.first, 0, false}))
                    return;
            }
            if (FPainter) {
                FPainter->setFont(FHeading);
                FPainter->drawText(QPointF(0, FY + 4 * FPt + QFontMetricsF(FHeading, &FDevice).ascent()),
                                   W1252ToQString(lesson.name));
            }
            FY += FHeadingH;
            DrawColumnHeads();
        }
        for (; i < lesson.first + lesson.count; ++i) {
            const TRow row = MakeRow(*(*FJob.entries)[i], i, measuring);
            double from = resume;
            // The depth applies to the marked row alone; the rows after it start at their top.
            resume = 0;
            while (from < row.height) {
                const double room = bottom - FY;
                if (row.height - from <= room) {
                    DrawPart(row, FY, from, row.height, true);
                    FY += row.height - from;
                    break;
                }
                // Nothing stands below the column heads yet, so another new page would not give
                // more room.
                const bool fresh = FY <= firstRow + 0.01;
                // A row that fits a page of its own starts on the next one.
                if (from == 0 && !fresh && row.height <= bottom - firstRow) {
                    if (!Break({l, i, 0, true}))
                        return;
                    // The row is tried again with the room of the new page; only measuring gets
                    // this far, as painting has returned.
                    continue;
                }
                double cut = Snap(row, from + room);
                // No line ends in the room left, so a cut here would gain nothing.
                if (cut <= from + 0.01) {
                    if (!fresh) {
                        if (!Break({l, i, from, true}))
                            return;
                        continue;
                    }
                    cut = from + room; // a single line taller than a page: nothing else to do
                }
                // With 500 of room left, a row of 900 that is too tall for one page may be cut at
                // 490; the next page starts at that depth and draws the remaining 410.
                DrawPart(row, FY, from, cut, false);
                from = cut;
                if (!Break({l, i, from, true}))
                    return;
            }
        }
        FY += 6 * FPt;
    }
    EndPage();
}

} // namespace

// The layout keeps references to the device and the job, which must outlive it. It is measured
// before it is returned, ready for PaintPage.
std::unique_ptr<TPagedPrint> LayOutList(QPagedPaintDevice &device, const TPrintJob &job,
                                        const TListOptions &options)
{
    auto pages = std::make_unique<TListPrinter>(device, job, options);
    pages->LayOut();
    return pages;
}

int PrintList(QPagedPaintDevice &device, const TPrintJob &job, const TListOptions &options)
{
    // Measures everything first, for the page total in the footer; the layout lives until
    // PrintPages returns.
    return PrintPages(device, *LayOutList(device, job, options));
}
