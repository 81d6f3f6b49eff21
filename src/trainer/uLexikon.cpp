#include "trainer/uLexikon.h"

#include "lessons/Lessons.h"
#include "trainer/uTrainer.h"
#include "widgets/Controls.h"
#include "widgets/ErrorBox.h"
#include "widgets/Panels.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfLexikon *fLexikon = nullptr;

namespace {

QPushButton *button(QWidget *parent, const char *name, const QString &caption, QRect place)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAccessibleName(caption);
    b->setGeometry(place);
    return b;
}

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
    Panel1 = new TPanel(client);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 0, 432, 25);
    labelFile = new TLabel(QStringLiteral("Lektionsdatei:"), Panel1);
    labelFile->setObjectName(QStringLiteral("labelFile"));
    labelFile->move(8, 8);

    radioModus = new TRadioGroup(QStringLiteral("Modus:"), client);
    radioModus->setObjectName(QStringLiteral("radioModus"));
    radioModus->SetItems(
        {QStringLiteral("nach Vokabel suchen..."), QStringLiteral("nach Bedeutung suchen ...")});
    radioModus->SetItemIndex(0);
    radioModus->setGeometry(0, 25, 233, 110);

    GroupBox1 = new QGroupBox(QStringLiteral("Statistik:"), client);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(233, 25, 199, 110);
    auto *fill = new QVBoxLayout(GroupBox1);
    memoStatistik = new TMemo(GroupBox1);
    memoStatistik->setObjectName(QStringLiteral("memoStatistik"));
    memoStatistik->setAccessibleName(QStringLiteral("Statistik:"));
    SetOutputLook(memoStatistik, TFieldBorder::None);
    // An output field, yet a tab stop here: the last one in the window's order.
    memoStatistik->setFocusPolicy(Qt::StrongFocus);
    fill->addWidget(memoStatistik);

    Panel2 = new TPanel(client);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setGeometry(0, 135, 432, 41);
    edtSuchtext = new TEdit(Panel2);
    edtSuchtext->setObjectName(QStringLiteral("edtSuchtext"));
    edtSuchtext->setAccessibleName(QStringLiteral("Suchtext"));
    edtSuchtext->setGeometry(8, 8, 297, edtSuchtext->sizeHint().height());
    edtSuchtext->SetText("...Suchtext...");
    btnSeek = button(Panel2, "btnSeek", QStringLiteral("Suchen!"), {312, 8, 57, 25});
    Button1 = button(Panel2, "Button1", QStringLiteral("Fertig!"), {376, 8, 43, 25});

    memoErgebnis = new TMemo(client);
    memoErgebnis->setObjectName(QStringLiteral("memoErgebnis"));
    memoErgebnis->setAccessibleName(QStringLiteral("Ergebnis"));
    memoErgebnis->setReadOnly(true);
    memoErgebnis->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoErgebnis->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoErgebnis->setGeometry(0, 176, 432, 106);

    QWidget *order[] = {memoErgebnis,          btnSeek,      edtSuchtext, Button1, radioModus->Button(0),
                        radioModus->Button(1), memoStatistik};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    ConnectHandler(btnSeek, &QPushButton::clicked, this, &TfLexikon::btnSeekClick);
    ConnectHandler(Button1, &QPushButton::clicked, this, &TfLexikon::Button1Click);
}

void TfLexikon::FormShow()
{
    edtSuchtext->setFocus();
}

void TfLexikon::btnSeekClick()
{
    const std::string text = edtSuchtext->Text();
    if (text.empty())
        return;
    const TLessons &lessons = *fTrainer->FLessons;
    memoErgebnis->SetLines(radioModus->ItemIndex() == 1 ? lessons.SearchBedeutung(text)
                                                        : lessons.SearchVokabel(text));
    memoStatistik->SetText({});
    memoStatistik->AddLine("Anzahl der Ergebnisse:" + std::to_string(memoErgebnis->LineCount()));
}

void TfLexikon::Button1Click()
{
    close();
}
