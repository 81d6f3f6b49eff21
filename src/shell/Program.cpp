#include "shell/Program.h"

#include "convert/InMemory.h"
#include "editor/uChoose.h"
#include "editor/uEditName.h"
#include "editor/uEditor.h"
#include "shell/Pictures.h"
#include "shell/uMainForm.h"
#include "trainer/uChoose2.h"
#include "trainer/uLexikon.h"
#include "trainer/uSettings.h"
#include "trainer/uTrainer.h"
#include "trainer/uVokabeln.h"

#include "lessons/Lessons.h"
#include "lessons/ReadAhead.h"
#include "platform/XdgPaths.h"
#include "progress/LearningProgress.h"
#include "progress/SqliteStore.h"
#include "widgets/Dialogs.h"
#include "widgets/ErrorBox.h"

#include <QApplication>
#include <QPixmap>

#include <memory>
#include <utility>
#include <vector>

namespace {

// Creates the window into its global unless it exists already.
template <typename Form> void Create(Form *&global)
{
    // A window that already exists is kept, so its global never loses track of a live object.
    if (!global)
        global = new Form();
}

template <typename Form> void Destroy(Form *&global)
{
    // Deleting null does nothing, so a window that was never created needs no test.
    delete global;
    global = nullptr;
}

// The learning progress the trainer records into; the database is opened at the first answer.
std::unique_ptr<TLearningProgress> progress;

std::unique_ptr<TLearningProgress> NewProgress()
{
    auto made = std::make_unique<TLearningProgress>([] {
        return std::make_unique<TSqliteProgressStore>(XdgDataHome() / "merkwerk" / "lernstand.sqlite3");
    });
    made->SetTell([](TLearningProgress::TNotice kind, const std::string &text) {
        if (kind == TLearningProgress::TNotice::Problem)
            ShowErrorBox(text);
        else
            ShowInformation(fTrainer, text);
    });
    return made;
}

} // namespace

void ReadCommandLineFileAhead(int argc, char **argv)
{
    // A KVTML file or a table is converted by the window that shows it, not read ahead.
    if (argc > 1 && argv[1][0] != '\0' && !ConvertedFormatOf(argv[1]))
        TReadAhead::Start(argv[1]);
}

void CreateForms()
{
    // Every window, message box and dialog shows the program's logo to the window manager.
    QApplication::setWindowIcon(QPixmap::fromImage(LogoPicture()));
    Create(fMainForm);
    Create(fEditor);
    Create(fChoose);
    Create(fEditName);
    Create(fTrainer);
    Create(fSettings);
    Create(fLexikon);
    Create(fChoose2);
    Create(fVokabeln);

    // Then the main window is handed the two it leads to, and each dialog the window it
    // keeps disabled.
    fMainForm->SetTrainer(fTrainer);
    fMainForm->SetSettings(fSettings);
    fSettings->SetTrainer(fTrainer);
    fLexikon->DisableWhileShown(fTrainer);
    fChoose2->DisableWhileShown(fTrainer);
    fVokabeln->DisableWhileShown(fTrainer);
    if (!progress)
        progress = NewProgress();
    fTrainer->SetProgress(progress.get());
    fMainForm->SetEditor(fEditor);
    fMainForm->SetEditorSpacesItem(fEditor->mnuLeerzeichen);
    fChoose->SetEditor(fEditor);
    fEditName->SetChoose(fChoose);
}

void DestroyForms()
{
    Destroy(fVokabeln);
    Destroy(fChoose2);
    Destroy(fLexikon);
    Destroy(fSettings);
    Destroy(fTrainer);
    Destroy(fEditName);
    Destroy(fChoose);
    Destroy(fEditor);
    Destroy(fMainForm);
    progress.reset();
}

void DestroyFormsAtProgramEnd()
{
    struct Left {
        std::vector<std::unique_ptr<TLessons>> sets;
        std::vector<std::unique_ptr<TVocabulary>> lessons;
    };
    // Only the pointer is static: a static object would run its destructor at exit and release
    // every entry after all.
    static Left *const left = new Left;
    if (fTrainer) {
        // The trainer gets fresh, empty objects in exchange, so its members are not null while it
        // is destroyed.
        left->sets.push_back(std::exchange(fTrainer->FLessons, std::make_unique<TLessons>()));
        left->lessons.push_back(std::exchange(fTrainer->FVocabulary, std::make_unique<TVocabulary>()));
    }
    if (fEditor)
        left->sets.push_back(fEditor->HandOverLessons());
    left->sets.push_back(TReadAhead::EndAtProgramEnd());
    DestroyForms();
}
