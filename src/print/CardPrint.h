#pragma once

// Cards: one entry per card, A7 (105 x 74 mm), as many as a page holds (eight on A4, 2 x 4),
// with cut marks. A sheet's fronts (the word, the lesson's name small) are one page, its
// backs (the meanings one per line, then the remark) the next, each card's back mirrored
// across the page's vertical middle, so that printing on both sides (turned on the long
// edge) puts it behind its front. A text too large for its card is set smaller, down to
// a readable size, then wrapped; what still does not fit goes on to a further card of the
// same entry: nothing is cut, nothing runs into another card.

#include "print/PrintJob.h"

#include <QRectF>

struct TCardGrid {
    int columns = 1;
    int rows = 1;
    QRectF first; // the top-left card, in page pixels from the page's corner
    // The card at a place of the sheet, front or back.
    QRectF Card(int slot, bool back) const;
};

// The grid of the device's page: A7 cards upright or across, whichever gives more.
TCardGrid CardGrid(const QPagedPaintDevice &device);

// The cards' pages for a preview, laid out for the device (which must outlive them): one
// pass that counts each entry's cards and marks where each sheet starts.
std::unique_ptr<TPagedPrint> LayOutCards(QPagedPaintDevice &device, const TPrintJob &job);

// Paints the cards on the device in one pass; the number of pages. Throws as BeginPainting.
int PrintCards(QPagedPaintDevice &device, const TPrintJob &job);

// Sizes of the cards' text, in points: the largest and the smallest it is set at.
inline constexpr double kWordPoints = 20;
inline constexpr double kMeaningPoints = 14;
// Five points is the small print of a pocket dictionary: a 2,000-character meaning still
// fits one card.
inline constexpr double kMinimumPoints = 5;
