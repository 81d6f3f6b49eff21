// The page setup in the settings file's section "drucken": defaults without it, what was
// written read back, broken values their defaults, the other sections untouched.

#include "TempDir.h"

#include "platform/IniFile.h"
#include "print/PrintSetup.h"

#include <QLocale>
#include <QPrinter>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// Runs the page setup through small settings files in a temporary folder: ReadPrintSetup and
// WritePrintSetup work on one TIniFile, and the results are compared as TPrintSetup values. The
// last case passes a setup through a QPrinter instead of a file. What was written is also compared
// byte for byte, and the binary read here keeps the \r\n line ends for that. The first case
// changes the default locale of the whole process and puts it back at its end.
std::string Read(const std::filesystem::path &p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(PrintSetup, GermanDefaultsAreA4UprightWithoutTheFile)
{
    // A default-constructed QLocale is a copy of the current default, kept so that the end of the
    // test can restore it; the paper expected elsewhere depends on it.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TempDir dir;
    const TIniFile ini(dir.path() / "vokabel.ini");
    const TPrintSetup s = ReadPrintSetup(ini);
    EXPECT_EQ(s.paper.id(), QPageSize::A4);
    EXPECT_EQ(s.orientation, QPageLayout::Portrait);
    EXPECT_EQ(s.printer, QString());
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "vokabel.ini"));
    // The same ini object now yields Letter: the default paper is worked out at the read, from the
    // locale then in force.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(ReadPrintSetup(ini).paper.id(), QPageSize::Letter);
    QLocale::setDefault(before);
}

TEST(PrintSetup, WrittenBesideTheOtherSectionsAndReadBack)
{
    TempDir dir;
    const auto path = dir.path() / "vokabel.ini";
    {
        // The unnamed stream dies at the end of the statement, which closes the file before
        // TIniFile opens it.
        std::ofstream(path, std::ios::binary) << "[trainer]\r\nrichtung=1\r\nfehler=0\r\n";
    }
    TIniFile ini(path);
    TPrintSetup s = DefaultPrintSetup();
    s.printer = QStringLiteral("B\u00FCro");
    s.paper = QPageSize(QPageSize::A5);
    s.orientation = QPageLayout::Landscape;
    s.margins = QMarginsF(10, 12.5, 20, 7);
    WritePrintSetup(ini, s);
    EXPECT_EQ(ReadPrintSetup(ini), s);
    // Lengths are stored as whole tenths of a millimetre: 12.5 becomes 125, and A5's 148 by 210 mm
    // become 1480 and 2100. The paper size stays upright although the setup is landscape;
    // querformat=1 carries the turn. The ü is the single byte FC.
    EXPECT_EQ(Read(path), "[trainer]\r\nrichtung=1\r\nfehler=0\r\n"
                          "[drucken]\r\ndrucker=B\xFCro\r\npapier=" +
                              std::to_string(QPageSize::A5) +
                              "\r\npapierbreite=1480\r\npapierhoehe=2100\r\nquerformat=1\r\n"
                              "randlinks=100\r\nrandoben=125\r\nrandrechts=200\r\nrandunten=70\r\n");
    // Every named paper comes back, the last of Qt's list too.
    for (const auto paper : {QPageSize::Letter, QPageSize::LastPageSize}) {
        s.paper = QPageSize(paper);
        WritePrintSetup(ini, s);
        EXPECT_EQ(ReadPrintSetup(ini).paper.id(), paper);
    }
    // A paper of its own size comes back at that size.
    s.paper = QPageSize(QSizeF(100, 150), QPageSize::Millimeter);
    WritePrintSetup(ini, s);
    const TPrintSetup custom = ReadPrintSetup(ini);
    EXPECT_EQ(custom.paper.id(), QPageSize::Custom);
    // The tolerance is one step of the file's unit, a tenth of a millimetre.
    EXPECT_NEAR(custom.paper.size(QPageSize::Millimeter).width(), 100, 0.1);
    EXPECT_NEAR(custom.paper.size(QPageSize::Millimeter).height(), 150, 0.1);
}

TEST(PrintSetup, BrokenValuesReadAsTheirDefaults)
{
    TempDir dir;
    const auto path = dir.path() / "vokabel.ini";
    {
        // One bad value per kind: an unknown paper, a word for a flag, a negative, a non-numeric
        // and an oversized margin. The sound 55 must still arrive as 5.5, so a broken value does
        // not discard its neighbours.
        std::ofstream(path, std::ios::binary) << "[drucken]\r\npapier=99999\r\nquerformat=ja\r\nrandlinks=-"
                                                 "5\r\nrandoben=x\r\nrandrechts=999999\r\n"
                                                 "randunten=55\r\n";
    }
    const TPrintSetup d = DefaultPrintSetup();
    const TPrintSetup s = ReadPrintSetup(TIniFile(path));
    EXPECT_EQ(s.paper.id(), d.paper.id());
    EXPECT_EQ(s.orientation, QPageLayout::Portrait);
    EXPECT_EQ(s.margins, QMarginsF(d.margins.left(), d.margins.top(), d.margins.right(), 5.5));
}

TEST(PrintSetup, APrinterHoldsTheSetupAndGivesItBack)
{
    TPrintSetup s = DefaultPrintSetup();
    s.paper = QPageSize(QPageSize::A5);
    s.orientation = QPageLayout::Landscape;
    s.margins = QMarginsF(10, 11, 12, 13);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    ApplyPrintSetup(printer, s);
    const TPrintSetup back = PrintSetupOf(printer);
    EXPECT_EQ(back.paper.id(), QPageSize::A5);
    EXPECT_EQ(back.orientation, QPageLayout::Landscape);
    EXPECT_EQ(back.margins, s.margins);
}

} // namespace
