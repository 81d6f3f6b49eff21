#pragma once

// "Vokabeln abfragen": the learning progress of the quiz lesson's entries (new, due today, and
// in each Leitner box) as bars with their figures beside them, and the choice of a quiz over
// the due entries or over all. Opened from the trainer, which it keeps disabled.

#include "progress/Leitner.h"
#include "widgets/Forms.h"

#include <array>
#include <vector>

class QPushButton;
class TBarChart;
class TLabel;

class TfVokabeln : public TForm {
    Q_OBJECT
public:
    TfVokabeln();

    static constexpr int kRows = 2 + kBoxCount; // new, due, the boxes

    TLabel *labelGesamt = nullptr;
    TBarChart *chartLernstand = nullptr;
    std::array<TLabel *, kRows> labelZahlen{};
    QPushButton *btnFaellige = nullptr;
    QPushButton *btnAlle = nullptr;
    QPushButton *btnAbbrechen = nullptr;

    // What the last showing counted, and the positions of the due entries in the quiz lesson.
    const TProgressFigures &Figures() const { return FFigures; }
    const std::vector<int> &Due() const { return FDue; }

    void btnFaelligeClick();
    void btnAlleClick();
    void btnAbbrechenClick();

protected:
    void FormShow() override;

private:
    TProgressFigures FFigures;
    std::vector<int> FDue;
};

// The figures' texts, one a row: "Neu: 3", "Heute fällig: 5", "Box 1 (1 Tag): 2", ...
std::array<QString, TfVokabeln::kRows> FigureTexts(const TProgressFigures &figures);

extern TfVokabeln *fVokabeln;
