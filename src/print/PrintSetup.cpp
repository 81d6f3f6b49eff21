/*
 * Carries the print setup between three places: the settings file, the value type and a QPrinter.
 * Reading starts from the defaults and replaces a field only by a value that passes its range
 * test, so a damaged key costs that one setting and not the rest. Lengths go through the file as
 * whole tenths of a millimetre, and the limits are tested against that form.
 */
#include "print/PrintSetup.h"

#include "platform/IniFile.h"
#include "platform/Win1252.h"

#include <QLocale>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>

namespace {

const std::string kSection = "drucken";

// Millimetres are kept in tenths, as integers.
std::int32_t tenths(double mm)
{
    // Rounded to the nearest tenth: 15 mm is kept as 150, and 6.37 mm as 64, which reads back as
    // 6.4.
    return static_cast<std::int32_t>(std::lround(mm * 10));
}

} // namespace

TPrintSetup DefaultPrintSetup()
{
    TPrintSetup s;
    // Only the US system gives Letter; a locale with the UK imperial system gets A4.
    s.paper = QPageSize(QLocale().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                                   : QPageSize::A4);
    s.margins = QMarginsF(15, 15, 15, 15);
    return s;
}

TPrintSetup ReadPrintSetup(const TIniFile &ini)
{
    const TPrintSetup d = DefaultPrintSetup();
    TPrintSetup s = d;
    s.printer = W1252ToQString(ini.ReadString(kSection, "drucker", ""));
    const int id = ini.ReadInteger(kSection, "papier", d.paper.id());
    // Tested before the range below, since Custom is itself an id in the enumeration but has no
    // size of its own; the size comes from two further keys.
    if (id == QPageSize::Custom) {
        const double w = ini.ReadInteger(kSection, "papierbreite", 0) / 10.0;
        const double h = ini.ReadInteger(kSection, "papierhoehe", 0) / 10.0;
        // Accepts sides from 10 mm to 10 m. A missing key reads as 0 and fails here, which leaves
        // the default paper in place.
        if (w >= 10 && h >= 10 && w <= 10000 && h <= 10000)
            s.paper = QPageSize(QSizeF(w, h), QPageSize::Millimeter);
    } else if (id >= 0 && id <= QPageSize::LastPageSize) { // the last is a paper too
        s.paper = QPageSize(static_cast<QPageSize::PageSizeId>(id));
    }
    s.orientation =
        ini.ReadBool(kSection, "querformat", false) ? QPageLayout::Landscape : QPageLayout::Portrait;
    const auto margin = [&](const char *key, double def) {
        const std::int32_t v = ini.ReadInteger(kSection, key, tenths(def));
        // Up to 200 mm is accepted: 2000 gives 200.0, while 2001 or a negative number falls back
        // to this side's default.
        return v >= 0 && v <= 2000 ? v / 10.0 : def;
    };
    s.margins = QMarginsF(margin("randlinks", d.margins.left()), margin("randoben", d.margins.top()),
                          margin("randrechts", d.margins.right()), margin("randunten", d.margins.bottom()));
    return s;
}

void WritePrintSetup(TIniFile &ini, const TPrintSetup &setup)
{
    ini.WriteString(kSection, "drucker", QStringToW1252(setup.printer));
    ini.WriteInteger(kSection, "papier", setup.paper.id());
    // Written for every paper, though reading uses the size only when the id is Custom.
    const QSizeF size = setup.paper.size(QPageSize::Millimeter);
    ini.WriteInteger(kSection, "papierbreite", tenths(size.width()));
    ini.WriteInteger(kSection, "papierhoehe", tenths(size.height()));
    ini.WriteBool(kSection, "querformat", setup.orientation == QPageLayout::Landscape);
    ini.WriteInteger(kSection, "randlinks", tenths(setup.margins.left()));
    ini.WriteInteger(kSection, "randoben", tenths(setup.margins.top()));
    ini.WriteInteger(kSection, "randrechts", tenths(setup.margins.right()));
    ini.WriteInteger(kSection, "randunten", tenths(setup.margins.bottom()));
}

void ApplyPrintSetup(QPrinter &printer, const TPrintSetup &setup)
{
    // An unknown name is skipped, so the printer object keeps the one it already has.
    if (!setup.printer.isEmpty() && !QPrinterInfo::printerInfo(setup.printer).isNull())
        printer.setPrinterName(setup.printer);
    // Paper and orientation go before the margins, because QPrinter judges margins against the
    // page layout it holds at that moment.
    printer.setPageSize(setup.paper);
    printer.setPageOrientation(setup.orientation);
    printer.setPageMargins(setup.margins, QPageLayout::Millimeter);
}

TPrintSetup PrintSetupOf(const QPrinter &printer)
{
    TPrintSetup s;
    // Only native output names a real printer; for PDF the name stays empty, which ApplyPrintSetup
    // takes as no choice.
    s.printer = printer.outputFormat() == QPrinter::NativeFormat ? printer.printerName() : QString();
    const QPageLayout layout = printer.pageLayout();
    s.paper = layout.pageSize();
    s.orientation = layout.orientation();
    s.margins = layout.margins(QPageLayout::Millimeter);
    return s;
}
