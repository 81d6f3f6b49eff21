// The list box: Windows-1252 items, the item operations, selection from the program and by
// the user, and its keys reaching the window's buttons.

#include "widgets/ListBox.h"
#include "widgets/Controls.h"
#include "widgets/Forms.h"

#include <QAccessible>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Reads the model's display text as UTF-8, which is what the view draws; Items and Item give the
// Windows-1252 bytes instead.
std::vector<std::string> shown(const TListBox &list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list.model()->rowCount(); ++i)
        out.push_back(list.model()->index(i, 0).data().toString().toStdString());
    return out;
}

// Gives each test a shown, active form with a list of three items, a default button and a cancel
// button. The widgets are children of the form's client area, which deletes them.
class ListBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        list = new TListBox(form.Client());
        list->setGeometry(8, 8, 160, 200);
        list->SetItems({"eins", "zwei", "drei"});
        ok = new QPushButton("OK", form.Client());
        ok->move(200, 8);
        cancel = new QPushButton("Abbrechen", form.Client());
        cancel->move(200, 40);
        // The captions are appended in the order of the clicks, so one string shows which buttons
        // ran, how often and in what order.
        QObject::connect(ok, &QPushButton::clicked, [this] { pressed += "OK"; });
        QObject::connect(cancel, &QPushButton::clicked, [this] { pressed += "Abbrechen"; });
        form.SetDefaultButton(ok);
        form.AddCancelButton(cancel);
        form.resize(300, 240);
        form.show();
        QApplication::setActiveWindow(&form);
        // Focus and key tests need an active window. A fatal failure here keeps the test body from
        // running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    void clickRow(int row, bool twice = false)
    {
        // visualRect answers in the viewport's coordinates, so the mouse events have to go to the
        // viewport and not to the list itself.
        const QPoint at = list->visualRect(list->model()->index(row, 0)).center();
        if (twice)
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        else
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    }

    TForm form;
    TListBox *list;
    QPushButton *ok, *cancel;
    std::string pressed;
};

} // namespace

TEST_F(ListBoxTest, ItemOperations)
{
    // A hex escape takes in all hex digits that follow, so "\xDF" and "e" must be separate
    // literals; written together they would be one escape.
    list->SetItems({"\x80uro",
                    "Stra\xDF"
                    "e",
                    ""});
    EXPECT_EQ(shown(*list), (std::vector<std::string>{"€uro", "Straße", ""}));
    EXPECT_EQ(list->Item(0), "\x80uro");

    struct Step {
        std::function<void()> op;
        std::vector<std::string> items;
    };
    // The steps run on the same list, each from the state the one before left. Positions outside
    // the list change nothing for Delete (3 of three items, -1) and SetItem (5 of five items),
    // while Insert at 99 appends.
    const Step steps[] = {
        {[&] { list->Add("d"); },
         {"\x80uro",
          "Stra\xDF"
          "e",
          "", "d"}},
        {[&] { list->Delete(2); },
         {"\x80uro",
          "Stra\xDF"
          "e",
          "d"}},
        {[&] { list->Delete(3); },
         {"\x80uro",
          "Stra\xDF"
          "e",
          "d"}},
        {[&] { list->Delete(-1); },
         {"\x80uro",
          "Stra\xDF"
          "e",
          "d"}},
        {[&] { list->Insert(0, "a"); },
         {"a", "\x80uro",
          "Stra\xDF"
          "e",
          "d"}},
        {[&] { list->Insert(99, "z"); },
         {"a", "\x80uro",
          "Stra\xDF"
          "e",
          "d", "z"}},
        {[&] { list->SetItem(1, "b"); },
         {"a", "b",
          "Stra\xDF"
          "e",
          "d", "z"}},
        {[&] { list->SetItem(5, "x"); },
         {"a", "b",
          "Stra\xDF"
          "e",
          "d", "z"}},
        {[&] { list->Clear(); }, {}},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        steps[i].op();
        EXPECT_EQ(list->Items(), steps[i].items) << "step " << i;
        EXPECT_EQ(list->Count(), static_cast<int>(steps[i].items.size())) << "step " << i;
        EXPECT_EQ(list->model()->rowCount(), list->Count()) << "step " << i;
    }
    // The list is empty by now, so even position 0 is out of range; the answer is an empty string.
    EXPECT_EQ(list->Item(0), "");
}

TEST_F(ListBoxTest, SelectionFromTheProgramRunsNoClick)
{
    QSignalSpy clicks(list, &TListBox::Click);
    list->setFocus();
    EXPECT_TRUE(list->hasFocus());
    EXPECT_EQ(list->ItemIndex(), -1); // the row Qt makes current on focus is not selected

    // Each pair is the index set and the index read back. With three items, 3 is just past the end
    // and clears the selection like -1.
    const std::pair<int, int> cases[] = {{1, 1}, {2, 2}, {-1, -1}, {0, 0}, {3, -1}, {2, 2}};
    for (const auto &[set, got] : cases) {
        list->SetItemIndex(set);
        EXPECT_EQ(list->ItemIndex(), got) << set;
    }
    EXPECT_EQ(clicks.count(), 0);

    // Replacing the items drops the selection; deleting an item before it moves it up.
    list->SetItems({"a", "b", "c"});
    EXPECT_EQ(list->ItemIndex(), -1);
    // The index follows the item: "c" at 2 moves to 1 when "a" goes. Deleting the selected item
    // itself leaves nothing selected.
    list->SetItemIndex(2);
    list->Delete(0);
    EXPECT_EQ(list->ItemIndex(), 1);
    list->Delete(1);
    EXPECT_EQ(list->ItemIndex(), -1);
}

