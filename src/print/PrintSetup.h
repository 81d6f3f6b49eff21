#pragma once

// The printer and page setup the user chose, kept for later prints and in the settings file's
// section "drucken": printer, paper, orientation, margins. Without a choice: the system's
// printer, A4 (Letter where the locale measures in inches), upright, 15 mm margins.

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QString>

class QPrinter;
class TIniFile;

struct TPrintSetup {
    QString printer; // empty: the system's default
    QPageSize paper;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins; // millimetres

    bool operator==(const TPrintSetup &) const = default;
};

// The setup without a choice, for the program's locale.
TPrintSetup DefaultPrintSetup();
// The section "drucken" of the settings file; each missing or broken key its default.
TPrintSetup ReadPrintSetup(const TIniFile &ini);
// Writes every key of "drucken"; throws EIniFileException as TIniFile does.
void WritePrintSetup(TIniFile &ini, const TPrintSetup &setup);

// Sets the printer up by the setup (a printer no longer there leaves the system's default).
void ApplyPrintSetup(QPrinter &printer, const TPrintSetup &setup);
// The setup a printer holds now.
TPrintSetup PrintSetupOf(const QPrinter &printer);
