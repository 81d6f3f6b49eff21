// The quiz settings dialog: loading with defaults and clamping, the three buttons, the
// close box, the trainer window kept disabled, and a settings file that cannot be written.

#include "Bytes.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"

#include "platform/AppPaths.h"
#include "trainer/uSettings.h"
#include "widgets/Controls.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Runs the quiz settings dialog against a settings file in a temporary directory and compares
// widgets, focus, file bytes and the state of the window it blocks. SetUp points the program's
// directory at that folder before a test builds its dialog, because the dialog reads its values
// while it is constructed. A test then clicks or types, and checks both the controls, through
// valuesOf, and the raw bytes of ini. Message boxes raised on the way are answered and recorded by
// dialogs. The fixture's widget plays the blocked window and outlives the dialogs, which are
// locals of the test bodies.
class SettingsDialogTest : public ::testing::Test {
protected:
    void SetUp() override { SetExeDirForTests(dir.path()); }
    // The directory set in SetUp lives outside the fixture object, so it is replaced here, while
    // dir still exists; members are destroyed only after TearDown.
    void TearDown() override { SetExeDirForTests({}); }

    // The state of the four controls as one value, so a test can compare them in a single
    // expectation. The two integers are item indexes, with -1 for a group in which nothing is
    // checked.
    struct Values {
        int richtung;
        int reihenfolge;
        bool fehler;
        bool bemerkung;
        bool operator==(const Values &) const = default;
    };
    static Values valuesOf(const TfSettings &s)
    {
        return {s.radioRichtung->ItemIndex(), s.radioReihenfolge->ItemIndex(), s.chkFehler->isChecked(),
                s.chkBemerkung->isChecked()};
    }

    TempDir dir;
    // Built from dir, so it must stay declared after it: members are initialised in declaration
    // order.
    fs::path ini = dir.path() / "vokabel.ini";
    QWidget trainer;
    ScriptedDialogs dialogs;
};

} // namespace

