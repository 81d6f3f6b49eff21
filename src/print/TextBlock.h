#pragma once

// Paragraphs laid out into a width, line by line, each paragraph at its own font: wrapped at
// word boundaries (anywhere inside a word longer than the width), or one line per paragraph.
// A block is measured and drawn by the same layout, so what was measured is what is drawn.
// A paragraph that fits on one line is measured and drawn as it stands, without a layout of
// its own: most of a list's cells are, and a large list has hundreds of thousands of them.

#include <QFont>
#include <QFontMetricsF>
#include <QString>

#include <memory>
#include <vector>

class QPaintDevice;
class QPainter;
class QPointF;
class QTextLayout;

// A font at a device's resolution, with its metrics, made once for many texts.
class TPrintFont {
public:
    TPrintFont(const QFont &font, QPaintDevice *device);
    const QFont &Font() const { return FFont; }
    const QFontMetricsF &Metrics() const { return FMetrics; }
    double LineSpacing() const { return FLineSpacing; }

private:
    QFont FFont;
    QFontMetricsF FMetrics;
    double FLineSpacing;
};

struct TParagraph {
    QString text;
    const TPrintFont *font;
};

class TTextBlock {
public:
    TTextBlock(std::vector<TParagraph> paragraphs, double width, bool wrap);
    TTextBlock(TTextBlock &&) noexcept;
    TTextBlock &operator=(TTextBlock &&) noexcept;
    ~TTextBlock();

    int LineCount() const { return static_cast<int>(FLines.size()); }
    // The top of line i and its bottom, from the block's top.
    double LineTop(int i) const { return FLines[static_cast<std::size_t>(i)].top; }
    double LineBottom(int i) const;
    double Height() const { return FLines.empty() ? 0 : LineBottom(LineCount() - 1); }
    // The widest line's own width.
    double Width() const { return FWidth; }
    // The latest place at or above y where the block may be cut between lines: y itself when
    // no line crosses it, else the top of the line that does.
    double BreakAtOrAbove(double y) const;

    // Draws the lines [first, last), moved up by the top of `first`, at `at`; each line
    // centred in the block's width when centred.
    void Draw(QPainter &painter, const QPointF &at, int first, int last, bool centred = false) const;
    // Draws the lines lying wholly within [top, bottom) of the block, the block's top at `at`.
    void DrawBand(QPainter &painter, const QPointF &at, double top, double bottom) const;

private:
    struct TPart {
        TParagraph paragraph;
        std::unique_ptr<QTextLayout> layout; // none: the paragraph is one line as it stands
    };
    struct TLine {
        int part;
        int line;
        double top;
        double height;
        double width;
    };
    void DrawLine(QPainter &painter, const TLine &line, const QPointF &at) const;

    std::vector<TPart> FParts;
    std::vector<TLine> FLines;
    double FWidth = 0;
    double FBoxWidth = 0;
};
