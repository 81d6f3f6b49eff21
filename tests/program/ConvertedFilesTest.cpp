// KVTML files and tables opened in the editor and the trainer, through the open dialogs and
// from the command line: converted in memory, the converter's notes in one box; the editor
// holds them as new, unsaved documents, the trainer quizzes them as they are. Lesson files
// keep being read as lesson files, whatever their names.

#include "Bytes.h"
#include "KvtmlSample.h"
#include "ProgramWorld.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"

#include "editor/uChoose.h"
#include "editor/uEditor.h"
#include "lessons/Lessons.h"
#include "lessons/ReadAhead.h"
#include "shell/Program.h"
#include "shell/uMainForm.h"
#include "trainer/uChoose2.h"
#include "trainer/uTrainer.h"
#include "widgets/Application.h"
#include "widgets/Controls.h"
#include "widgets/ListBox.h"

#include <QAction>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Spreadsheet style: semicolons, CRLF, a quoted field over two lines.
const char *const kCsv = "Hund;dog;;Tiere\r\nKatze;\"cat\nkitty\";klein;Tiere\r\nrot;red;;Farben\r\n";

class ConvertedFiles : public ::testing::Test, protected ProgramWorld {
protected:
    void SetUp() override
    {
        WriteBytes(kvtml, kKvtml);
        WriteBytes(csv, kCsv);
        Arguments({});
    }
    void TearDown() override
    {
        if (made)
            DestroyForms();
        Arguments({});
    }
    void Make()
    {
        CreateForms();
        made = true;
    }
    static void Arguments(const std::vector<std::string> &args)
    {
        std::vector<const char *> argv{"Merkwerk"};
        for (const auto &a : args)
            argv.push_back(a.c_str());
        CaptureArguments(static_cast<int>(argv.size()), argv.data());
    }
    static std::string caption(const TForm *w) { return w->Caption().toStdString(); }
    // The one box of the converter's notes, answered.
    void expectNotesBox(const char *file)
    {
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        EXPECT_EQ(dialogs.boxes[0].title, "Information");
        EXPECT_TRUE(dialogs.boxes[0].text.startsWith(QStringLiteral("Beim Umwandeln von %1:").arg(file)))
            << dialogs.boxes[0].text.toStdString();
        EXPECT_TRUE(dialogs.boxes[0].text.contains(QStringLiteral("„^“ entfernt")))
            << dialogs.boxes[0].text.toStdString();
        dialogs.boxes.clear();
    }
    // A table's one box: the converter's word on its first row.
    void expectHeaderNote(const char *file)
    {
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        EXPECT_TRUE(dialogs.boxes[0].text.startsWith(QStringLiteral("Beim Umwandeln von %1:").arg(file)))
            << dialogs.boxes[0].text.toStdString();
        EXPECT_TRUE(dialogs.boxes[0].text.contains(QStringLiteral("keine Kopfzeile")))
            << dialogs.boxes[0].text.toStdString();
        dialogs.boxes.clear();
    }
    static void expectOpenFilters(const TFileDialogSetup &setup)
    {
        ASSERT_GE(setup.nameFilters.size(), 3);
        EXPECT_EQ(setup.nameFilters[0], "Lektionsdateien (*.lek)");
        EXPECT_EQ(setup.nameFilters[1], "KVTML-Dateien (*.kvtml)");
        EXPECT_EQ(setup.nameFilters[2], "Tabellen (*.csv *.tsv *.txt)");
        EXPECT_EQ(setup.filterIndex, 0);
    }

    fs::path kvtml = dir.path() / "haus.kvtml";
    fs::path csv = dir.path() / "tiere.csv";
    ScriptedDialogs dialogs;
    bool made = false;
};

