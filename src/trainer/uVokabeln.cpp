/*
 * Shows how far the quiz lesson has been learned and starts a quiz over its due entries or over
 * all of them. The constructor lays out empty labels and a chart; each showing then asks fTrainer
 * for new counts and fills both from them, so fTrainer must be set before the window is shown.
 * Labels, bars and colours are matched by index alone, in the order new, due, boxes, so a change
 * to that order has to be made in each list.
 */
#include "trainer/uVokabeln.h"

#include "trainer/uTrainer.h"
#include "widgets/BarChart.h"
#include "widgets/Controls.h"
#include "widgets/Design.h"
#include "widgets/ErrorBox.h"

#include <QPushButton>

TfVokabeln *fVokabeln = nullptr;

namespace {

// The chart's rows in design units: each as high as a figure's label and its gap.
constexpr int kChartTop = 32;
// Seven rows end at 32 + 7 * 22 = 186, ten units above the buttons.
constexpr int kRowHeight = 22;
constexpr int kChartLeft = 8;
constexpr int kChartWidth = 216;
constexpr int kFiguresLeft = 232;

const std::vector<QColor> kBarColours = {
    QColor(0x80, 0x80, 0x80), // new
    QColor(0xd0, 0x60, 0x00), // due
    QColor(0xc0, 0x30, 0x30), QColor(0xd0, 0x90, 0x20), QColor(0xa0, 0xa0, 0x20),
    QColor(0x50, 0x90, 0x30), QColor(0x20, 0x70, 0x20),
};

} // namespace

std::array<QString, TfVokabeln::kRows> FigureTexts(const TProgressFigures &figures)
{
    std::array<QString, TfVokabeln::kRows> texts;
    texts[0] = QStringLiteral("Neu: %1").arg(figures.fresh);
    texts[1] = QStringLiteral("Heute fällig: %1").arg(figures.due);
    // Box i goes to row i + 2, after new and due. Each arg fills the lowest marker left, so the
    // calls have to follow the order %1 to %4.
    for (std::size_t i = 0; i < kBoxDays.size(); ++i) {
        const int days = kBoxDays[i];
        texts[i + 2] = QStringLiteral("Box %1 (%2 %3): %4")
                           .arg(i + 1)
                           .arg(days)
                           .arg(days == 1 ? QStringLiteral("Tag") : QStringLiteral("Tage"))
                           .arg(figures.boxes[i]);
    }
    return texts;
}

TfVokabeln::TfVokabeln()
{
    setObjectName(QStringLiteral("fVokabeln"));
    SetCaption(QStringLiteral("Vokabeln abfragen"));
    SetClientSize(392, 232);
    SetDialogFrame();
    SetCentreOnFirstShow(true);
    QWidget *client = Client();

    labelGesamt = NewLabel(client, "labelGesamt", QString(), {8, 8});
    // The chart divides its height evenly among its values, so a bar stays level with its label
    // only while there are kRows values.
    chartLernstand = NewControl<TBarChart>(client, "chartLernstand",
                                           {kChartLeft, kChartTop, kChartWidth, kRows * kRowHeight});
    chartLernstand->setAccessibleName(QStringLiteral("Lernstand als Balken"));
    chartLernstand->SetColours(kBarColours);
    static const char *const names[kRows] = {"labelNeu",  "labelFaellig", "labelBox1", "labelBox2",
                                             "labelBox3", "labelBox4",    "labelBox5"};
    for (int i = 0; i < kRows; ++i) {
        TLabel *label = NewLabel(client, names[i], QString(), {kFiguresLeft, kChartTop + i * kRowHeight + 4});
        // Up to the window's edge; a longer figure is elided and whole in its tooltip.
        label->SetMaxWidth(TDesign::Of(label).X(392 - 8) - label->x());
        labelZahlen[static_cast<std::size_t>(i)] = label;
    }

    btnFaellige = NewButton(client, "btnFaellige", QStringLiteral("Fällige abfragen"), {8, 196, 113, 25});
    btnAlle = NewButton(client, "btnAlle", QStringLiteral("Alle abfragen"), {128, 196, 97, 25});
    btnAbbrechen = NewButton(client, "btnAbbrechen", QStringLiteral("Abbrechen"), {304, 196, 81, 25});
    SetDefaultButton(btnFaellige);
    AddCancelButton(btnAbbrechen);
    setTabOrder(btnFaellige, btnAlle);
    setTabOrder(btnAlle, btnAbbrechen);

    ConnectHandler(btnFaellige, &QPushButton::clicked, this, &TfVokabeln::btnFaelligeClick);
    ConnectHandler(btnAlle, &QPushButton::clicked, this, &TfVokabeln::btnAlleClick);
    ConnectHandler(btnAbbrechen, &QPushButton::clicked, this, &TfVokabeln::btnAbbrechenClick);
}

void TfVokabeln::FormShow()
{
    FFigures = fTrainer->CountProgress(&FDue);
    labelGesamt->SetCaption(
        QStringLiteral("Lernstand der gewählten Lektionen (%1 Vokabeln):").arg(FFigures.total));
    const auto texts = FigureTexts(FFigures);
    QStringList all;
    for (int i = 0; i < kRows; ++i) {
        labelZahlen[static_cast<std::size_t>(i)]->SetCaption(texts[static_cast<std::size_t>(i)]);
        all << texts[static_cast<std::size_t>(i)];
    }
    // Same order as the texts: new, due, then the boxes.
    std::vector<std::int64_t> values{FFigures.fresh, FFigures.due};
    values.insert(values.end(), FFigures.boxes.begin(), FFigures.boxes.end());
    chartLernstand->SetValues(values);
    chartLernstand->setAccessibleDescription(all.join(QStringLiteral(", ")));
    // With nothing due the focus goes to btnAlle, since a disabled button cannot take it.
    btnFaellige->setEnabled(FFigures.due > 0);
    (FFigures.due > 0 ? btnFaellige : btnAlle)->setFocus();
}

void TfVokabeln::btnFaelligeClick()
{
    // Closed first because the trainer stays disabled while this window is open. FDue is passed by
    // address, so this object must still exist after close().
    close();
    fTrainer->StartQuiz(&FDue);
}

void TfVokabeln::btnAlleClick()
{
    close();
    // A null pointer, not a list, stands for all entries.
    fTrainer->StartQuiz(nullptr);
}

void TfVokabeln::btnAbbrechenClick()
{
    close();
}
