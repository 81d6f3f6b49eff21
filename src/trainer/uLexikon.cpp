/*
 * Builds the search window in code and runs a search over the trainer's lesson set when the button
 * or Enter asks for one. The constructor places and connects the controls; FormShow only sets the
 * focus and the selection. btnSeekClick reads text and mode from the controls, asks the lesson set
 * behind the global fTrainer, and writes the hits to one memo and their count to another. The
 * window keeps no lessons of its own, so a search sees whatever the trainer has loaded at that
 * moment.
 */
#include "trainer/uLexikon.h"

#include "lessons/Lessons.h"
#include "platform/Win1252.h"
#include "trainer/uTrainer.h"
#include "widgets/Accessible.h"
#include "widgets/Controls.h"
#include "widgets/Design.h"
#include "widgets/ErrorBox.h"
#include "widgets/Panels.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

TfLexikon *fLexikon = nullptr;

namespace {
// Set in the constructor and compared in FormShow; if the two texts differed, the placeholder
// would no longer be selected.
const char *const kPlaceholder = "...Suchtext...";
// At most this many hits are told after a search; all of them are in "Ergebnis".
constexpr int kToldHits = 10;
} // namespace

TfLexikon::TfLexikon()
{
    setObjectName(QStringLiteral("fLexikon"));
    SetCaption(QStringLiteral("Lexikon benutzen..."));
    SetClientSize(432, 282);
    SetDialogFrame();
    SetCentreOnFirstShow(true);
    QWidget *client = Client();

    // Bands from the top: 25, 110, 41, and the results at the bottom (106).
    Panel1 = NewControl<TPanel>(client, "Panel1", {0, 0, 432, 25});
    labelFile = NewLabel(Panel1, "labelFile", QStringLiteral("Lektionsdatei:"), {8, 8});

    radioModus = new TRadioGroup(QStringLiteral("Modus:"), client);
    radioModus->setObjectName(QStringLiteral("radioModus"));
    // The order counts: btnSeekClick takes index 1 as a search in the meanings and any other index
    // as a search in the words.
    radioModus->SetItems(
        {QStringLiteral("nach Vokabel suchen..."), QStringLiteral("nach Bedeutung suchen ...")});
    radioModus->SetItemIndex(0);
    Place(radioModus, {0, 25, 233, 110});

    GroupBox1 = NewControl<QGroupBox>(client, "GroupBox1", {233, 25, 199, 110});
    GroupBox1->setTitle(QStringLiteral("Statistik:"));
    auto *fill = new QVBoxLayout(GroupBox1);
    memoStatistik = new TMemo(GroupBox1);
    memoStatistik->setObjectName(QStringLiteral("memoStatistik"));
    memoStatistik->setAccessibleName(QStringLiteral("Statistik:"));
    SetOutputLook(memoStatistik, TFieldBorder::None);
    // An output field, yet a tab stop here: the last one in the window's order.
    memoStatistik->setFocusPolicy(Qt::StrongFocus);
    fill->addWidget(memoStatistik);

    Panel2 = NewControl<TPanel>(client, "Panel2", {0, 135, 432, 41});
    edtSuchtext = NewControl<TEdit>(Panel2, "edtSuchtext", {8, 8, 297, 0});
    edtSuchtext->resize(edtSuchtext->width(), edtSuchtext->sizeHint().height());
    edtSuchtext->setAccessibleName(QStringLiteral("Suchtext"));
    edtSuchtext->SetText(kPlaceholder);
    btnSeek = NewButton(Panel2, "btnSeek", QStringLiteral("Suchen!"), {312, 8, 57, 25});
    Button1 = NewButton(Panel2, "Button1", QStringLiteral("Fertig!"), {376, 8, 43, 25});

    memoErgebnis = NewControl<TMemo>(client, "memoErgebnis", {0, 176, 432, 106});
    memoErgebnis->setAccessibleName(QStringLiteral("Ergebnis"));
    memoErgebnis->setReadOnly(true);
    memoErgebnis->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoErgebnis->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    QWidget *order[] = {memoErgebnis,          btnSeek,      edtSuchtext, Button1, radioModus->Button(0),
                        radioModus->Button(1), memoStatistik};
    // Links neighbours in pairs, so seven controls take six calls. The two radio buttons can be
    // listed because SetItems has run before.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    ConnectHandler(btnSeek, &QPushButton::clicked, this, &TfLexikon::btnSeekClick);
    // Enter in the search text searches, as "Suchen!" does.
    ConnectHandler(edtSuchtext, &QLineEdit::returnPressed, this, &TfLexikon::btnSeekClick);
    ConnectHandler(Button1, &QPushButton::clicked, this, &TfLexikon::Button1Click);
}

void TfLexikon::FormShow()
{
    edtSuchtext->setFocus();
    // The placeholder is selected, so that typing replaces it (Tab selects it anyway).
    if (edtSuchtext->Text() == kPlaceholder)
        edtSuchtext->selectAll();
}

void TfLexikon::btnSeekClick()
{
    const std::string text = edtSuchtext->Text();
    if (text.empty())
        return;
    // Relies on the trainer and its lesson set being there: the trainer's menu item for this
    // window stays disabled until a file has been read.
    const TLessons &lessons = *fTrainer->FLessons;
    memoErgebnis->SetLines(radioModus->ItemIndex() == 1 ? lessons.SearchBedeutung(text)
                                                        : lessons.SearchVokabel(text));
    // Counted from the memo after SetLines, so one line stands for one hit.
    const int hits = memoErgebnis->LineCount();
    const std::string count = "Anzahl der Ergebnisse:" + std::to_string(hits);
    // Cleared first, or AddLine would put the new count under that of the last search.
    memoStatistik->SetText({});
    memoStatistik->AddLine(count);
    // The count and the first hits, told through the control that has the focus.
    QStringList told{QString::fromStdString(count)};
    // With 12 hits the count, ten lines and an ellipsis are told; with none the loop does not run
    // and the count of 0 is told alone.
    for (int i = 0; i < std::min(hits, kToldHits); ++i)
        told << W1252ToQString(memoErgebnis->Line(i));
    if (hits > kToldHits)
        told << QStringLiteral("…");
    Tell(this, told.join(QStringLiteral("; ")));
}

void TfLexikon::Button1Click()
{
    close();
}
