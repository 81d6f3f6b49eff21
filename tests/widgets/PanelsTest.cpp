// Aligned controls, panels with their resize handler, and sizing a window by its client area.

#include "ScriptedDialogs.h"

#include "files/Errors.h"
#include "widgets/ErrorBox.h"
#include "widgets/Forms.h"
#include "widgets/Panels.h"

#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Only the extent an alignment keeps matters: the height for Top and Bottom, the width for Left
// and Right. The 10 used for the other one is overwritten when the control is placed.
QWidget *sized(QWidget *parent, int w, int h)
{
    auto *c = new QWidget(parent);
    c->resize(w, h);
    return c;
}

} // namespace

TEST(Panels, EdgesStackInTheOrderGivenAndClientFillsTheRest)
{
    QWidget box;
    box.resize(300, 200);
    QWidget *status = sized(&box, 10, 19);  // bottom, first: the very bottom
    QWidget *client = sized(&box, 10, 10);  // aligned early, still placed last
    QWidget *buttons = sized(&box, 10, 25); // bottom, above status
    QWidget *name = sized(&box, 10, 41);    // top
    QWidget *list = sized(&box, 50, 10);    // left
    QWidget *right = sized(&box, 30, 10);   // right
    SetAlign(status, TAlign::Bottom);
    SetAlign(client, TAlign::Client);
    SetAlign(buttons, TAlign::Bottom);
    SetAlign(name, TAlign::Top);
    SetAlign(list, TAlign::Left);
    SetAlign(right, TAlign::Right);
    box.show(); // a hidden widget hears of its size only when shown

    // The expected values follow from the sizes above. For 300 x 200 the bottom pair takes 19 + 25
    // = 44 and the top 41, leaving 200 - 85 = 115 in height; left and right take 50 + 30, leaving
    // 220 in width for the client.
    auto check = [&](int w, int h) {
        EXPECT_EQ(status->geometry(), QRect(0, h - 19, w, 19));
        EXPECT_EQ(buttons->geometry(), QRect(0, h - 44, w, 25));
        EXPECT_EQ(name->geometry(), QRect(0, 0, w, 41));
        EXPECT_EQ(list->geometry(), QRect(0, 41, 50, h - 85));
        EXPECT_EQ(right->geometry(), QRect(w - 30, 41, 30, h - 85));
        EXPECT_EQ(client->geometry(), QRect(50, 41, w - 80, h - 85));
    };
    check(300, 200);
    box.resize(640, 460);
    check(640, 460);

    // A hidden control takes no room; shown again it takes its place back.
    buttons->hide();
    // Without the 25 of buttons the height left is 460 - 41 - 19 = 400.
    EXPECT_EQ(client->geometry(), QRect(50, 41, 560, 400));
    buttons->show();
    check(640, 460);

    // A changed height counts from the next realignment.
    name->resize(640, 25);
    Realign(&box);
    EXPECT_EQ(client->geometry(), QRect(50, 25, 560, 391));
    // Taking a control out of the alignment realigns the others at once: the client moves up to 0
    // and grows to 460 - 44 = 416.
    SetAlign(name, TAlign::None);
    EXPECT_EQ(client->geometry(), QRect(50, 0, 560, 416));
    EXPECT_EQ(Align(name), TAlign::None);
    EXPECT_EQ(Align(list), TAlign::Left);
}

TEST(Panels, ResizeHandlerSeesItsAlignedControlsAndRunsThroughTheGuard)
{
    ScriptedDialogs dialogs;
    TForm form;
    auto *bottom = new TPanel(form.Client());
    bottom->resize(10, 25);
    SetAlign(bottom, TAlign::Bottom);
    auto *rest = new TPanel(form.Client());
    SetAlign(rest, TAlign::Client);
    auto *inner = sized(rest, 10, 30);
    SetAlign(inner, TAlign::Top);

    std::vector<QSize> seen;
    // The number of the call that is to throw. No call has the number -1, so the handler runs
    // without failing while the window is first shown.
    int failAt = -1;
    ConnectHandler(rest, &TPanel::Resize, rest, [&] {
        seen.push_back(inner->size());
        if (static_cast<int>(seen.size()) == failAt)
            throw EListError(3);
    });

    form.resize(400, 300);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_FALSE(seen.empty());
    // 25 of the 300 go to the bottom panel, which leaves 275.
    EXPECT_EQ(rest->geometry(), QRect(0, 0, 400, 275));
    EXPECT_EQ(seen.back(), QSize(400, 30)); // already placed when the handler runs

    // Showing the window may resize the panel more than once, so the failing call is counted from
    // those already seen: after two calls, the third throws.
    failAt = static_cast<int>(seen.size()) + 1;
    dialogs.Answer("OK");
    form.resize(500, 300);
    // The handler stores the size before it throws, so the failing call is seen here as well.
    EXPECT_EQ(seen.back(), QSize(500, 30));
    // The exception ends in one box and does not leave form.resize().
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text.toStdString(), ErrorBoxText(EListError(3).what()));
}

TEST(Panels, FormResizeRunsOnEverySizeChange)
{
    class Counting : public TForm {
    public:
        std::vector<QSize> sizes;

    protected:
        // size() already has the new value when the handler runs. The test looks only at the last
        // entry, since showing the window may add calls of its own.
        void FormResize() override { sizes.push_back(size()); }
    } form;
    form.resize(300, 200);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.resize(320, 200);
    ASSERT_FALSE(form.sizes.empty());
    EXPECT_EQ(form.sizes.back(), QSize(320, 200));
}

TEST(Panels, ClientSizeAndFixedDialogFrame)
{
    TForm dialog;
    dialog.SetDialogFrame();
    dialog.SetClientSize(424, 320);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.Client()->size(), QSize(424, 320));
    EXPECT_EQ(dialog.ClientWidth(), 424);
    EXPECT_EQ(dialog.ClientHeight(), 320);
    // Equal minimum and maximum sizes are what keeps the user from resizing the window.
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize()); // not sizeable
    const Qt::WindowFlags flags = dialog.windowFlags();
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowTitleHint);

    // Below a menu bar the client area is what is left of the window.
    TForm withMenu;
    withMenu.menuBar()->addMenu("&Datei");
    // The menu bar takes its height from the window, so the window has to become higher than 282
    // for the client area to measure 282.
    withMenu.SetClientSize(432, 282);
    withMenu.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&withMenu));
    EXPECT_EQ(withMenu.Client()->size(), QSize(432, 282));
    EXPECT_EQ(withMenu.ClientHeight(), 282);
}
