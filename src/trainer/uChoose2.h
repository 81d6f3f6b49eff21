#pragma once

// The lesson selection: the lessons of the trainer's open file on the left, the chosen ones
// on the right; "OK" makes the chosen lessons, in the chosen order, the quiz lesson.

#include "widgets/Forms.h"

#include <vector>

class QPushButton;
class QString;
class TLabel;
class TListBox;
class TSpeedButton;

class TfChoose2 : public TForm {
    Q_OBJECT
public:
    TfChoose2();

    TLabel *labelFile = nullptr;
    TLabel *Label1 = nullptr;
    TListBox *listFile = nullptr;
    TListBox *listLessons = nullptr;
    TSpeedButton *SpeedButton1 = nullptr;
    TSpeedButton *SpeedButton2 = nullptr;
    TSpeedButton *SpeedButton3 = nullptr;
    TSpeedButton *SpeedButton4 = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    // For every line of listLessons, the position of its lesson in the trainer's lesson set:
    // lessons of equal names stay apart. Always as long as listLessons.
    std::vector<int> FIndices;

    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void listFileDblClick();
    void btnOKClick();
    void btnCancelClick();

protected:
    void FormShow() override;
    void FormClose() override;

private:
    // Tells what a move did and how many lessons are chosen now.
    void tellMoved(const QString &what);
};

extern TfChoose2 *fChoose2;
