/*
 * Turns a device's refusal to begin, to change page or to end into an exception, and drives a
 * paged print through these steps in order. Each step tests the call's own result and then the
 * printer's state, because a printer may report an error though the call itself succeeded. The
 * kind of device decides which exception is thrown.
 */
#include "print/PrintJob.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>

EPrintError::EPrintError(const std::string &printer)
    : Exception("Drucker " + printer + " meldet einen Fehler")
{}

namespace {

[[noreturn]] void fail(const QPagedPaintDevice &device)
{
    // A QPrinter writing PDF is reported by its file name, any other QPrinter by its printer name;
    // another device has neither to give.
    if (const auto *printer = dynamic_cast<const QPrinter *>(&device)) {
        if (printer->outputFormat() == QPrinter::PdfFormat)
            throw EFCreateError(printer->outputFileName().toStdString());
        throw EPrintError(printer->printerName().toStdString());
    }
    throw EFCreateError(std::string());
}

bool failed(const QPagedPaintDevice &device)
{
    const auto *printer = dynamic_cast<const QPrinter *>(&device);
    return printer && printer->printerState() == QPrinter::Error;
}

} // namespace

void BeginPainting(QPainter &painter, QPagedPaintDevice &device)
{
    if (!painter.begin(&device) || failed(device))
        fail(device);
}

void NextPage(QPagedPaintDevice &device)
{
    if (!device.newPage() || failed(device))
        fail(device);
}

void EndPainting(QPainter &painter, QPagedPaintDevice &device)
{
    if (!painter.end() || failed(device))
        fail(device);
}

double PixelsPerPoint(const QPagedPaintDevice &device)
{
    return device.logicalDpiY() / 72.0;
}

int PrintPages(QPagedPaintDevice &device, TPagedPrint &pages)
{
    QPainter painter;
    BeginPainting(painter, device);
    const int count = pages.PageCount();
    for (int page = 0; page < count; ++page) {
        // Beginning the painting already opens the first page, so three pages take two calls; one
        // before page 0 would leave a blank sheet in front.
        if (page > 0)
            NextPage(device);
        pages.PaintPage(painter, page);
    }
    EndPainting(painter, device);
    return count;
}