TEST_F(ConvertedFiles, EditorHoldsThemAsNewUnsavedDocuments)
{
    Make();
    fMainForm->btnEditClick();
    dialogs.ChooseFile(kvtml);
    dialogs.Answer(QStringLiteral("OK"));
    fEditor->VorhandeneLektionsdateiffnen1->trigger();
    expectOpenFilters(dialogs.fileDialogs.back());
    expectNotesBox("haus.kvtml");
    EXPECT_EQ(caption(fEditor), "Editor *");
    EXPECT_EQ(fEditor->GetFileName(), fs::path());
    EXPECT_FALSE(fEditor->IsSaved());
    ASSERT_TRUE(fChoose->isVisible());
    EXPECT_EQ(fChoose->listLessons->Items(), (std::vector<std::string>{"Haus", "haus"}));
    EXPECT_EQ(fEditor->Lessons()->GetItems().at(0)->GetWordList(), (std::vector<std::string>{"\xDC"
                                                                                             "bung",
                                                                                             "T\xFCr"}));

    // The import keeps to lesson files.
    dialogs.ChooseFile(std::nullopt);
    fChoose->btnLoad->click();
    EXPECT_EQ(dialogs.fileDialogs.back().nameFilters.size(), 2);
    fChoose->btnCancel->click();

    // "Speichern" asks for a lesson file's name beside the source, never the source.
    const fs::path saved = dir.path() / "haus.lek";
    dialogs.ChooseFile(saved);
    fEditor->Lektionsdateispeichern1->trigger();
    EXPECT_TRUE(dialogs.fileDialogs.back().save);
    EXPECT_EQ(dialogs.fileDialogs.back().fileName, saved);
    EXPECT_EQ(ReadBytes(saved), "Haus\r\n\xDC"
                                "bung^exercise^\r\nT\xFCr^door^\r\n\r\nhaus\r\nStern^star^\r\n");
    EXPECT_EQ(ReadBytes(kvtml), kKvtml);
    EXPECT_EQ(caption(fEditor), saved.string());

    // A table: its one note says how its columns were taken.
    dialogs.ChooseFile(csv);
    dialogs.Answer(QStringLiteral("OK"));
    fEditor->VorhandeneLektionsdateiffnen1->trigger();
    expectHeaderNote("tiere.csv");
    EXPECT_EQ(caption(fEditor), "Editor *");
    EXPECT_EQ(fChoose->listLessons->Items(), (std::vector<std::string>{"Tiere", "Farben"}));
    EXPECT_EQ(fEditor->Lessons()->GetItems().at(0)->GetItems().at(1)->GetBedeutungen(),
              (std::vector<std::string>{"cat", "kitty"}));
    fChoose->btnCancel->click();

    // A file that cannot be converted leaves the document as it was.
    const fs::path star = dir.path() / "stern.csv";
    WriteBytes(star, "Stern;star \xE2\x98\x86\r\n");
    dialogs.ChooseFile(saved); // the unsaved table is saved first, without a question
    dialogs.Answer(QStringLiteral("&Ja"));
    dialogs.ChooseFile(star);
    dialogs.Answer(QStringLiteral("OK"));
    fEditor->VorhandeneLektionsdateiffnen1->trigger();
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_TRUE(dialogs.boxes[1].text.contains(QStringLiteral("stern.csv")))
        << dialogs.boxes[1].text.toStdString();
    EXPECT_EQ(caption(fEditor), saved.string());
    EXPECT_EQ(fEditor->Lessons()->GetLessonNames(), (std::vector<std::string>{"Tiere", "Farben"}));
}

TEST_F(ConvertedFiles, TrainerQuizzesThemAsTheyAre)
{
    Make();
    fMainForm->btnTrainClick();
    dialogs.ChooseFile(csv);
    dialogs.Answer(QStringLiteral("OK"));
    fTrainer->Lektionsdateiffnen1->trigger();
    expectOpenFilters(dialogs.fileDialogs.back());
    expectHeaderNote("tiere.csv");
    ASSERT_TRUE(fChoose2->isVisible());
    EXPECT_EQ(fChoose2->listFile->Items(), (std::vector<std::string>{"Tiere", "Farben"}));
    fChoose2->listFile->SetItemIndex(0);
    fChoose2->SpeedButton2->click();
    fChoose2->btnOK->click();
    EXPECT_EQ(fTrainer->FVocabulary->GetItems().size(), 2u);
    EXPECT_TRUE(fTrainer->FReady());
    fTrainer->btnGo->click();
    EXPECT_TRUE(fTrainer->btnGo->isEnabled());

    dialogs.ChooseFile(kvtml);
    dialogs.Answer(QStringLiteral("OK"));
    fTrainer->Lektionsdateiffnen1->trigger();
    expectNotesBox("haus.kvtml");
    EXPECT_EQ(fChoose2->listFile->Items(), (std::vector<std::string>{"Haus", "haus"}));
    EXPECT_EQ(ReadBytes(kvtml), kKvtml);
}

