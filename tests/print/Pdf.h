#pragma once

// What poppler-utils read back from a PDF: its page count (pdfinfo), its text as laid out
// (pdftotext -layout, pages split at form feeds) and its words with their boxes
// (pdftotext -bbox), in points from the page's top-left corner.

#include <QByteArray>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace pdf {

inline QString Run(const QString &program, const QStringList &args)
{
    // The program's tests put stand-ins for the desktop's tools first on PATH: poppler's
    // tools are the system's own.
    QString path =
        QStandardPaths::findExecutable(program, {QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
    if (path.isEmpty())
        path = program;
    QProcess p;
    p.start(path, args);
    EXPECT_TRUE(p.waitForFinished(120000)) << program.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
    // Ligatures ("ffi" set as one glyph) read back as their letters.
    return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
}

inline QString Path(const std::filesystem::path &file)
{
    return QString::fromStdString(file.string());
}

inline int Pages(const std::filesystem::path &file)
{
    const QString info = Run(QStringLiteral("pdfinfo"), {Path(file)});
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)$"), QRegularExpression::MultilineOption)
            .match(info);
    EXPECT_TRUE(m.hasMatch()) << info.toStdString();
    return m.captured(1).toInt();
}

// The text of each page, as laid out.
inline QStringList PageTexts(const std::filesystem::path &file)
{
    QStringList pages =
        Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), Path(file), QStringLiteral("-")})
            .split(u'\f');
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

struct Word {
    int page; // from 0
    double xMin, yMin, xMax, yMax;
    QString text;
    double x() const { return (xMin + xMax) / 2; }
    double y() const { return (yMin + yMax) / 2; }
};

struct Boxes {
    double width = 0, height = 0; // of the first page
    std::vector<Word> words;
};

inline Boxes Words(const std::filesystem::path &file)
{
    const QString html =
        Run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), Path(file), QStringLiteral("-")});
    Boxes out;
    int page = -1;
    static const QRegularExpression tag(QStringLiteral(
        "<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">|<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" "
        "xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!m.captured(1).isEmpty()) {
            if (++page == 0) {
                out.width = m.captured(1).toDouble();
                out.height = m.captured(2).toDouble();
            }
            continue;
        }
        QString text = m.captured(7);
        text.replace(QStringLiteral("&amp;"), QStringLiteral("&"))
            .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&quot;"), QStringLiteral("\""));
        out.words.push_back({page, m.captured(3).toDouble(), m.captured(4).toDouble(),
                             m.captured(5).toDouble(), m.captured(6).toDouble(), text});
    }
    return out;
}

} // namespace pdf
