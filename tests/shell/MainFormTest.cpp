// The main window: menus, the file-type switch with the settings file and the registry,
// placement, the way to the editor and the trainer, and the error box on failures. The
// settings file, the registry store and the desktop files all live in a temporary folder.

#include "ProgramWorld.h"
#include "ScriptedDialogs.h"

#include "platform/AppPaths.h"
#include "platform/Registry.h"
#include "shell/Pictures.h"
#include "shell/Program.h"
#include "shell/uMainForm.h"
#include "trainer/uSettings.h"

#include <QAccessible>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <set>

namespace fs = std::filesystem;

namespace {

// Each test gets its own fixture, and so its own ProgramWorld, whose ini and dir the tests use
// directly. A test first prepares the settings file or the registry store, then builds a
// TfMainForm, because the form's constructor already reads the one and writes the other. Results
// are read back through valueOf and ReadBytes rather than from the form, so a check mark that
// changes without its effect is noticed.
class MainFormTest : public ::testing::Test, protected ProgramWorld {
protected:
    // The default value of a key below HKEY_CLASSES_ROOT, or "<none>" when it is missing.
    static std::string valueOf(const std::string &subKey)
    {
        TRegistry reg;
        const auto key = reg.OpenKey(HKEY_CLASSES_ROOT, subKey, RegAccess::Read);
        if (!key)
            return "<none>";
        const std::string value = reg.ReadStringValue(*key, "").value_or("<no value>");
        reg.CloseKey(*key);
        return value;
    }
    // Path and placeholder each stand in their own quotes, as in "/x/merkwerk" "%1", so that
    // blanks in either don't split the command.
    static std::string command() { return "\"" + ExeFileName().string() + "\" \"%1\""; }

    ScriptedDialogs dialogs;
};

// Lists a menu's or menu bar's entries in order, with the raw & marks and "-" for a separator, so
// one comparison covers text, order and access keys. As a side check every entry, separators
// included, has to be enabled.
QStringList captions(QWidget *menu)
{
    QStringList out;
    for (QAction *a : menu->actions()) {
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    }
    return out;
}

} // namespace

TEST_F(MainFormTest, WindowMenusAndPictures)
{
    TfMainForm form;
    EXPECT_EQ(form.windowTitle(), "Merkwerk");
    EXPECT_EQ(captions(form.menuBar()), (QStringList{"&Datei", "&Einstellungen"}));
    EXPECT_EQ(captions(form.Datei1),
              (QStringList{"&Lektionen bearbeiten", "Lektionen &abfragen", "-", "&Beenden"}));
    EXPECT_EQ(captions(form.Einstellungen1),
              (QStringList{"Trainer: &Abfrage...", "Editor: &Leerzeichen am Ende entfernen", "-",
                           "merkwerk: &Dateityp registrieren"}));
    EXPECT_TRUE(form.Dateityp1->isCheckable());
    EXPECT_FALSE(form.Leerzeichen1->isCheckable());

    // Positions count from the parent's corner, not the window's, so they hold wherever the panel
    // is placed. The picture is drawn at 145 by 145, although the sources checked below are 32 by
    // 32.
    EXPECT_EQ(form.Image1->geometry(), QRect(104, 0, 145, 145));
    EXPECT_EQ(form.Image1->pixmap().size(), QSize(145, 145));
    EXPECT_EQ(form.btnEdit->geometry(), QRect(0, 168, 113, 73));
    EXPECT_EQ(form.btnTrain->geometry(), QRect(240, 168, 121, 73));
    // A button without text has no caption to be read aloud, so its accessible name has to be set
    // separately.
    EXPECT_TRUE(form.btnEdit->text().isEmpty());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(form.btnTrain)->text(QAccessible::Name),
              "Lektionen abfragen");
    QAccessibleInterface *menu = QAccessible::queryAccessibleInterface(form.Einstellungen1);
    // The separator counts as a child too: four children, with the file-type entry at index 3. Its
    // accessible name comes without the & mark.
    ASSERT_EQ(menu->childCount(), 4);
    EXPECT_EQ(menu->child(3)->text(QAccessible::Name), "merkwerk: Dateityp registrieren");

    for (const QImage &picture : {LogoPicture(), EditPicture(), TrainPicture()}) {
        EXPECT_EQ(picture.size(), QSize(32, 32));
        EXPECT_LE(picture.colorCount(), 16);
        // Counts the colours really present in the pixels, not those the palette offers; a blank
        // picture would give 1 and fail.
        std::set<QRgb> used;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                used.insert(picture.pixel(x, y));
        EXPECT_GE(used.size(), 4u);
    }
    EXPECT_NE(EditPicture(), TrainPicture());

    // Found by name; the controls are read aloud by their caption.
    const std::pair<const char *, QObject *> named[] = {
        {"MainMenu1", form.menuBar()},
        {"Datei1", form.Datei1},
        {"Lektionenbearbeiten1", form.Lektionenbearbeiten1},
        {"Lektionenabfragen1", form.Lektionenabfragen1},
        {"N1", form.N1},
        {"Beenden1", form.Beenden1},
        {"Einstellungen1", form.Einstellungen1},
        {"Abfrage1", form.Abfrage1},
        {"Leerzeichen1", form.Leerzeichen1},
        {"N2", form.N2},
        {"Dateityp1", form.Dateityp1},
        {"panelContent", form.panelContent},
        {"Image1", form.Image1},
        {"btnEdit", form.btnEdit},
        {"btnTrain", form.btnTrain},
    };
    // Compares pointers, so the name has to lead to the very object the member holds; a second
    // object of the same name found first would fail.
    for (const auto &[name, object] : named)
        EXPECT_EQ(form.findChild<QObject *>(name), object) << name;
    EXPECT_EQ(form.objectName(), "fMainForm");
    for (QWidget *w : {static_cast<QWidget *>(form.Image1), static_cast<QWidget *>(form.btnEdit)})
        EXPECT_FALSE(QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name).isEmpty());
}

