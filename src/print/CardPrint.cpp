/*
 * Turns a job's entries into cut-out cards, a page of fronts followed by a page of backs for each
 * sheet. Fit sets each text at a size for its box, CardsOf makes the cards of one entry from the
 * results, and DrawSheet paints whatever cards are gathered in FSheet. Printing walks all entries
 * once and paints a sheet whenever it is full. A preview first needs LayOut, which marks where
 * each sheet starts; PaintPage then rebuilds a single sheet from its mark. Both ways depend on an
 * entry giving the same number of cards each time.
 */
#include "print/CardPrint.h"

#include "lessons/Lessons.h"
#include "platform/Win1252.h"
#include "print/TextBlock.h"

#include <QGuiApplication>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

namespace {

constexpr double kCardLong = 105; // mm
constexpr double kCardShort = 74; // mm
constexpr double kInset = 4;      // mm, from the cut to the text
constexpr double kMarkArm = 4;    // mm
constexpr double kNamePoints = 6;

// A text fitted into a box: its block, and the runs of lines that go on one card each.
struct TFitted {
    TTextBlock block;
    std::vector<std::pair<int, int>> pieces;
};

struct TStyled {
    QString text;
    bool italic = false;
};

// The fonts of the cards at every size tried, made once for the device.
class TCardFonts {
public:
    explicit TCardFonts(QPaintDevice *device) : FDevice(device) {}
    const TPrintFont *At(double points, bool italic)
    {
        // The key holds twice the size, so that half-point steps stay apart as whole numbers: 5.5
        // becomes 11. Sizes that differ by less than that would share one font.
        std::unique_ptr<TPrintFont> &f = FFonts[{static_cast<int>(points * 2), italic}];
        if (!f) {
            QFont font = QGuiApplication::font();
            font.setPointSizeF(points);
            font.setItalic(italic);
            f = std::make_unique<TPrintFont>(font, FDevice);
        }
        // The map owns the font, so the pointer stays good while further sizes are added, for as
        // long as this object lives.
        return f.get();
    }

private:
    QPaintDevice *FDevice;
    std::map<std::pair<int, bool>, std::unique_ptr<TPrintFont>> FFonts;
};

// Tries every size unwrapped before wrapping at all, so a long word prefers small type on its own
// lines to large type broken up. The result has at least one piece, which DrawSheet relies on.
std::unique_ptr<TFitted> Fit(const std::vector<TStyled> &texts, double largest, const QSizeF &box,
                             TCardFonts &fonts)
{
    const auto make = [&](double points, bool wrap) {
        std::vector<TParagraph> paragraphs;
        paragraphs.reserve(texts.size());
        for (const TStyled &t : texts)
            paragraphs.push_back({t.text, fonts.At(points, t.italic)});
        return TTextBlock(std::move(paragraphs), box.width(), wrap);
    };
    // Smaller first, then wrapped, each from the largest size down.
    for (const bool wrap : {false, true}) {
        // Goes down in half points and includes the smallest size: a meaning is tried at 14, 13.5
        // and so on to 5.
        for (double points = largest; points >= kMinimumPoints - 0.01; points -= 0.5) {
            TTextBlock block = make(points, wrap);
            if (block.Width() <= box.width() + 0.5 && block.Height() <= box.height() + 0.5) {
                // Read before the block is moved into the result.
                const int lines = block.LineCount();
                return std::make_unique<TFitted>(TFitted{std::move(block), {{0, lines}}});
            }
        }
    }
    // Even wrapped at the smallest size too long for one card: as many lines as fit on each.
    TTextBlock block = make(kMinimumPoints, true);
    std::vector<std::pair<int, int>> pieces;
    int first = 0;
    for (int i = 0; i < block.LineCount(); ++i) {
        // The test on first gives each piece at least one line, even one taller than the box. With
        // a box 100 high and lines of 30, the fourth line ends 120 below the first, so the first
        // piece is {0, 3}.
        if (i > first && block.LineBottom(i) - block.LineTop(first) > box.height() + 0.5) {
            pieces.emplace_back(first, i);
            first = i;
        }
    }
    pieces.emplace_back(first, block.LineCount());
    return std::make_unique<TFitted>(TFitted{std::move(block), std::move(pieces)});
}

// One card of an entry: its front and back texts and which run of each it shows.
struct TCard {
    // Shared, because an entry that runs over several cards uses the same fitted front and back on
    // each.
    std::shared_ptr<const TFitted> name, front, back;
    int piece = 0;
};

class TCardPrinter : public TPagedPrint {
public:
    // Keeps references to the device and the job, so both must outlive the printer. The grid and
    // the scale come first, as the text box and the number of cards a sheet are worked out from
    // them.
    TCardPrinter(QPagedPaintDevice &device, const TPrintJob &job)
        : FDevice(device), FJob(job), FFonts(&device)
    {
        FGrid = CardGrid(device);
        FMm = device.logicalDpiX() / 25.4;
        const double inset = kInset * FMm;
        // On A4 the cards lie across, which leaves 97 x 66 mm for text.
        FBox = QSizeF(FGrid.first.width() - 2 * inset, FGrid.first.height() - 2 * inset);
        FNameH = FFonts.At(kNamePoints, false)->LineSpacing();
        FPerSheet = static_cast<std::size_t>(FGrid.columns) * static_cast<std::size_t>(FGrid.rows);
        // Page pixels from the page's corner, whatever the margins.
        FCorner = device.pageLayout().paintRectPixels(device.logicalDpiX()).topLeft();
    }

