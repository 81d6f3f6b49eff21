#pragma once

// Paragraphs laid out into a width, line by line, each paragraph at its own font: wrapped at
// word boundaries (anywhere inside a word longer than the width), or one line per paragraph.
// A block is measured and drawn by the same layout, so what was measured is what is drawn.

#include <QFont>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

class QPaintDevice;
class QPainter;
class QPointF;
class QTextLayout;

struct TParagraph {
    QString text;
    QFont font;
};

class TTextBlock {
public:
    TTextBlock(const std::vector<TParagraph> &paragraphs, QPaintDevice *device, double width, bool wrap);
    TTextBlock(TTextBlock &&) noexcept;
    TTextBlock &operator=(TTextBlock &&) noexcept;
    ~TTextBlock();

    int LineCount() const { return static_cast<int>(FLines.size()); }
    // The top of line i and the bottom of the last, from the block's top.
    double LineTop(int i) const { return FLines[static_cast<std::size_t>(i)].top; }
    double LineBottom(int i) const;
    double Height() const { return FLines.empty() ? 0 : LineBottom(LineCount() - 1); }
    // The widest line's own width.
    double Width() const { return FWidth; }
    // The latest place at or above y where the block may be cut between lines: y itself when
    // no line crosses it, else the top of the line that does.
    double BreakAtOrAbove(double y) const;

    // Draws the lines [first, last), moved up by the top of `first`, at `at`; each line
    // centred in `width` when centred.
    void Draw(QPainter &painter, const QPointF &at, int first, int last, bool centred = false) const;
    // Draws the lines lying wholly within [top, bottom) of the block, the block's top at `at`.
    void DrawBand(QPainter &painter, const QPointF &at, double top, double bottom) const;

private:
    struct TLine {
        int paragraph;
        int line;
        double top;
        double height;
    };
    std::vector<std::unique_ptr<QTextLayout>> FParagraphs;
    std::vector<TLine> FLines;
    double FWidth = 0;
    double FBoxWidth = 0;
};
