#pragma once

// "Vokabeln abfragen": the learning progress of the quiz lesson's entries (new, due today, and
// in each Leitner box) as bars with their figures beside them, and the choice of a quiz over
// the due entries or over all. Opened from the trainer, which it keeps disabled.

#include "progress/Leitner.h"
#include "widgets/Forms.h"

#include <QWidget>

#include <array>
#include <vector>

class QPushButton;
class TLabel;

// Horizontal bars, one a row, each as long as its value against the largest. Drawn only; the
// figures stand in labels beside it, and its accessible description says them all.
class TBarChart : public QWidget {
public:
    explicit TBarChart(QWidget *parent = nullptr);
    void SetValues(const std::vector<std::int64_t> &values);
    const std::vector<std::int64_t> &Values() const { return FValues; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::vector<std::int64_t> FValues;
};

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
