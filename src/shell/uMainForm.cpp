/*
 * Builds the main window in code, places its content and passes clicks on to the other windows.
 * Menu items and picture buttons share their handlers, which do nothing until the partner windows
 * have been set. The file type's check mark is loaded from the settings file at creation and
 * applied at once, and each click saves and applies it again.
 */
#include "shell/uMainForm.h"

#include "platform/AppPaths.h"
#include "platform/IniFile.h"
#include "shell/Pictures.h"
#include "shell/RegisterFileTypes.h"
#include "widgets/Design.h"
#include "widgets/ErrorBox.h"

#include <QBitmap>
#include <QLabel>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>

#include <tuple>

TfMainForm *fMainForm = nullptr;

namespace {

QPixmap stretched(const QImage &image, QSize size)
{
    // Pixel for pixel, as a stretched bitmap: no smoothing that would add colours.
    return QPixmap::fromImage(image.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

// A button's picture: the colour of its bottom-left pixel is transparent.
QIcon glyph(const QImage &image)
{
    QPixmap picture = QPixmap::fromImage(image);
    // The key colour is read at column 0 of the last row, row 31 in a picture 32 pixels high.
    // Every other pixel of exactly that colour becomes transparent too, inside the drawing as
    // well.
    picture.setMask(QBitmap::fromImage(image.createMaskFromColor(image.pixel(0, image.height() - 1))));
    return picture;
}

} // namespace

TfMainForm::TfMainForm()
{
    setObjectName(QStringLiteral("fMainForm"));
    setWindowTitle(QStringLiteral("Merkwerk"));
    SetOuterSize(546, 375);
    SetCentreOnFirstShow(true);

    Datei1 = menuBar()->addMenu(QStringLiteral("&Datei"));
    Lektionenbearbeiten1 = Datei1->addAction(QStringLiteral("&Lektionen bearbeiten"));
    Lektionenabfragen1 = Datei1->addAction(QStringLiteral("Lektionen &abfragen"));
    N1 = Datei1->addSeparator();
    Beenden1 = Datei1->addAction(QStringLiteral("&Beenden"));
    Einstellungen1 = menuBar()->addMenu(QStringLiteral("&Einstellungen"));
    Abfrage1 = Einstellungen1->addAction(QStringLiteral("Trainer: &Abfrage..."));
    Leerzeichen1 = Einstellungen1->addAction(QStringLiteral("Editor: &Leerzeichen am Ende entfernen"));
    N2 = Einstellungen1->addSeparator();
    Dateityp1 = Einstellungen1->addAction(QStringLiteral("merkwerk: &Dateityp registrieren"));
    Dateityp1->setCheckable(true);
    menuBar()->setObjectName(QStringLiteral("MainMenu1"));
    const std::pair<QObject *, const char *> names[] = {{Datei1, "Datei1"},
                                                        {Lektionenbearbeiten1, "Lektionenbearbeiten1"},
                                                        {Lektionenabfragen1, "Lektionenabfragen1"},
                                                        {N1, "N1"},
                                                        {Beenden1, "Beenden1"},
                                                        {Einstellungen1, "Einstellungen1"},
                                                        {Abfrage1, "Abfrage1"},
                                                        {Leerzeichen1, "Leerzeichen1"},
                                                        {N2, "N2"},
                                                        {Dateityp1, "Dateityp1"}};
    for (const auto &[item, name] : names)
        item->setObjectName(QLatin1String(name));

    // The logo and both buttons are children of this panel with positions relative to it, so
    // FormResize centres them all by moving the panel alone.
    panelContent = NewControl<QWidget>(Client(), "panelContent", {80, 16, 369, 249});
    Image1 = NewControl<QLabel>(panelContent, "Image1", {104, 0, 145, 145});
    // The label must have its size before this line, as the picture is stretched to it. 145 / 32
    // is about 4.5, so some source pixels come out 4 wide and others 5.
    Image1->setPixmap(stretched(LogoPicture(), Image1->size()));
    Image1->setAccessibleName(QStringLiteral("Merkwerk"));
    // Picture buttons without a caption: their names are their tooltips.
    btnEdit = NewButton(panelContent, "btnEdit", QString(), {0, 168, 113, 73}, glyph(EditPicture()));
    btnTrain = NewButton(panelContent, "btnTrain", QString(), {240, 168, 121, 73}, glyph(TrainPicture()));
    for (auto [button, picture, name] : {std::tuple(btnEdit, EditPicture(), "Lektionen bearbeiten"),
                                         std::tuple(btnTrain, TrainPicture(), "Lektionen abfragen")}) {
        // Without this the style's default icon size would apply and could shrink the picture.
        button->setIconSize(picture.size());
        button->setAccessibleName(QString::fromUtf8(name));
        button->setToolTip(QString::fromUtf8(name));
    }

    ConnectHandler(Lektionenbearbeiten1, &QAction::triggered, this, &TfMainForm::btnEditClick);
    ConnectHandler(Lektionenabfragen1, &QAction::triggered, this, &TfMainForm::btnTrainClick);
    ConnectHandler(Beenden1, &QAction::triggered, this, &TfMainForm::Beenden1Click);
    ConnectHandler(Abfrage1, &QAction::triggered, this, &TfMainForm::Abfrage1Click);
    ConnectHandler(Dateityp1, &QAction::triggered, this, &TfMainForm::Dateityp1Click);
    ConnectHandler(btnEdit, &QPushButton::clicked, this, &TfMainForm::btnEditClick);
    ConnectHandler(btnTrain, &QPushButton::clicked, this, &TfMainForm::btnTrainClick);

    // Runs last because FormCreate uses Dateityp1. Registering can throw, and the guard keeps such
    // an error from breaking off the constructor, which would leave no main window.
    HandlerGuard([this] { FormCreate(); });
}

void TfMainForm::SetEditorSpacesItem(QAction *item)
{
    Leerzeichen1->setCheckable(true);
    // The state is copied once by hand, since the toggled signal reports only later changes.
    Leerzeichen1->setChecked(item->isChecked());
    // setChecked emits toggled but not triggered, so following the editor's item does not set off
    // the connection below and the two items cannot chase each other.
    connect(item, &QAction::toggled, Leerzeichen1, &QAction::setChecked);
    // The item has toggled itself already; the editor's item toggles again to the same state
    // and writes the setting.
    connect(Leerzeichen1, &QAction::triggered, item, &QAction::trigger);
}

void TfMainForm::FormCreate()
{
    // Without a stored entry the default is true, so a first start registers the file type.
    // setChecked does not emit triggered, so Dateityp1Click stays out of this and the setting has
    // to be applied by the next call.
    Dateityp1->setChecked(TIniFile(SettingsFileName()).ReadBool("merkwerk", "dateityp", true));
    ApplyFileTypeSetting();
}

void TfMainForm::ApplyFileTypeSetting()
{
    // This runs at every start, so the keys take on the executable's current path even after the
    // program has been moved.
    if (Dateityp1->isChecked())
        RegisterFileType(ExeFileName().string());
    else
        UnregisterFileType();
}

void TfMainForm::FormResize()
{
    // The outer size, frame and menu bar included, so the panel sits a little right of and
    // below the middle of the client area. Division truncates toward zero.
    const QSize outer = frameGeometry().size();
    // An outer size of 546 x 375 gives (546 - 369) / 2 = 88 and (375 - 249) / 2 = 63. If the
    // window is narrower than the panel the offset turns negative and the panel's left edge is cut
    // off.
    panelContent->move((outer.width() - panelContent->width()) / 2,
                       (outer.height() - panelContent->height()) / 2);
}

void TfMainForm::btnEditClick()
{
    if (FEditor)
        ShowFromCaller(this, FEditor);
}

void TfMainForm::btnTrainClick()
{
    if (FTrainer)
        ShowFromCaller(this, FTrainer);
}

void TfMainForm::Abfrage1Click()
{
    // The same dialog as the trainer's, kept above the main window this time.
    if (!FSettings)
        return;
    // Set anew on each opening, before the dialog appears, because the trainer uses the same
    // dialog.
    FSettings->DisableWhileShown(this);
    FSettings->show();
}

void TfMainForm::Dateityp1Click()
{
    // The action has already toggled its check mark, as the click's first step.
    TIniFile(SettingsFileName()).WriteBool("merkwerk", "dateityp", Dateityp1->isChecked());
    // The choice is saved before it is applied, so it survives when registering throws, and the
    // next start tries again.
    ApplyFileTypeSetting();
}

void TfMainForm::Beenden1Click()
{
    // Closing the window is what ends the program: main answers its Closed signal by leaving the
    // event loop.
    close();
}
