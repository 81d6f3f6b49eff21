// Windows on a real X server under a window manager (run by real_windows.sh, never with the
// offscreen platform): outer sizes and places with the manager's frame, the trainer's
// smallest size and the dialogs' fixed one against resize requests, and the close key of a
// window disabled below a dialog. Here the window manager answers in its own time, so
// the tests wait for it while processing events.

#include "Bytes.h"
#include "LayoutCheck.h"
#include "ScopedEnv.h"
#include "TempDir.h"

#include "editor/uChoose.h"
#include "editor/uEditName.h"
#include "editor/uEditor.h"
#include "platform/AppPaths.h"
#include "shell/Program.h"
#include "shell/uMainForm.h"
#include "trainer/uChoose2.h"
#include "trainer/uLexikon.h"
#include "trainer/uSettings.h"
#include "trainer/uTrainer.h"
#include "widgets/Application.h"
#include "widgets/Design.h"

#include <QProcess>
#include <QRegularExpression>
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

// The visible X window of that title: a window made topmost while shown may have been given
// another native window than the one its widget names.
QString shownId(const QWidget &w)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
             u'^' + QRegularExpression::escape(w.windowTitle()) + u'$'});
    p.waitForFinished(10000);
    const QString found = QString::fromLocal8Bit(p.readAllStandardOutput()).section(u'\n', 0, 0).trimmed();
    return found.isEmpty() ? id(w) : found;
}

// The window's inside as the X server has it, from outside the program.
QSize xSize(const QWidget &w)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), shownId(w)});
    p.waitForFinished(10000);
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    const QString geometry = out.section(QStringLiteral("Geometry: "), 1).section(u'\n', 0, 0);
    return {geometry.section(u'x', 0, 0).toInt(), geometry.section(u'x', 1, 1).toInt()};
}

// Asks the window manager, as another program would, to give the window that inside.
void askSize(const QWidget &w, QSize size)
{
    // (--sync would wait for a change that may not come.)
    xdotool({"windowsize", shownId(w), QString::number(size.width()), QString::number(size.height())});
    QTest::qWait(400);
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

// A title past the X server's largest request (about 16 MB) breaks the connection, and Qt
// ends the program; the window system gets a bounded title, the caption stays whole.
TEST(RealWindows, HugeCaptionKeepsTheConnection)
{
    TForm form;
    form.SetCaption(QString(20 * 1000 * 1000, u'n'));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTest::qWait(200);
    QProcess name;
    name.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), id(form)});
    ASSERT_TRUE(name.waitForFinished(10000));
    EXPECT_EQ(QString::fromUtf8(name.readAllStandardOutput()).trimmed(), WindowTitleFor(form.Caption()));
    EXPECT_EQ(form.Caption().size(), 20 * 1000 * 1000);
}

// Un-maximised, the trainer shrinks no further than its design size, whoever asks, and every
// control stays whole inside it; the dialogs keep their one size.
TEST(RealWindows, TrainerMinimumSizeAndFixedDialogs)
{
    TempDir dir;
    const std::filesystem::path exeDir = dir.path() / "prog";
    std::filesystem::create_directories(exeDir);
    WriteBytes(exeDir / "vokabel.ini", "[merkwerk]\r\ndateityp=0\r\n");
    SetExeDirForTests(exeDir);
    ScopedEnv dataHome{"XDG_DATA_HOME", (dir.path() / "data").string()};
    ScopedEnv configHome{"XDG_CONFIG_HOME", (dir.path() / "config").string()};
    CreateForms();

    fTrainer->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fTrainer));
    const QSize design = TDesign::Of(fTrainer).Size({640, 460});
    QTRY_COMPARE_WITH_TIMEOUT(fTrainer->frameGeometry().size(), design, 5000);
    const QSize smallest = fTrainer->size();
    EXPECT_EQ(fTrainer->minimumSize(), smallest);
    askSize(*fTrainer, smallest + QSize(120, 80));
    QTRY_COMPARE_WITH_TIMEOUT(fTrainer->size(), smallest + QSize(120, 80), 5000);
    askSize(*fTrainer, {300, 200});
    QTRY_COMPARE_WITH_TIMEOUT(fTrainer->size(), smallest, 5000);
    EXPECT_EQ(xSize(*fTrainer), smallest);
    EXPECT_EQ(fTrainer->frameGeometry().size(), design);
    EXPECT_EQ(LayoutProblems(fTrainer), std::vector<std::string>{});

    const auto keepsItsSize = [](TForm *dialog) {
        SCOPED_TRACE(dialog->objectName().toStdString());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        QTest::qWait(300); // framed and fitted
        const QSize size = dialog->size();
        for (const QSize asked : {size + QSize(90, 70), QSize(120, 60)}) {
            askSize(*dialog, asked);
            EXPECT_EQ(dialog->size(), size);
            EXPECT_EQ(xSize(*dialog), size);
        }
        dialog->close();
    };
    fTrainer->Abfrage1Click();
    keepsItsSize(fSettings);
    fTrainer->Lektionenauswhlen1Click();
    keepsItsSize(fChoose2);
    fTrainer->Benutzen1Click();
    keepsItsSize(fLexikon);
    fTrainer->hide();

    fEditor->show();
    fEditor->NeueLektionsdateierstelle1Click();
    fEditor->Auswhlen1Click();
    keepsItsSize(fChoose);
    fEditor->Auswhlen1Click();
    fChoose->btnNewClick();
    keepsItsSize(fEditName);
    fChoose->close();
    DestroyForms();
    SetExeDirForTests({});
}