TEST_F(MainFormTest, StartAppliesTheStoredSetting)
{
    struct Case {
        std::optional<std::string> file;
        bool checked;
    };
    // A missing file counts as switched on, the same as dateityp=1.
    const Case cases[] = {
        {std::nullopt, true},
        {"[merkwerk]\r\ndateityp=0\r\n", false},
        {"[merkwerk]\r\ndateityp=1\r\n", true},
    };
    for (const auto &c : cases) {
        // A registration left by an earlier start, pointing elsewhere.
        TRegistry reg;
        // The old path makes both outcomes visible: switched on, the command has to be
        // overwritten; switched off, the whole entry has to go. The .lek key left by the first
        // pass likewise shows in the second that it is removed.
        const auto key = reg.CreateKey(HKEY_CLASSES_ROOT, "lek_file\\shell\\open\\command");
        ASSERT_TRUE(key && reg.SetStringValue(*key, "", "\"/old/merkwerk\" \"%1\""));
        reg.CloseKey(*key);
        // On the first pass there is no file yet; fs::remove then just returns false.
        fs::remove(ini);
        if (c.file)
            WriteBytes(ini, *c.file);

        TfMainForm form;
        EXPECT_EQ(form.Dateityp1->isChecked(), c.checked);
        EXPECT_EQ(valueOf(".lek"), c.checked ? "lek_file" : "<none>");
        EXPECT_EQ(valueOf("lek_file\\shell\\open\\command"), c.checked ? command() : "<none>");
        EXPECT_EQ(valueOf("lek_file\\DefaultIcon"), c.checked ? ExeFileName().string() : "<none>");
        EXPECT_EQ(fs::exists(ini), c.file.has_value()); // reading creates no file
    }
}

TEST_F(MainFormTest, ToggleTwiceRemovesThenWritesTheRegistration)
{
    TfMainForm form;
    // Without a settings file the form starts checked and registered, so the first trigger
    // switches off and the second on again.
    form.Dateityp1->trigger();
    EXPECT_FALSE(form.Dateityp1->isChecked());
    EXPECT_EQ(valueOf(".lek"), "<none>");
    EXPECT_EQ(valueOf("lek_file"), "<none>");
    EXPECT_EQ(ReadBytes(ini), "[merkwerk]\r\ndateityp=0\r\n");

    form.Dateityp1->trigger();
    EXPECT_TRUE(form.Dateityp1->isChecked());
    EXPECT_EQ(valueOf("lek_file\\shell\\open\\command"), command());
    EXPECT_EQ(ReadBytes(ini), "[merkwerk]\r\ndateityp=1\r\n");
}