// From the command line, each window converts the file when it shows it; a showing of the
// unchanged file converts nothing again (and says nothing again).
TEST_F(ConvertedFiles, FromTheCommandLine)
{
    Arguments({kvtml.string()});
    Make();
    dialogs.Answer(QStringLiteral("OK"));
    fMainForm->btnTrainClick();
    expectNotesBox("haus.kvtml");
    ASSERT_TRUE(fChoose2->isVisible());
    EXPECT_EQ(fChoose2->listFile->Items(), (std::vector<std::string>{"Haus", "haus"}));
    fChoose2->btnCancel->click();
    fTrainer->close();
    fMainForm->btnTrainClick();
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_TRUE(fChoose2->isVisible());
    fChoose2->btnCancel->click();
    fTrainer->close();

    dialogs.Answer(QStringLiteral("OK"));
    fMainForm->btnEditClick();
    expectNotesBox("haus.kvtml");
    EXPECT_EQ(caption(fEditor), "Editor *");
    EXPECT_EQ(fEditor->GetFileName(), fs::path());
    ASSERT_TRUE(fChoose->isVisible());
    EXPECT_EQ(fChoose->listLessons->Items(), (std::vector<std::string>{"Haus", "haus"}));
}

// The program's start reads a lesson file ahead, never a file the window converts.
TEST_F(ConvertedFiles, OnlyLessonFilesAreReadAhead)
{
    const fs::path lek = dir.path() / "tiere.lek";
    WriteBytes(lek, kCsv); // the same bytes, as a lesson file
    ageFile(lek);          // a file changed just now is never read ahead
    for (const auto &[path, readAhead] :
         {std::pair{csv, false}, std::pair{kvtml, false}, std::pair{lek, true}}) {
        const std::string arg = path.string();
        char *argv[] = {const_cast<char *>("Merkwerk"), const_cast<char *>(arg.c_str())};
        ReadCommandLineFileAhead(2, argv);
        TReadAhead::Wait(); // the end stops a reading that has not ended
        EXPECT_EQ(TReadAhead::EndAtProgramEnd() != nullptr, readAhead) << arg;
    }
}

// A lesson file is read as before, whatever its name: a single-lesson file named .txt, and a
// lesson file named .csv, from the command line.
TEST_F(ConvertedFiles, LessonFilesWhateverTheirNames)
{
    const fs::path txt = dir.path() / "Farben.txt";
    WriteBytes(txt, "Farben\r\nrot;rosa^red^\r\n");
    const fs::path named = dir.path() / "tiere-als.csv";
    WriteBytes(named, "Tiere\r\nHund^dog^\r\n\r\nHaus\r\nT\xFCr^door^\r\n");
    Arguments({named.string()});
    Make();
    fMainForm->btnEditClick();
    EXPECT_EQ(caption(fEditor), named.string());
    EXPECT_TRUE(fEditor->IsSaved());
    EXPECT_EQ(fEditor->Lessons()->GetLessonNames(), (std::vector<std::string>{"Tiere", "Haus"}));
    fChoose->btnCancel->click();
    dialogs.ChooseFile(txt);
    fEditor->VorhandeneLektionsdateiffnen1->trigger();
    EXPECT_EQ(caption(fEditor), txt.string());
    EXPECT_EQ(fEditor->Lessons()->GetItems().at(0)->GetWordList(), std::vector<std::string>{"rot;rosa"});
    EXPECT_TRUE(dialogs.boxes.empty());
}

} // namespace
