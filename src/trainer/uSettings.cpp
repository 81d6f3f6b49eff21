/*
 * Puts the four quiz settings on a dialog and moves them between its controls and the settings
 * file. FormCreate, called at the end of the constructor, fills the controls from the file;
 * Button2Click writes them back, and Button1Click sets them to the built-in defaults. The getters
 * read the controls directly, so a changed choice counts for the quiz at once, before it is saved.
 */
#include "trainer/uSettings.h"

#include "platform/AppPaths.h"
#include "platform/IniFile.h"
#include "widgets/Controls.h"
#include "widgets/Design.h"
#include "widgets/ErrorBox.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

TfSettings *fSettings = nullptr;

namespace {

// The two numbers are item positions in the radio groups below: 2 is the third direction and 0 the
// first order, both labelled "Zufällig". TfTrainer answers with the same four values while no
// dialog exists, so a change here has to be made there too.
constexpr int kDefaultRichtung = 2;
constexpr int kDefaultReihenfolge = 0;
constexpr bool kDefaultFehler = true;
constexpr bool kDefaultBemerkung = true;

} // namespace

TfSettings::TfSettings()
{
    setObjectName(QStringLiteral("fSettings"));
    SetCaption(QStringLiteral("Einstellungen"));
    SetOuterSize(361, 286);
    SetCentreOnFirstShow(true);
    QWidget *client = Client();

    radioRichtung = new TRadioGroup(QStringLiteral("Richtung:"), client);
    radioRichtung->setObjectName(QStringLiteral("radioRichtung"));
    // The position of an item is what Richtung() returns and what the file stores, so another
    // order would give saved settings a new meaning.
    radioRichtung->SetItems({QStringLiteral("Vokabel -> Bedeutungen"),
                             QStringLiteral("Bedeutungen -> Vokabel"), QStringLiteral("Zufällig")});
    Place(radioRichtung, {0, 0, 185, 105});

    radioReihenfolge = new TRadioGroup(QStringLiteral("Reihenfolge:"), client);
    radioReihenfolge->setObjectName(QStringLiteral("radioReihenfolge"));
    radioReihenfolge->SetItems({QStringLiteral("Zufällig"), QStringLiteral("wie eingegeben")});
    Place(radioReihenfolge, {192, 0, 161, 105});

    GroupBox1 = NewControl<QGroupBox>(client, "GroupBox1", {0, 112, 353, 41});
    GroupBox1->setTitle(QStringLiteral("Fehlerreaktion:"));
    chkFehler =
        NewCheckBox(GroupBox1, "chkFehler", QStringLiteral("falsche Vokabeln wiederholen"), {8, 16, 169, 17});

    Button1 = NewButton(client, "Button1", QStringLiteral("&Grundeinstellungen"), {56, 224, 99, 25});
    Button2 = NewButton(client, "Button2", QStringLiteral("&OK"), {192, 224, 75, 25});
    Button3 = NewButton(client, "Button3", QStringLiteral("&Abbrechen"), {272, 224, 75, 25});

    GroupBox2 = NewControl<QGroupBox>(client, "GroupBox2", {0, 160, 353, 49});
    GroupBox2->setTitle(QStringLiteral("Sonstiges:"));
    chkBemerkung =
        NewCheckBox(GroupBox2, "chkBemerkung", QStringLiteral("Bemerkung sofort anzeigen"), {8, 16, 153, 17});

    // Tab order: the two groups (each whole, so that Tab leaves either from its checked item), the
    // first box, the three buttons, the second box.
    QWidget *order[] = {radioRichtung->Button(0),
                        radioRichtung->Button(1),
                        radioRichtung->Button(2),
                        radioReihenfolge->Button(0),
                        radioReihenfolge->Button(1),
                        chkFehler,
                        Button1,
                        Button2,
                        Button3,
                        chkBemerkung};
    // Ten controls give nine links, each from one control to the next in the array.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // No default or cancel button: Enter and Esc press none of the three.
    ConnectHandler(Button1, &QPushButton::clicked, this, &TfSettings::Button1Click);
    ConnectHandler(Button2, &QPushButton::clicked, this, &TfSettings::Button2Click);
    ConnectHandler(Button3, &QPushButton::clicked, this, &TfSettings::Button3Click);

    // Comes last because FormCreate sets the radio groups and the boxes, which have to exist and
    // have their items by then.
    HandlerGuard([this] { FormCreate(); });
}

int TfSettings::Richtung() const
{
    return radioRichtung->ItemIndex();
}

int TfSettings::Reihenfolge() const
{
    return radioReihenfolge->ItemIndex();
}

bool TfSettings::Fehler() const
{
    return chkFehler->isChecked();
}

bool TfSettings::Bemerkung() const
{
    return chkBemerkung->isChecked();
}

void TfSettings::FormCreate()
{
    const TIniFile ini(SettingsFileName());
    // The third argument stands in for an entry that the file does not have, so a missing entry
    // gives the same choice as Button1Click.
    radioRichtung->SetItemIndex(ini.ReadInteger("trainer", "richtung", kDefaultRichtung));
    radioReihenfolge->SetItemIndex(ini.ReadInteger("trainer", "reihenfolge", kDefaultReihenfolge));
    chkFehler->setChecked(ini.ReadBool("trainer", "fehler", kDefaultFehler));
    chkBemerkung->setChecked(ini.ReadBool("trainer", "bemerkung", kDefaultBemerkung));
}

void TfSettings::Button1Click()
{
    // Changes the controls and not the file; the defaults outlast this run only if Button2Click
    // then stores them.
    radioRichtung->SetItemIndex(kDefaultRichtung);
    radioReihenfolge->SetItemIndex(kDefaultReihenfolge);
    chkFehler->setChecked(kDefaultFehler);
    chkBemerkung->setChecked(kDefaultBemerkung);
}

void TfSettings::Button2Click()
{
    TIniFile ini(SettingsFileName());
    // Section and key names have to match those in FormCreate, or a value would be written and not
    // found again.
    ini.WriteInteger("trainer", "richtung", radioRichtung->ItemIndex());
    ini.WriteInteger("trainer", "reihenfolge", radioReihenfolge->ItemIndex());
    ini.WriteBool("trainer", "fehler", chkFehler->isChecked());
    ini.WriteBool("trainer", "bemerkung", chkBemerkung->isChecked());
    close();
}

void TfSettings::Button3Click()
{
    close();
}