TEST_F(SettingsDialogTest, WindowAndControls)
{
    // No settings file exists yet, so the dialog starts with its defaults; the tab order check
    // below starts from direction item 2 for that reason.
    TfSettings s;
    EXPECT_EQ(s.windowTitle(), "Einstellungen");
    EXPECT_EQ(s.radioRichtung->title(), "Richtung:");
    // ASSERT rather than EXPECT, because the next lines index the buttons and must not run with
    // fewer than three.
    ASSERT_EQ(s.radioRichtung->Count(), 3);
    EXPECT_EQ(s.radioRichtung->Button(0)->text(), "Vokabel -> Bedeutungen");
    EXPECT_EQ(s.radioRichtung->Button(1)->text(), "Bedeutungen -> Vokabel");
    EXPECT_EQ(s.radioRichtung->Button(2)->text(), QString::fromUtf8("Zufällig"));
    EXPECT_EQ(s.radioReihenfolge->title(), "Reihenfolge:");
    ASSERT_EQ(s.radioReihenfolge->Count(), 2);
    EXPECT_EQ(s.radioReihenfolge->Button(0)->text(), QString::fromUtf8("Zufällig"));
    EXPECT_EQ(s.radioReihenfolge->Button(1)->text(), "wie eingegeben");
    EXPECT_EQ(s.GroupBox1->title(), "Fehlerreaktion:");
    EXPECT_EQ(s.chkFehler->text(), "falsche Vokabeln wiederholen");
    EXPECT_EQ(s.GroupBox2->title(), "Sonstiges:");
    EXPECT_EQ(s.chkBemerkung->text(), "Bemerkung sofort anzeigen");
    EXPECT_EQ(s.Button1->text(), "&Grundeinstellungen");
    EXPECT_EQ(s.Button2->text(), "&OK");
    EXPECT_EQ(s.Button3->text(), "&Abbrechen");
    EXPECT_EQ(s.radioRichtung->geometry(), QRect(0, 0, 185, 105));
    EXPECT_EQ(s.radioReihenfolge->geometry(), QRect(192, 0, 161, 105));
    EXPECT_EQ(s.GroupBox1->geometry(), QRect(0, 112, 353, 41));
    // geometry() is relative to the parent widget, which is why both check boxes can stand at (8,
    // 16) without overlapping.
    EXPECT_EQ(s.chkFehler->geometry(), QRect(8, 16, 169, 17));
    EXPECT_EQ(s.Button1->geometry(), QRect(56, 224, 99, 25));
    EXPECT_EQ(s.Button2->geometry(), QRect(192, 224, 75, 25));
    EXPECT_EQ(s.Button3->geometry(), QRect(272, 224, 75, 25));
    EXPECT_EQ(s.GroupBox2->geometry(), QRect(0, 160, 353, 49));
    EXPECT_EQ(s.chkBemerkung->geometry(), QRect(8, 16, 153, 17));

    // Found by name, read aloud by caption.
    const std::tuple<const char *, QWidget *, QString> named[] = {
        {"radioRichtung", s.radioRichtung, "Richtung:"},
        {"radioReihenfolge", s.radioReihenfolge, "Reihenfolge:"},
        {"GroupBox1", s.GroupBox1, "Fehlerreaktion:"},
        {"chkFehler", s.chkFehler, "falsche Vokabeln wiederholen"},
        {"Button1", s.Button1, "Grundeinstellungen"},
        {"Button2", s.Button2, "OK"},
        {"Button3", s.Button3, "Abbrechen"},
        {"GroupBox2", s.GroupBox2, "Sonstiges:"},
        {"chkBemerkung", s.chkBemerkung, "Bemerkung sofort anzeigen"},
    };
    for (const auto &[name, control, spoken] : named) {
        EXPECT_EQ(s.findChild<QWidget *>(name), control) << name;
        // The spoken name has no mnemonic mark: the button text "&OK" is read as "OK".
        EXPECT_EQ(QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name), spoken) << name;
    }

    // Tab order from the checked direction button on; only a group's checked item is a tab stop.
    const std::vector<QWidget *> expected = {
        s.radioReihenfolge->Button(0), s.chkFehler, s.Button1, s.Button2, s.Button3, s.chkBemerkung};
    // Walks the focus chain itself, without showing the window or sending keys. The remark check
    // box is expected last, after the buttons, although it sits above them on screen.
    QWidget *w = s.radioRichtung->Button(s.radioRichtung->ItemIndex());
    for (QWidget *next : expected) {
        w = w->nextInFocusChain();
        // The chain also holds widgets that Tab passes over, such as labels, boxes or unchecked
        // radio buttons, so the walk skips on until the focus policy includes Tab.
        while (w && (w->focusPolicy() & Qt::TabFocus) == 0)
            w = w->nextInFocusChain();
        EXPECT_EQ(w, next) << next->accessibleName().toStdString();
    }
}

// Tab and Backtab through the whole dialog, wrapping round in both directions: each group is
// entered at its checked item (the first when none is), whichever item that is.
TEST_F(SettingsDialogTest, TabEntersEachRadioGroupAtItsCheckedItem)
{
    const std::pair<int, int> checked[] = {{0, 0}, {1, 1}, {2, 0}, {2, 1}, {0, 1}, {-1, -1}};
    for (const auto &[richtung, reihenfolge] : checked) {
        TfSettings s;
        s.radioRichtung->SetItemIndex(richtung);
        s.radioReihenfolge->SetItemIndex(reihenfolge);
        s.show();
        // Key clicks go to QApplication::focusWidget(), which is null until a window of the
        // program is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&s));
        // An index of -1 means nothing is checked, and max turns it into 0: the group is then
        // entered at its first button, while its ItemIndex must still be -1 at the end.
        const std::vector<QWidget *> stops = {s.radioRichtung->Button(std::max(richtung, 0)),
                                              s.radioReihenfolge->Button(std::max(reihenfolge, 0)),
                                              s.chkFehler,
                                              s.Button1,
                                              s.Button2,
                                              s.Button3,
                                              s.chkBemerkung};
        const std::string where = std::to_string(richtung) + "/" + std::to_string(reihenfolge);
        // Starts on the last stop, so the very first Tab already has to wrap round to stops[0].
        s.chkBemerkung->setFocus(Qt::OtherFocusReason);
        for (std::size_t round = 0; round < 2 * stops.size(); ++round) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), stops[round % stops.size()]) << where << " Tab " << round;
        }
        for (std::size_t round = 0; round < 2 * stops.size(); ++round) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            // After 14 Tabs the focus is on stops[6] again. With 7 stops the index is (19 - round)
            // % 7: round 0 gives 5, the third button, round 5 gives 0, and round 6 wraps to 6.
            // Starting from three times the size keeps the unsigned subtraction from going below
            // zero; at the last round, 13, it is still 6.
            EXPECT_EQ(QApplication::focusWidget(), stops[(3 * stops.size() - 2 - round) % stops.size()])
                << where << " Backtab " << round;
        }
        // Nothing was checked on the way.
        EXPECT_EQ(s.radioRichtung->ItemIndex(), richtung) << where;
        EXPECT_EQ(s.radioReihenfolge->ItemIndex(), reihenfolge) << where;
    }
}