TEST_F(MainFormTest, PanelPlacedByTheOuterSize)
{
    TfMainForm form;
    form.show();
    // No status bar: the client area reaches the window's bottom edge.
    EXPECT_TRUE(form.findChildren<QStatusBar *>().isEmpty());
    // QRect::bottom() is top + height - 1, so the last pixel row of a window 375 high is 374.
    EXPECT_EQ(form.Client()->geometry().bottom(), form.height() - 1);
    EXPECT_EQ(form.frameGeometry().size(), QSize(546, 375));
    EXPECT_EQ(form.panelContent->pos(), QPoint(88, 63));

    // Smaller than the panel: negative places, truncated toward zero.
    const QSize frame = form.frameGeometry().size() - form.size();
    // The places fit (outer width - 369) / 2 and (outer height - 249) / 2. For 300 by 200 that is
    // -34.5 and -24.5, which truncation makes -34 and -24; rounding down would give -35 and -25.
    const std::pair<QSize, QPoint> cases[] = {
        {{600, 400}, {115, 75}}, {{300, 200}, {-34, -24}}, {{370, 250}, {0, 0}}};
    for (const auto &[outer, place] : cases) {
        // resize() sets the size without the frame, so the frame's share is taken off first to
        // reach the outer size of the case.
        form.resize(outer - frame);
        EXPECT_EQ(form.panelContent->pos(), place) << outer.width() << "x" << outer.height();
    }
}

TEST_F(MainFormTest, SettingsFileThatCannotBeWritten)
{
    fs::create_directories(ini); // a folder where the file should be
    TfMainForm form;
    ASSERT_TRUE(form.Dateityp1->isChecked());
    // The answer has to be ready before the trigger, since the box opens while the trigger is
    // still running.
    dialogs.Answer("OK");
    form.Dateityp1->trigger();

    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].title, "shell_gui_tests");
    EXPECT_EQ(dialogs.boxes[0].text.toStdString(),
              "nach " + ini.string() + " kann nicht geschrieben werden.");
    EXPECT_EQ(dialogs.boxes[0].icon, TMsgIcon::Stop);
    // The check mark has changed; the registration step did not run.
    EXPECT_FALSE(form.Dateityp1->isChecked());
    EXPECT_EQ(valueOf(".lek"), "lek_file");
}

TEST_F(MainFormTest, RegistryThatCannotBeWrittenAtStart)
{
    fs::create_directories(dir.path() / "data");
    WriteBytes(dir.path() / "data" / "merkwerk", ""); // a file where the store's folder should be
    // Set before the form is built, because the failing registration, and with it the box, happens
    // inside the constructor.
    dialogs.Answer("OK");
    TfMainForm form; // the start goes on
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text, QString::fromUtf8("Konnte Daten für '' nicht setzen."));
    EXPECT_TRUE(form.Dateityp1->isChecked());
    form.show();
    EXPECT_TRUE(form.isVisible());
}

TEST_F(MainFormTest, ButtonsAndMenuLeadToTheLargeWindowsAndBack)
{
    TfMainForm form;
    TCallerForm editor, trainer;
    form.SetEditor(&editor);
    form.SetTrainer(&trainer);
    // Button and menu entry have to lead to the same target; plain TCallerForm objects take the
    // place of the editor and the trainer.
    const std::vector<std::pair<std::function<void()>, TCallerForm *>> cases = {
        {[&] { form.btnEdit->click(); }, &editor},
        {[&] { form.Lektionenbearbeiten1->trigger(); }, &editor},
        {[&] { form.btnTrain->click(); }, &trainer},
        {[&] { form.Lektionenabfragen1->trigger(); }, &trainer},
    };
    for (const auto &[press, target] : cases) {
        form.show();
        press();
        EXPECT_FALSE(form.isVisible());
        // The target remembers who opened it; closing it below has to bring that window back.
        EXPECT_EQ(target->FCaller, &form);
        EXPECT_TRUE(target->isVisible());
        EXPECT_TRUE(target->windowState() & Qt::WindowMaximized);
        target->close();
        EXPECT_TRUE(form.isVisible());
    }
}

TEST_F(MainFormTest, InactiveEntriesAndQuit)
{
    TfMainForm form;
    // Counts the signal, so quitting has to close the form exactly once and not merely hide it.
    QSignalSpy closed(&form, &TForm::Closed);
    form.show();
    form.Abfrage1->trigger();
    form.Leerzeichen1->trigger();
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(fs::exists(ini));

    form.Beenden1->trigger();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(MainFormTest, EveryWindowShowsTheLogo)
{
    // fMainForm and fSettings are the program's shared forms and can be used only until
    // DestroyForms.
    CreateForms();
    // QImage comparison also depends on the pixel format, and an icon may hand its picture back in
    // another one. Both sides are brought to ARGB32, so only the pixels decide.
    const QImage logo = LogoPicture().convertToFormat(QImage::Format_ARGB32);
    for (QWidget *window : {static_cast<QWidget *>(fMainForm), static_cast<QWidget *>(fSettings)}) {
        const QIcon icon = window->windowIcon();
        ASSERT_FALSE(icon.isNull()) << window->objectName().toStdString();
        EXPECT_EQ(icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32), logo)
            << window->objectName().toStdString();
    }
    DestroyForms();
}
