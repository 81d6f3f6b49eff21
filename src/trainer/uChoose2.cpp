/*
 * Lets the user pick lessons from the open file and turns the pick into the trainer's quiz lesson.
 * The left list shows the file's lessons, the right one the choice, and FIndices holds for each
 * row on the right its position in the file. The move handlers change that list and FIndices
 * together, since removal and "OK" rely on both having the same order. FormShow fills the left
 * list and empties the choice before each use. Only btnOKClick writes to the trainer: it rebuilds
 * the quiz lesson from FIndices and then restarts the quiz.
 */
#include "trainer/uChoose2.h"

#include "lessons/Lessons.h"
#include "platform/Win1252.h"
#include "trainer/uTrainer.h"
#include "widgets/Accessible.h"
#include "widgets/Controls.h"
#include "widgets/Design.h"
#include "widgets/ErrorBox.h"
#include "widgets/ListBox.h"

#include <QPushButton>
#include <QStyle>

#include <utility>

// Starts null, and the constructor below does not set it.
TfChoose2 *fChoose2 = nullptr;

// Builds the controls and connects them, but leaves both lists empty: their content depends on
// fTrainer, which is first read in FormShow.
TfChoose2::TfChoose2()
{
    setObjectName(QStringLiteral("fChoose2"));
    SetCaption(QStringLiteral("Lektionen auswählen..."));
    SetClientSize(424, 320);
    SetDialogFrame();
    SetCentreOnFirstShow(true);
    QWidget *client = Client();

    labelFile = NewLabel(client, "labelFile", QString(), {16, 16});
    // It grows with its text up to the other list's column; a longer file name is elided.
    labelFile->SetMaxWidth(TDesign::Of(labelFile).X(232 - 8) - labelFile->x());
    Label1 = NewLabel(client, "Label1", QStringLiteral("Lektionen, die abgefragt werden sollen:"), {232, 16});

    listFile = NewControl<TListBox>(client, "listFile", {16, 40, 180, 201});
    listLessons = NewControl<TListBox>(client, "listLessons", {232, 40, 180, 201});
    LabelFor(Label1, listLessons);

    SpeedButton1 = NewSpeedButton(client, "SpeedButton1", QStringLiteral(">>"), {200, 88, 25, 25});
    SpeedButton2 = NewSpeedButton(client, "SpeedButton2", QStringLiteral("->"), {200, 112, 25, 25});
    SpeedButton3 = NewSpeedButton(client, "SpeedButton3", QStringLiteral("<-"), {200, 136, 25, 25});
    SpeedButton4 = NewSpeedButton(client, "SpeedButton4", QStringLiteral("<<"), {200, 160, 25, 25});
    // Reached by Tab between the two lists and pressed with Space; named after what they do.
    const std::pair<TSpeedButton *, const char *> moves[] = {{SpeedButton1, "Alle Lektionen übernehmen"},
                                                             {SpeedButton2, "Lektion übernehmen"},
                                                             {SpeedButton3, "Lektion entfernen"},
                                                             {SpeedButton4, "Alle Lektionen entfernen"}};
    for (const auto &[button, name] : moves) {
        button->SetTabStop(true);
        button->setAccessibleName(QString::fromUtf8(name));
    }

    btnOK = NewButton(client, "btnOK", QStringLiteral("OK"), {320, 272, 89, 25},
                      style()->standardIcon(QStyle::SP_DialogOkButton));
    btnCancel = NewButton(client, "btnCancel", QStringLiteral("Abbrechen"), {216, 272, 97, 25},
                          style()->standardIcon(QStyle::SP_DialogCancelButton));
    SetDefaultButton(btnOK);
    AddCancelButton(btnCancel);

    // Each call places its second widget right behind its first, so the pairs must run in chain
    // order; a pair set out of turn would break the sequence.
    setTabOrder(listFile, SpeedButton1);
    setTabOrder(SpeedButton1, SpeedButton2);
    setTabOrder(SpeedButton2, SpeedButton3);
    setTabOrder(SpeedButton3, SpeedButton4);
    setTabOrder(SpeedButton4, listLessons);
    setTabOrder(listLessons, btnOK);
    setTabOrder(btnOK, btnCancel);

    ConnectHandler(SpeedButton1, &TSpeedButton::clicked, this, &TfChoose2::SpeedButton1Click);
    ConnectHandler(SpeedButton2, &TSpeedButton::clicked, this, &TfChoose2::SpeedButton2Click);
    ConnectHandler(SpeedButton3, &TSpeedButton::clicked, this, &TfChoose2::SpeedButton3Click);
    ConnectHandler(SpeedButton4, &TSpeedButton::clicked, this, &TfChoose2::SpeedButton4Click);
    ConnectHandler(listFile, &TListBox::DblClick, this, &TfChoose2::listFileDblClick);
    ConnectHandler(btnOK, &QPushButton::clicked, this, &TfChoose2::btnOKClick);
    ConnectHandler(btnCancel, &QPushButton::clicked, this, &TfChoose2::btnCancelClick);
}