// The arrows still move within a group and check as they go; Tab and Backtab then come back to
// the item the arrows left checked, even after a change made by the program meanwhile.
TEST_F(SettingsDialogTest, ArrowsMoveTheTabStopWithTheCheck)
{
    TfSettings s;
    s.radioRichtung->SetItemIndex(0);
    s.radioReihenfolge->SetItemIndex(1);
    s.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&s));
    s.radioRichtung->Button(0)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), s.radioRichtung->Button(1));
    EXPECT_EQ(s.radioRichtung->ItemIndex(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), s.radioReihenfolge->Button(1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), s.radioReihenfolge->Button(0));
    EXPECT_EQ(s.radioReihenfolge->ItemIndex(), 0);
    // Going back must land on item 1, which the Down key checked, and not on item 0, where the
    // focus first entered the group.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), s.radioRichtung->Button(1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), s.radioReihenfolge->Button(0));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), s.chkFehler);

    // "Grundeinstellungen" checks other items while the focus is elsewhere.
    s.radioRichtung->SetItemIndex(2);
    s.radioReihenfolge->SetItemIndex(1);
    // Focus goes to the last stop so that the next Tab wraps into the direction group. The arrows
    // had left items 1 and 0 checked there and in the order group; the stops must now be 2 and 1.
    s.chkBemerkung->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), s.radioRichtung->Button(2));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), s.radioReihenfolge->Button(1));
}

TEST_F(SettingsDialogTest, LoadsDefaultsAndClampsStoredValues)
{
    struct Case {
        const char *file;
        Values expected;
    };
    // A missing file, or a missing or empty key, gives the defaults 2, 0, true, true. Indexes
    // beyond the last item are cut to it (7 becomes 2, 5 becomes 1), and negative ones all become
    // -1, no selection. For the check boxes 0 is false, while 2 and the non-number "nein" both
    // come out true. Hexadecimal is understood: 0x1 is 1.
    const std::vector<Case> cases = {
        {nullptr, {2, 0, true, true}},
        {"[trainer]\r\nrichtung=0\r\nreihenfolge=1\r\nfehler=0\r\nbemerkung=0\r\n", {0, 1, false, false}},
        {"[trainer]\r\nrichtung=7\r\nreihenfolge=5\r\n", {2, 1, true, true}},
        {"[trainer]\r\nrichtung=-1\r\nreihenfolge=-9\r\nfehler=nein\r\nbemerkung=2\r\n",
         {-1, -1, true, true}},
        {"[trainer]\r\nrichtung=0x1\r\nreihenfolge=\r\n", {1, 0, true, true}},
    };
    for (const auto &c : cases) {
        // Each case starts without a file, so the null case really tests absence; removing a file
        // that is not there is no error.
        fs::remove(ini);
        if (c.file)
            WriteBytes(ini, c.file);
        // Built only after the file is written, since the values are checked without the dialog
        // ever being shown.
        TfSettings s;
        EXPECT_EQ(valuesOf(s), c.expected) << (c.file ? c.file : "no file");
        EXPECT_EQ(s.radioRichtung->Button(0)->isChecked(), c.expected.richtung == 0);
        EXPECT_EQ(fs::exists(ini), c.file != nullptr); // reading never creates the file
    }
}

