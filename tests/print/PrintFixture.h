#pragma once

// Lessons from lesson lines, chosen as the lesson selection chooses them, printed to a PDF
// in a temporary folder.

#include "Pdf.h"
#include "TempDir.h"

#include "lessons/Lessons.h"
#include "print/PrintJob.h"

#include <QPrinter>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class PrintTest : public ::testing::Test {
protected:
    // Reads the lessons from lines (Windows-1252) and chooses them all, in file order.
    void Lessons(const std::vector<std::string> &lines)
    {
        std::string text;
        for (const auto &l : lines)
            text += l + "\r\n";
        set.SetText(text);
        chosen = std::make_unique<TVocabulary>();
        job = TPrintJob{};
        for (const auto &lesson : set.GetItems()) {
            job.lessons.push_back({lesson->GetName(), chosen->GetItems().size(), lesson->GetItems().size()});
            chosen->Append(*lesson);
        }
        job.entries = &chosen->GetItems();
        job.fileName = QStringLiteral("tiere.lek");
        job.date = QDate(2027, 1, 3);
    }

    std::unique_ptr<QPrinter> Printer(const std::string &name)
    {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(QString::fromStdString((dir.path() / name).string()));
        printer->setPageSize(QPageSize(QPageSize::A4));
        printer->setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        return printer;
    }

    std::filesystem::path File(const std::string &name) const { return dir.path() / name; }

    TempDir dir;
    TLessons set;
    std::unique_ptr<TVocabulary> chosen;
    TPrintJob job;
};

// The text with every run of white space taken out: what a text laid out in lines must
// still hold, whole and in order.
inline QString Squeezed(QString s)
{
    s.remove(QRegularExpression(QStringLiteral("\\s+")));
    return s;
}
