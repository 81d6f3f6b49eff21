#include "print/TextBlock.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>

TTextBlock::TTextBlock(const std::vector<TParagraph> &paragraphs, QPaintDevice *device, double width,
                       bool wrap)
    : FBoxWidth(width)
{
    QTextOption option;
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    double top = 0;
    for (const TParagraph &p : paragraphs) {
        auto layout = std::make_unique<QTextLayout>(p.text, p.font, device);
        layout->setTextOption(option);
        layout->setCacheEnabled(true);
        // One height for every line of a paragraph, whatever font a character falls back to.
        const double height = QFontMetricsF(p.font, device).lineSpacing();
        const int index = static_cast<int>(FParagraphs.size());
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, 0));
            FWidth = std::max(FWidth, line.naturalTextWidth());
            FLines.push_back({index, line.lineNumber(), top, height});
            top += height;
        }
        layout->endLayout();
        FParagraphs.push_back(std::move(layout));
    }
}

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

void TTextBlock::Draw(QPainter &painter, const QPointF &at, int first, int last, bool centred) const
{
    if (first >= last)
        return;
    const double origin = LineTop(first);
    for (int i = first; i < last; ++i) {
        const TLine &l = FLines[static_cast<std::size_t>(i)];
        const QTextLine line = FParagraphs[static_cast<std::size_t>(l.paragraph)]->lineAt(l.line);
        const double dx = centred ? (FBoxWidth - line.naturalTextWidth()) / 2 : 0;
        line.draw(&painter, at + QPointF(dx, l.top - origin));
    }
}

void TTextBlock::DrawBand(QPainter &painter, const QPointF &at, double top, double bottom) const
{
    for (const TLine &l : FLines) {
        if (l.top < top - 0.01 || l.top + l.height > bottom + 0.01)
            continue;
        const QTextLine line = FParagraphs[static_cast<std::size_t>(l.paragraph)]->lineAt(l.line);
        line.draw(&painter, at + QPointF(0, l.top));
    }
}