TEST_F(SettingsDialogTest, OkWritesTheFourKeysInOrderAndCloses)
{
    TfSettings s;
    s.SetTrainer(&trainer);
    trainer.show();
    s.show();
    EXPECT_FALSE(trainer.isEnabled());

    // click() runs the connected code before it returns, so the file and both windows can be
    // checked at once.
    s.Button2->click();
    EXPECT_EQ(ReadBytes(ini), "[trainer]\r\nrichtung=2\r\nreihenfolge=0\r\nfehler=1\r\nbemerkung=1\r\n");
    EXPECT_FALSE(s.isVisible());
    EXPECT_TRUE(trainer.isEnabled());

    // A group without a selection is written as -1; the values stay for the next opening.
    WriteBytes(ini, "[trainer]\r\nrichtung=-3\r\n");
    // Loads -3 as -1, and the expected bytes below show that the clamped value is written back,
    // not the one found in the file. The keys missing from the file are written too.
    TfSettings t;
    t.radioReihenfolge->Button(1)->click();
    t.chkBemerkung->setChecked(false);
    t.show();
    t.Button2->click();
    EXPECT_EQ(ReadBytes(ini), "[trainer]\r\nrichtung=-1\r\nreihenfolge=1\r\nfehler=1\r\nbemerkung=0\r\n");
    t.show();
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(valuesOf(t), (Values{-1, 1, true, false}));
}

TEST_F(SettingsDialogTest, CancelAndCloseBoxKeepValuesWithoutWriting)
{
    // Every stored value differs from its default, so the effect of the defaults button shows in
    // all four controls.
    WriteBytes(ini, "[trainer]\r\nrichtung=0\r\nreihenfolge=1\r\nfehler=0\r\nbemerkung=0\r\n");
    const std::string before = ReadBytes(ini);
    TfSettings s;
    s.SetTrainer(&trainer);

    s.show();
    s.Button1->click(); // "&Grundeinstellungen" writes nothing and keeps the dialog open
    EXPECT_TRUE(s.isVisible());
    EXPECT_EQ(valuesOf(s), (Values{2, 0, true, true}));
    s.Button3->click();
    EXPECT_FALSE(s.isVisible());
    EXPECT_TRUE(trainer.isEnabled());
    // Cancelling does not bring back the stored 0, 1, false, false: the controls keep what the
    // defaults button set, and only the file stays as it was.
    EXPECT_EQ(valuesOf(s), (Values{2, 0, true, true}));
    EXPECT_EQ(ReadBytes(ini), before);

    s.show();
    EXPECT_FALSE(trainer.isEnabled());
    s.radioRichtung->Button(1)->click();
    s.close(); // the close box
    EXPECT_FALSE(s.isVisible());
    EXPECT_TRUE(trainer.isEnabled());
    // The item picked before closing counts for the running program, although the file still says
    // 0.
    EXPECT_EQ(s.Richtung(), 1);
    EXPECT_EQ(ReadBytes(ini), before);
}

TEST_F(SettingsDialogTest, ReadOnlySettingsFileKeepsTheDialogOpen)
{
    // Holds only a foreign section, so an attempt that got through would show up as an added
    // [trainer] section.
    WriteBytes(ini, "[merkwerk]\r\ndateityp=0\r\n");
    fs::permissions(ini, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    TfSettings s;
    s.SetTrainer(&trainer);
    s.show();
    // The answer has to be queued first, because the error box opens and is answered inside the
    // click.
    dialogs.Answer("OK");
    s.Button2->click();

    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text.toStdString(),
              "nach " + ini.string() + " kann nicht geschrieben werden.");
    EXPECT_EQ(dialogs.boxes[0].icon, TMsgIcon::Stop);
    EXPECT_EQ(dialogs.boxes[0].buttons, QStringList{"OK"});
    EXPECT_TRUE(s.isVisible());
    EXPECT_FALSE(trainer.isEnabled());
    EXPECT_EQ(ReadBytes(ini), "[merkwerk]\r\ndateityp=0\r\n");

    // Cancel needs no writing, so it still closes the dialog and releases the trainer window after
    // the failed OK.
    s.Button3->click();
    EXPECT_TRUE(trainer.isEnabled());
}
