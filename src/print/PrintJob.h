#pragma once

// What a print shows: the chosen lessons of the quiz lesson, each a run of its entries under
// its name, the file they came from and the day of printing; and the device's failures.

#include "files/Errors.h"

#include <QDate>
#include <QString>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class QPagedPaintDevice;
class QPainter;
class TVocabelList;

// One chosen lesson: its name (Windows-1252) and its entries' run in the quiz lesson.
struct TPrintLesson {
    std::string name;
    std::size_t first = 0;
    std::size_t count = 0;
};

struct TPrintJob {
    const TVocabelList *entries = nullptr;
    std::vector<TPrintLesson> lessons;
    QString fileName; // as the file system gives it, for the header line
    QDate date;
};

// "Drucker %s meldet einen Fehler", %s the printer's name.
class EPrintError : public Exception {
public:
    explicit EPrintError(const std::string &printer);
};

// A painter on the device, begun; throws when the device refuses: EFCreateError for a PDF
// that cannot be written, EPrintError for a printer.
void BeginPainting(QPainter &painter, QPagedPaintDevice &device);
// The next page; throws as BeginPainting when the device refuses it.
void NextPage(QPagedPaintDevice &device);
// Ends the painting; throws as BeginPainting when the device failed on the way.
void EndPainting(QPainter &painter, QPagedPaintDevice &device);

// Device pixels per point (1/72 inch).
double PixelsPerPoint(const QPagedPaintDevice &device);

// Pages laid out once, in one pass, and painted each on its own: a preview paints only the
// pages it shows, a print paints them all in order.
class TPagedPrint {
public:
    virtual ~TPagedPrint() = default;
    virtual int PageCount() const = 0;
    // Page `page` (from 0) on a painter whose origin is the corner of the device's paint
    // rectangle, as a painter begun on the device has it.
    virtual void PaintPage(QPainter &painter, int page) = 0;
};

// Every page on the device, in order; the number of pages. Throws as BeginPainting.
int PrintPages(QPagedPaintDevice &device, TPagedPrint &pages);