void TfChoose2::FormShow()
{
    // Row p here must stay lesson p of FLessons, because btnOKClick uses the row numbers as
    // positions in GetItems().
    listFile->SetItems(fTrainer->FLessons->GetLessonNames());
    // The file name as the file system gives it, after the last folder separator.
    labelFile->SetCaption(QStringLiteral("Lektionen in Datei ") +
                          QString::fromStdString(fTrainer->FFileName.filename().string()) + u':');
    LabelFor(labelFile, listFile);
    listLessons->Clear();
    FIndices.clear();
}

void TfChoose2::FormClose()
{
    // The choice goes with its indices, so that the two never differ in length; the next
    // showing starts with an empty choice anyway.
    FIndices.clear();
    listLessons->Clear();
}

// Call it after the list has changed, since the count is read here: taking over a third lesson
// announces "Gewählt: 3". The arg() applies to the literal alone, so a "%1" in a lesson name stays
// as it is.
void TfChoose2::tellMoved(const QString &what)
{
    Tell(this, what + QStringLiteral(" Gewählt: %1").arg(listLessons->Count()));
}

void TfChoose2::SpeedButton2Click()
{
    const int p = listFile->ItemIndex();
    if (p < 0) {
        Tell(this, QStringLiteral("Keine Lektion markiert."));
        return;
    }
    // There is no check for duplicates: a lesson taken over twice gets two rows and two indices,
    // and its entries are asked twice.
    listLessons->Add(listFile->Item(p));
    FIndices.push_back(p);
    tellMoved(QStringLiteral("Übernommen: ") + W1252ToQString(listFile->Item(p)) + u'.');
}

void TfChoose2::listFileDblClick()
{
    SpeedButton2Click();
}

void TfChoose2::SpeedButton3Click()
{
    const int q = listLessons->ItemIndex();
    if (q < 0) {
        Tell(this, QStringLiteral("Keine Lektion markiert."));
        return;
    }
    // Read before the deletion, after which row q is gone or holds the next lesson.
    const QString name = W1252ToQString(listLessons->Item(q));
    listLessons->Delete(q);
    // The same row goes from both: with indices 4, 0, 7 and q = 1, 4 and 7 remain.
    FIndices.erase(FIndices.begin() + q);
    tellMoved(QStringLiteral("Entfernt: ") + name + u'.');
}

void TfChoose2::SpeedButton4Click()
{
    listLessons->Clear();
    FIndices.clear();
    tellMoved(QStringLiteral("Alle entfernt."));
}

// Replaces the choice instead of adding to it, so earlier duplicates and their order are lost;
// three lessons in the file give the indices 0, 1, 2.
void TfChoose2::SpeedButton1Click()
{
    listLessons->Clear();
    FIndices.clear();
    listLessons->SetItems(listFile->Items());
    for (int i = 0; i < listFile->Count(); ++i)
        FIndices.push_back(i);
    tellMoved(QStringLiteral("Alle übernommen."));
}

void TfChoose2::btnOKClick()
{
    // The sizes are summed first because Renew needs the total before anything is appended; a
    // lesson of 30 entries chosen twice counts 60. An index outside the lesson set makes at()
    // throw, with the old quiz lesson still untouched.
    const auto &lessons = fTrainer->FLessons->GetItems();
    std::size_t total = 0;
    for (const int p : FIndices)
        total += lessons.at(static_cast<std::size_t>(p))->GetItems().size();
    // The old quiz lesson goes; the entries it shares with the lesson set stay. Its list's
    // room serves the new one when it fits: ten million references are 80 MB, which freed
    // and taken anew cost 20,000 page faults at every "OK".
    fTrainer->FVocabulary->Renew(total);
    fTrainer->FChosenLessons.clear();
    // By now the old quiz lesson has been given up, so "OK" with an empty choice leaves the
    // trainer with a quiz that is not ready.
    if (FIndices.empty()) {
        fTrainer->InitQuiz(false);
    } else {
        for (const int p : FIndices) {
            const TVocabulary &lesson = *lessons.at(static_cast<std::size_t>(p));
            // The start is the size before this lesson is appended, so the record must come first:
            // after a lesson of 30 entries, the next one starts at 30.
            fTrainer->FChosenLessons.push_back(
                {lesson.GetName(), fTrainer->FVocabulary->GetItems().size(), lesson.GetItems().size()});
            fTrainer->FVocabulary->Append(lesson);
        }
        fTrainer->InitQuiz(true);
    }
    close();
}

// The trainer keeps its quiz lesson and the running quiz, as the moves changed only this dialog's
// own lists.
void TfChoose2::btnCancelClick()
{
    close();
}