    // The whole print in one pass: each sheet's fronts, then its backs.
    int Print()
    {
        QPainter painter;
        BeginPainting(painter, FDevice);
        // The grid counts from the page's corner but the painter starts at the corner of the
        // printable area; the shift brings them together.
        painter.translate(-FCorner);
        int pages = 0;
        // Paints the gathered cards as two pages and empties the sheet. A new page is asked for
        // before each page but the first, so no blank one follows the last.
        const auto flush = [&] {
            if (pages > 0)
                NextPage(FDevice);
            DrawSheet(painter, false);
            NextPage(FDevice);
            DrawSheet(painter, true);
            pages += 2;
            FSheet.clear();
        };
        // Lessons do not start new sheets: the cards of the next one fill the places left.
        for (const TPrintLesson &lesson : FJob.lessons) {
            const QString lessonName = W1252ToQString(lesson.name);
            for (std::size_t i = lesson.first; i < lesson.first + lesson.count; ++i) {
                for (TCard &card : CardsOf(*(*FJob.entries)[i], lessonName)) {
                    FSheet.push_back(std::move(card));
                    if (FSheet.size() == FPerSheet)
                        flush();
                }
            }
        }
        // Paints the last, partly filled sheet. A job without cards still gives one sheet, with
        // cut marks alone, and so two pages.
        if (!FSheet.empty() || pages == 0)
            flush();
        EndPainting(painter, FDevice);
        return pages;
    }

    // The one pass for a preview: counts the cards and marks where each sheet starts.
    void LayOut()
    {
        FMarks.clear();
        std::size_t cards = 0;
        for (std::size_t l = 0; l < FJob.lessons.size(); ++l) {
            const TPrintLesson &lesson = FJob.lessons[l];
            for (std::size_t i = lesson.first; i < lesson.first + lesson.count; ++i) {
                const int count = CardCount(*(*FJob.entries)[i]);
                for (int k = 0; k < count; ++k, ++cards) {
                    // With eight cards a sheet, cards 0, 8 and 16 start new ones. The mark also
                    // keeps which card of its entry that was, as an entry may run across two
                    // sheets.
                    if (cards % FPerSheet == 0)
                        FMarks.push_back({l, i, k});
                }
            }
        }
        // A mark past the last lesson makes PaintPage gather no cards, so an empty job previews as
        // the same blank sheet that Print gives.
        if (FMarks.empty())
            FMarks.push_back({FJob.lessons.size(), 0, 0});
    }

    int PageCount() const override { return 2 * static_cast<int>(FMarks.size()); }

