/*
 * Breaks paragraphs into one flat list of lines, each with its top, height and width, and answers
 * all later questions from that list. The constructor fills it from top to bottom; measuring,
 * finding a page break and drawing only read it. A line points back to its paragraph's part, which
 * either holds a text layout or is drawn directly as plain text. The fonts are held by pointer and
 * must outlive the block.
 */
#include "print/TextBlock.h"

#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>

TPrintFont::TPrintFont(const QFont &font, QPaintDevice *device)
    : FFont(font, device), FMetrics(FFont), FLineSpacing(FMetrics.lineSpacing())
{}

TTextBlock::TTextBlock(std::vector<TParagraph> paragraphs, double width, bool wrap) : FBoxWidth(width)
{
    QTextOption option;
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    double top = 0;
    FParts.reserve(paragraphs.size());
    for (TParagraph &p : paragraphs) {
        const int index = static_cast<int>(FParts.size());
        // One height for every line of a paragraph, whatever font a character falls back to.
        const double height = p.font->LineSpacing();
        const double natural = p.font->Metrics().horizontalAdvance(p.text);
        // An empty paragraph has width 0 and takes this way too, so it still fills one line's
        // height. Without wrapping, a line may be wider than the box.
        if (!wrap || natural <= width) {
            FWidth = std::max(FWidth, natural);
            // The -1 marks a line without a layout; DrawLine tests the part's layout before it
            // would use this number.
            FLines.push_back({index, -1, top, height, natural});
            top += height;
            FParts.push_back({std::move(p), nullptr});
            continue;
        }
        auto layout = std::make_unique<QTextLayout>(p.text, p.font->Font());
        layout->setTextOption(option);
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLineWidth(width);
            // Every line sits at the layout's origin, since the vertical place is kept in FLines
            // and handed over when drawing. A position set here would be added a second time.
            line.setPosition(QPointF(0, 0));
            FWidth = std::max(FWidth, line.naturalTextWidth());
            FLines.push_back({index, line.lineNumber(), top, height, line.naturalTextWidth()});
            top += height;
        }
        layout->endLayout();
        FParts.push_back({std::move(p), std::move(layout)});
    }
}

// Defaulted here and not in the header, where QTextLayout is only declared and unique_ptr could
// not delete it.
TTextBlock::TTextBlock(TTextBlock &&) noexcept = default;
TTextBlock &TTextBlock::operator=(TTextBlock &&) noexcept = default;
TTextBlock::~TTextBlock() = default;

double TTextBlock::LineBottom(int i) const
{
    const TLine &l = FLines[static_cast<std::size_t>(i)];
    return l.top + l.height;
}

double TTextBlock::BreakAtOrAbove(double y) const
{
    // The first line that ends below y.
    const auto it = std::upper_bound(FLines.begin(), FLines.end(), y,
                                     [](double v, const TLine &l) { return v < l.top + l.height; });
    if (it == FLines.end() || it->top >= y)
        return y;
    return it->top;
}

void TTextBlock::DrawLine(QPainter &painter, const TLine &l, const QPointF &at) const
{
    const TPart &part = FParts[static_cast<std::size_t>(l.part)];
    if (part.layout) {
        part.layout->lineAt(l.line).draw(&painter, at);
        return;
    }
    // Set only when it changes: each setFont is a state change on the device.
    if (!(painter.font() == part.paragraph.font->Font()))
        painter.setFont(part.paragraph.font->Font());
    // drawText takes the baseline, while `at` is the line's top, hence the ascent.
    painter.drawText(at + QPointF(0, part.paragraph.font->Metrics().ascent()), part.paragraph.text);
}

void TTextBlock::Draw(QPainter &painter, const QPointF &at, int first, int last, bool centred) const
{
    if (first >= last)
        return;
    // Taken off every top, so that a block continued on another page starts at `at` again.
    const double origin = LineTop(first);
    for (int i = first; i < last; ++i) {
        const TLine &l = FLines[static_cast<std::size_t>(i)];
        const double dx = centred ? (FBoxWidth - l.width) / 2 : 0;
        DrawLine(painter, l, at + QPointF(dx, l.top - origin));
    }
}

void TTextBlock::DrawBand(QPainter &painter, const QPointF &at, double top, double bottom) const
{
    for (const TLine &l : FLines) {
        // The hundredth absorbs rounding in summed heights, so a line ending exactly on a cut is
        // not lost. A line that crosses an edge is drawn in neither band, so cuts should come from
        // BreakAtOrAbove.
        if (l.top < top - 0.01 || l.top + l.height > bottom + 0.01)
            continue;
        DrawLine(painter, l, at + QPointF(0, l.top));
    }
}