TEST_F(ListBoxTest, UserClicksAndKeysRaiseClick)
{
    // The spies count from here on, and each expected count below includes the clicks of the steps
    // before it.
    QSignalSpy clicks(list, &TListBox::Click);
    QSignalSpy doubles(list, &TListBox::DblClick);
    list->setFocus();

    QTest::keyClick(list, Qt::Key_Down); // nothing selected: the first item
    EXPECT_EQ(list->ItemIndex(), 0);
    EXPECT_EQ(clicks.count(), 1);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->ItemIndex(), 1);
    EXPECT_EQ(clicks.count(), 2);
    QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Up); // already at the top: no change, no click
    EXPECT_EQ(list->ItemIndex(), 0);
    EXPECT_EQ(clicks.count(), 3);

    clickRow(2);
    EXPECT_EQ(list->ItemIndex(), 2);
    EXPECT_EQ(clicks.count(), 4);
    // The three rows do not reach this point in a list 200 pixels high, so the click hits no item
    // and raises nothing.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(80, 190)); // below the items
    EXPECT_EQ(clicks.count(), 4);

    clickRow(1, true);
    EXPECT_EQ(list->ItemIndex(), 1);
    EXPECT_EQ(doubles.count(), 1);
}

TEST_F(ListBoxTest, EnterAndEscapeReachTheWindowsButtons)
{
    list->setFocus();
    list->SetItemIndex(1);
    // Return and the keypad's Enter are different keys in Qt, and both must press the default
    // button. Escape presses the cancel button, and the selection stays through all three.
    QTest::keyClick(list, Qt::Key_Return);
    QTest::keyClick(list, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_EQ(pressed, "OKOKAbbrechen");
    EXPECT_EQ(list->ItemIndex(), 1);
}

TEST_F(ListBoxTest, AMillionItemsInOneStep)
{
    std::vector<std::string> items(1'000'000);
    for (std::size_t i = 0; i < items.size(); ++i)
        items[i] = "Vokabel " + std::to_string(i);
    QSignalSpy resets(list->model(), &QAbstractItemModel::modelReset);
    QSignalSpy inserts(list->model(), &QAbstractItemModel::rowsInserted);
    list->SetItems(std::move(items));
    // One reset and no insert signal show that the model takes the whole vector at once. A signal
    // per item would make a list of this size slow.
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(inserts.count(), 0);
    EXPECT_EQ(list->Count(), 1'000'000);
    list->SetItemIndex(999'999);
    // Lets layout and scrolling that the view put off happen before the row's place is looked at.
    QCoreApplication::processEvents();
    EXPECT_EQ(list->Item(list->ItemIndex()), "Vokabel 999999");
    EXPECT_TRUE(list->viewport()->rect().intersects(list->visualRect(list->model()->index(999'999, 0))));
}

TEST_F(ListBoxTest, NoItemClaimsTheFocusOnceTheListLostIt)
{
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(list->ItemIndex(), 1);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(iface, nullptr);
    // Counts over all children, so a second item claiming the focus would show as well as a
    // missing one. The interface belongs to Qt's accessibility cache and is not deleted here.
    auto focusedItems = [iface] {
        int n = 0;
        for (int i = 0; i < iface->childCount(); ++i)
            n += iface->child(i)->state().focused ? 1 : 0;
        return n;
    };
    EXPECT_EQ(focusedItems(), 1) << "the current item, while the list has the focus";
    ok->setFocus();
    EXPECT_EQ(focusedItems(), 0);
    EXPECT_TRUE(iface->child(1)->state().selected) << "the selection stays";
    // Back in the list, the keys go on from the selection, not from the first row.
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    // From the selection at 1 the key leads to 2; starting at the first row it would have led to
    // 1.
    EXPECT_EQ(list->ItemIndex(), 2);
}

TEST_F(ListBoxTest, ListTellsTheLabelWhoseBuddyItIs)
{
    auto *label = new TLabel("Vokabelliste:", form.Client());
    LabelFor(label, list);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(iface, nullptr);
    // Each entry pairs an interface with its relation; the first part must lead back to the label
    // object.
    const auto labels = iface->relations(QAccessible::Label);
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0].first->object(), label);
    EXPECT_EQ(iface->role(), QAccessible::List);
    EXPECT_EQ(iface->text(QAccessible::Name), "Vokabelliste:");
    list->setAccessibleDescription("Anzahl: 3");
    EXPECT_EQ(iface->text(QAccessible::Description), "Anzahl: 3");
    // Qt's own interface still serves the items.
    ASSERT_EQ(iface->childCount(), 3);
    EXPECT_EQ(iface->child(2)->text(QAccessible::Name), "drei");
    EXPECT_EQ(iface->indexOfChild(iface->child(2)), 2);
    EXPECT_EQ(iface->child(0)->parent(), iface);
    EXPECT_NE(iface->tableInterface(), nullptr);
    // A list without a label tells none.
    auto *bare = new TListBox(form.Client());
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(bare)->relations(QAccessible::Label).isEmpty());
    delete bare; // its interfaces go with it
    // The interface fetched before the deletion stays usable and follows the model: three children
    // become two.
    list->Delete(0);
    EXPECT_EQ(iface->childCount(), 2);
}