    void PaintPage(QPainter &painter, int page) override
    {
        // Pages count from 0, fronts even and backs odd: page 5 is the backs of the third sheet.
        const TMark &mark = FMarks[static_cast<std::size_t>(page / 2)];
        FSheet.clear();
        for (std::size_t l = mark.lesson; l < FJob.lessons.size() && FSheet.size() < FPerSheet; ++l) {
            const TPrintLesson &lesson = FJob.lessons[l];
            const QString lessonName = W1252ToQString(lesson.name);
            // Only the marked lesson is entered in its middle; those after it start at their first
            // entry.
            for (std::size_t i = l == mark.lesson ? mark.entry : lesson.first;
                 i < lesson.first + lesson.count && FSheet.size() < FPerSheet; ++i) {
                std::vector<TCard> cards = CardsOf(*(*FJob.entries)[i], lessonName);
                // Leaves out the entry's cards that belong to the sheet before. With a piece of 1,
                // an entry of three cards starts here with its second.
                const auto skip = l == mark.lesson && i == mark.entry ? mark.piece : 0;
                for (auto c = cards.begin() + skip; c != cards.end() && FSheet.size() < FPerSheet; ++c)
                    FSheet.push_back(std::move(*c));
            }
        }
        painter.save();
        painter.translate(-FCorner);
        DrawSheet(painter, page % 2 == 1);
        painter.restore();
        FSheet.clear();
    }

private:
    struct TMark {
        std::size_t lesson = 0;
        std::size_t entry = 0;
        int piece = 0; // the entry's first card on the sheet
    };

    // The backs' texts of an entry.
    static std::vector<TStyled> BackOf(const TVocabel &entry)
    {
        std::string meanings;
        entry.AppendBedeutungen(meanings, "", "\n");
        std::vector<TStyled> back;
        // Splitting an empty string would still give one empty line, hence the check.
        if (!meanings.empty()) {
            for (const QString &m : W1252ToQString(meanings).split(u'\n'))
                back.push_back({m, false});
        }
        const std::string remark = entry.GetBemerkung();
        if (!remark.empty())
            back.push_back({W1252ToQString(remark), true});
        return back;
    }

    // Two lines' height of the lesson's name are kept free at the top. DrawSheet places its box by
    // the same measure, so the two must change together.
    QSizeF FrontBox() const { return {FBox.width(), FBox.height() - 2 * FNameH}; }

    // Must fit the same texts into the same boxes as CardsOf: the marks rest on this count, and
    // PaintPage skips cards by it.
    int CardCount(const TVocabel &entry)
    {
        const auto front = Fit({{W1252ToQString(entry.VokabelView())}}, kWordPoints, FrontBox(), FFonts);
        const auto back = Fit(BackOf(entry), kMeaningPoints, FBox, FFonts);
        return static_cast<int>(std::max(front->pieces.size(), back->pieces.size()));
    }

    // Makes as many cards as the longer side needs. Where that is more than one, the name is
    // numbered, as in "(2/3)".
    std::vector<TCard> CardsOf(const TVocabel &entry, const QString &lessonName)
    {
        std::shared_ptr<const TFitted> front =
            Fit({{W1252ToQString(entry.VokabelView())}}, kWordPoints, FrontBox(), FFonts);
        std::shared_ptr<const TFitted> backText = Fit(BackOf(entry), kMeaningPoints, FBox, FFonts);
        const int count = static_cast<int>(std::max(front->pieces.size(), backText->pieces.size()));
        std::vector<TCard> cards;
        for (int k = 0; k < count; ++k) {
            QString name = lessonName;
            if (count > 1)
                name += QStringLiteral(" (%1/%2)").arg(k + 1).arg(count);
            auto nameBlock = std::make_shared<TFitted>(
                TFitted{TTextBlock({{name, FFonts.At(kNamePoints, false)}}, FBox.width(), false), {{0, 1}}});
            cards.push_back({std::move(nameBlock), front, backText, k});
        }
        return cards;
    }

    // The sheet's fronts, or its backs, each back mirrored behind its front.
    void DrawSheet(QPainter &painter, bool backs)
    {
        DrawMarks(painter);
        const double inset = kInset * FMm;
        for (std::size_t s = 0; s < FSheet.size(); ++s) {
            const TCard &card = FSheet[s];
            const QRectF r = FGrid.Card(static_cast<int>(s), backs);
            if (backs) {
                // A back with fewer pieces than the front leaves the further cards' backs blank.
                if (static_cast<std::size_t>(card.piece) < card.back->pieces.size())
                    DrawPiece(painter, *card.back, static_cast<std::size_t>(card.piece),
                              QRectF(r.topLeft() + QPointF(inset, inset), FBox));
                continue;
            }
            painter.setPen(Qt::darkGray);
            card.name->block.Draw(painter, r.topLeft() + QPointF(inset, inset), 0, 1);
            painter.setPen(Qt::black);
            const QRectF box(r.left() + inset, r.top() + inset + 2 * FNameH, FBox.width(),
                             FBox.height() - 2 * FNameH);
            // A front with fewer pieces repeats its last one: a short word whose meanings take
            // three cards stands on all three.
            DrawPiece(painter, *card.front, std::min<std::size_t>(card.piece, card.front->pieces.size() - 1),
                      box);
        }
    }

