// Windows on a real X server under a window manager (run by real_windows.sh, never with the
// offscreen platform): outer sizes and places with the manager's frame, and the close key
// of a window disabled below a dialog. Here the window manager answers in its own time, so
// the tests wait for it while processing events.

#include "TempDir.h"

#include "platform/AppPaths.h"
#include "shell/uMainForm.h"
#include "widgets/Application.h"

#include <QProcess>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

void xdotool(const QStringList &args)
{
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), args), 0) << args.join(' ').toStdString();
}

QString id(const QWidget &w)
{
    return QString::number(w.winId());
}

} // namespace

TEST(RealWindows, RunsUnderAWindowManager)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    // The test main passed "-reverse" and "-qwindowgeometry 200x100+10+10"; Qt ignored them.
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(ParamStr(1), "-reverse");
}

TEST(RealWindows, MainWindowOuterSizeCentreAndPanel)
{
    TempDir dir;
    SetExeDirForTests(dir.path());
    TfMainForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTRY_COMPARE_WITH_TIMEOUT(form.frameGeometry().size(), QSize(546, 375), 5000);
    EXPECT_NE(form.size(), QSize(546, 375)); // the frame has been taken off
    const QRect screen = form.screen()->geometry();
    EXPECT_EQ(form.frameGeometry().topLeft(),
              QPoint(screen.x() + (screen.width() - 546) / 2, screen.y() + (screen.height() - 375) / 2));
    EXPECT_EQ(form.panelContent->pos(), QPoint(88, 63));

    // Resized through the X server to the size it has, and to another size and back.
    const QSize inside = form.size();
    // (--sync would wait for a change that does not come.)
    xdotool({"windowsize", id(form), QString::number(inside.width()), QString::number(inside.height())});
    QTest::qWait(300);
    EXPECT_EQ(form.frameGeometry().size(), QSize(546, 375));
    EXPECT_EQ(form.panelContent->pos(), QPoint(88, 63));
    xdotool({"windowsize", "--sync", id(form), QString::number(inside.width() + 20),
             QString::number(inside.height() + 10)});
    QTRY_COMPARE_WITH_TIMEOUT(form.panelContent->pos(), QPoint(98, 68), 5000);
    xdotool({"windowsize", "--sync", id(form), QString::number(inside.width()),
             QString::number(inside.height())});
    QTRY_COMPARE_WITH_TIMEOUT(form.panelContent->pos(), QPoint(88, 63), 5000);
    SetExeDirForTests({});
}

TEST(RealWindows, DisabledWindowIgnoresTheCloseKey)
{
    class Below : public TForm {
    public:
        int closes = 0;

    protected:
        void FormClose() override { ++closes; }
    } below;
    below.setWindowTitle("unten");
    below.SetOuterSize(400, 300);
    TForm dialog;
    dialog.setWindowTitle("oben");
    dialog.SetOuterSize(200, 150);
    dialog.DisableWhileShown(&below);
    below.show();
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&below));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    // The window manager's close key (Alt+F4 in openbox) on the disabled window.
    xdotool({"windowactivate", "--sync", id(below)});
    xdotool({"key", "alt+F4"});
    QTest::qWait(500);
    EXPECT_TRUE(below.isVisible());
    EXPECT_EQ(below.closes, 0);
    EXPECT_TRUE(dialog.isVisible());

    // Enabled again, the same key closes it: the key did reach the window above.
    dialog.close();
    ASSERT_TRUE(below.isEnabled());
    xdotool({"windowactivate", "--sync", id(below)});
    xdotool({"key", "alt+F4"});
    QTRY_VERIFY_WITH_TIMEOUT(!below.isVisible(), 5000);
    EXPECT_EQ(below.closes, 1);
}

TEST(RealWindows, TopmostWithoutShowingTheWindowAgain)
{
    class Counting : public TForm {
    public:
        int shows = 0;

    protected:
        void FormShow() override { ++shows; }
    } form;
    form.SetOuterSize(300, 200);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.ShowTopmost();
    auto state = [&] {
        QProcess xprop;
        xprop.start(QStringLiteral("xprop"),
                    {QStringLiteral("-id"), id(form), QStringLiteral("_NET_WM_STATE")});
        xprop.waitForFinished();
        return QString::fromLocal8Bit(xprop.readAllStandardOutput());
    };
    QTRY_VERIFY_WITH_TIMEOUT(state().contains("_NET_WM_STATE_ABOVE"), 5000);
    EXPECT_EQ(form.shows, 1);
    EXPECT_TRUE(form.isVisible());
}
