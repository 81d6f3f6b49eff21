#pragma once

// The lexicon: looks a text up in the words or the meanings of every lesson of the file that
// is open in the trainer. Created once and only shown and hidden, so the last search stays.

#include "widgets/Forms.h"

class QGroupBox;
class QPushButton;
class TEdit;
class TLabel;
class TMemo;
class TPanel;
class TRadioGroup;

class TfLexikon : public TForm {
    Q_OBJECT
public:
    TfLexikon();

    TPanel *Panel1 = nullptr;
    TLabel *labelFile = nullptr;
    TRadioGroup *radioModus = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    TMemo *memoStatistik = nullptr;
    TPanel *Panel2 = nullptr;
    TEdit *edtSuchtext = nullptr;
    QPushButton *btnSeek = nullptr;
    QPushButton *Button1 = nullptr;
    TMemo *memoErgebnis = nullptr;

    void btnSeekClick();
    void Button1Click();

protected:
    void FormShow() override;
};

extern TfLexikon *fLexikon;