    // A run of lines, centred in the box.
    static void DrawPiece(QPainter &painter, const TFitted &text, std::size_t piece, const QRectF &box)
    {
        const auto [first, last] = text.pieces[piece];
        // An empty run has nothing to draw, and last - 1 below would not be one of its lines.
        if (first >= last)
            return;
        const double height = text.block.LineBottom(last - 1) - text.block.LineTop(first);
        // A piece taller than the box starts at its top instead of above it.
        const double top = box.top() + std::max(0.0, (box.height() - height) / 2);
        text.block.Draw(painter, QPointF(box.left(), top), first, last, true);
    }

    void DrawMarks(QPainter &painter)
    {
        painter.setPen(QPen(Qt::black, 0.3 * PixelsPerPoint(FDevice)));
        const double arm = kMarkArm * FMm;
        const double w = FGrid.first.width();
        const double h = FGrid.first.height();
        // Both loops include the far edge, so 2 x 4 cards get 3 x 5 crosses. The arms lie along
        // the cuts, where no text is set.
        for (int c = 0; c <= FGrid.columns; ++c) {
            for (int r = 0; r <= FGrid.rows; ++r) {
                const QPointF at = FGrid.first.topLeft() + QPointF(c * w, r * h);
                painter.drawLine(at - QPointF(arm, 0), at + QPointF(arm, 0));
                painter.drawLine(at - QPointF(0, arm), at + QPointF(0, arm));
            }
        }
    }

    QPagedPaintDevice &FDevice;
    const TPrintJob &FJob;
    TCardFonts FFonts;
    TCardGrid FGrid;
    double FMm = 1;
    QSizeF FBox;
    double FNameH = 0;
    std::size_t FPerSheet = 1;
    QPointF FCorner;
    // Cards in the order of their places; the index is the slot given to the grid.
    std::vector<TCard> FSheet;
    std::vector<TMark> FMarks; // one a sheet
};

} // namespace

// Places run row by row from the left. With two columns, slot 0 is at the left on the front and at
// the right on the back, in the same row.
QRectF TCardGrid::Card(int slot, bool back) const
{
    int column = slot % columns;
    const int row = slot / columns;
    if (back)
        column = columns - 1 - column;
    return first.translated(column * first.width(), row * first.height());
}

TCardGrid CardGrid(const QPagedPaintDevice &device)
{
    const double mm = device.logicalDpiX() / 25.4;
    const QRectF page = device.pageLayout().fullRectPixels(device.logicalDpiX());
    TCardGrid best;
    int most = 0;
    // Lying across is tried first and wins a tie. A4 takes 2 x 4 that way and 2 x 2 upright.
    for (const auto &[w, h] : {std::pair{kCardLong, kCardShort}, std::pair{kCardShort, kCardLong}}) {
        // A4 is two A7 wide to the pixel: rounding must not lose one.
        const int columns = std::max(1, static_cast<int>(page.width() / (w * mm) + 0.001));
        const int rows = std::max(1, static_cast<int>(page.height() / (h * mm) + 0.001));
        if (columns * rows > most) {
            most = columns * rows;
            best.columns = columns;
            best.rows = rows;
            // Centred on the whole page, margins included; the mirrored backs meet their fronts
            // because the space at left and right is equal.
            best.first = QRectF((page.width() - columns * w * mm) / 2, (page.height() - rows * h * mm) / 2,
                                w * mm, h * mm);
        }
    }
    return best;
}

// The pages returned keep references to the device and the job, so the job too must outlive them.
std::unique_ptr<TPagedPrint> LayOutCards(QPagedPaintDevice &device, const TPrintJob &job)
{
    auto pages = std::make_unique<TCardPrinter>(device, job);
    pages->LayOut();
    return pages;
}

int PrintCards(QPagedPaintDevice &device, const TPrintJob &job)
{
    // Needs no LayOut, since Print gathers the sheets as it goes and never reads the marks.
    return TCardPrinter(device, job).Print();
}
