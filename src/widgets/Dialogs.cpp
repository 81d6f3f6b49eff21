/*
 * Builds and runs the program's modal boxes and file dialogs through a replaceable backend.
 * ShowInformation, Confirm and TFileDialog::Execute fill a setup struct and hand it to whatever
 * Dialogs() returns: an installed backend, or else the Qt one. The Qt backend picks an owner,
 * builds the widget with BuildMessageBox or BuildFileDialog, runs it and turns the outcome into a
 * button index or a path. The installed backend is a single pointer shared by the whole program.
 */
#include "widgets/Dialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace {

class QtDialogs : public TDialogBackend {
public:
    int QtDialog(QDialog &dialog) override { return dialog.exec(); }
    int MessageBox(QWidget *parent, const TMessageBoxSetup &box) override
    {
        auto msg = BuildMessageBox(DialogOwner(parent), box);
        msg->exec();
        // The answer is the index BuildMessageBox stored on the button. With no clicked button, or
        // one without that property, the box counts as closed and the escape index is returned.
        if (const QAbstractButton *b = msg->clickedButton()) {
            bool ok = false;
            const int index = b->property("merkwerkIndex").toInt(&ok);
            if (ok)
                return index;
        }
        return box.escapeButton;
    }

    std::optional<std::filesystem::path> FileDialog(QWidget *parent, const TFileDialogSetup &dialog) override
    {
        // TFileDialog passes its owner on as it was given, so this is where it is resolved to the
        // window the dialog belongs to.
        auto fd = BuildFileDialog(DialogOwner(parent), dialog);
        if (fd->exec() != QDialog::Accepted || fd->selectedFiles().isEmpty())
            return std::nullopt;
        // encodeName is the counterpart of the decodeName calls in BuildFileDialog, so a path
        // offered to the dialog and one taken from it use the same file name encoding.
        return std::filesystem::path(QFile::encodeName(fd->selectedFiles().constFirst()).toStdString());
    }
};

QtDialogs &qtDialogs()
{
    static QtDialogs dialogs;
    return dialogs;
}

// Returns a reference to the pointer itself, so that SetDialogBackend can exchange it in place;
// null stands for the Qt dialogs.
TDialogBackend *&installed()
{
    static TDialogBackend *backend = nullptr;
    return backend;
}

QMessageBox::Icon qtIcon(TMsgIcon icon)
{
    switch (icon) {
    case TMsgIcon::Stop:
        return QMessageBox::Critical;
    case TMsgIcon::Information:
        return QMessageBox::Information;
    case TMsgIcon::Question:
        return QMessageBox::Question;
    case TMsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QString iconName(TMsgIcon icon)
{
    switch (icon) {
    case TMsgIcon::Stop:
        return QStringLiteral("Fehler");
    case TMsgIcon::Information:
        return QStringLiteral("Information");
    case TMsgIcon::Question:
        return QStringLiteral("Frage");
    case TMsgIcon::None:
        break;
    }
    return {};
}

} // namespace

int TDialogBackend::QtDialog(QDialog &)
{
    return QDialog::Rejected;
}

TDialogBackend &Dialogs()
{
    return installed() ? *installed() : qtDialogs();
}

// Only the pointer is kept, so the backend must outlive its installation. Passing the returned
// pointer back in restores the earlier state, null included.
TDialogBackend *SetDialogBackend(TDialogBackend *backend)
{
    return std::exchange(installed(), backend);
}

QWidget *DialogOwner(QWidget *requested)
{
    if (QWidget *active = QApplication::activeWindow())
        return active;
    // Reached when no window of the program is active. Dialogs are passed over here, so a topmost
    // message box or file dialog is not picked as owner.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && (w->windowFlags() & Qt::WindowStaysOnTopHint) && !qobject_cast<QDialog *>(w))
            return w;
    }
    return requested ? requested->window() : nullptr;
}

std::unique_ptr<QMessageBox> BuildMessageBox(QWidget *parent, const TMessageBoxSetup &box)
{
    auto msg = std::make_unique<QMessageBox>(parent);
    if (parent && (parent->window()->windowFlags() & Qt::WindowStaysOnTopHint))
        msg->setWindowFlag(Qt::WindowStaysOnTopHint);
    msg->setWindowTitle(box.title);
    msg->setText(box.text);
    msg->setTextFormat(Qt::PlainText);
    msg->setIcon(qtIcon(box.icon));
    // The icon is a picture without a name of its own; it is named after what it means.
    if (auto *icon = msg->findChild<QLabel *>(QStringLiteral("qt_msgboxex_icon_label")))
        icon->setAccessibleName(iconName(box.icon));
    for (int i = 0; i < box.buttons.size(); ++i) {
        // Roles only order the buttons; the caption and the index are what count.
        QPushButton *b = msg->addButton(box.buttons[i], QMessageBox::AcceptRole);
        // MessageBox reads this index back after the box closes; without it every press would be
        // answered with the escape index.
        b->setProperty("merkwerkIndex", i);
        b->setAccessibleName(QString(box.buttons[i]).remove(u'&'));
        // An index outside the list matches no button, so Qt's own choice of default or escape
        // button then stands.
        if (i == box.defaultButton)
            msg->setDefaultButton(b);
        if (i == box.escapeButton)
            msg->setEscapeButton(b);
    }
    // The button row hands its focus on to a button; as the button's proxy the row too would
    // report the focus, and two objects of one box would claim it.
    if (auto *row = msg->findChild<QDialogButtonBox *>())
        row->setFocusProxy(nullptr);
    return msg;
}

std::unique_ptr<QFileDialog> BuildFileDialog(QWidget *parent, const TFileDialogSetup &dialog)
{
    auto fd = std::make_unique<QFileDialog>(parent);
    fd->setAcceptMode(dialog.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // An open dialog takes a name that does not exist yet; nothing asks before replacing.
    fd->setFileMode(QFileDialog::AnyFile);
    fd->setOption(QFileDialog::DontConfirmOverwrite, true);
    fd->setNameFilters(dialog.nameFilters);
    // An index out of range, such as the -1 that Execute makes of a FilterIndex of 0, leaves the
    // dialog on its own initial filter.
    if (dialog.filterIndex >= 0 && dialog.filterIndex < dialog.nameFilters.size())
        fd->selectNameFilter(dialog.nameFilters[dialog.filterIndex]);
    fd->setDefaultSuffix(dialog.defaultSuffix);
    if (!dialog.fileName.empty()) {
        // A bare file name has no parent path; the dialog then keeps its starting directory and
        // only the name is filled in.
        if (dialog.fileName.has_parent_path())
            fd->setDirectory(QFile::decodeName(dialog.fileName.parent_path().c_str()));
        fd->selectFile(QFile::decodeName(dialog.fileName.filename().c_str()));
    }
    return fd;
}

void ShowInformation(QWidget *parent, const std::string &text)
{
    TMessageBoxSetup box;
    box.title = QStringLiteral("Information");
    box.text = QString::fromStdString(text);
    box.icon = TMsgIcon::Information;
    box.buttons = {QStringLiteral("OK")};
    Dialogs().MessageBox(DialogOwner(parent), box);
}

bool Confirm(QWidget *parent, const std::string &text)
{
    TMessageBoxSetup box;
    box.title = QStringLiteral("Bestätigen");
    box.text = QString::fromStdString(text);
    box.icon = TMsgIcon::Question;
    box.buttons = {QStringLiteral("&Ja"), QStringLiteral("&Nein")};
    // These indexes follow the order of the captions above. Closing the box yields 1, which the
    // comparison with 0 turns into false.
    box.defaultButton = 0;
    box.escapeButton = 1;
    return Dialogs().MessageBox(DialogOwner(parent), box) == 0;
}

QStringList FilterToQt(const QString &filter)
{
    QStringList out;
    const QStringList parts = filter.split(u'|');
    // Steps through text and pattern in pairs. A last text without a pattern is dropped, and an
    // empty filter splits into one part and gives an empty list.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString text = parts[i];
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        for (QString &p : patterns) {
            if (p == QLatin1String("*.*"))
                p = QStringLiteral("*");
        }
        // Qt reads the patterns from the last pair of brackets, so the text's own bracket
        // (which would say "*.*") gives way to the patterns.
        const QString shown = QLatin1Char('(') + parts[i + 1].split(u';').join(u' ') + QLatin1Char(')');
        // The bracket is compared with the patterns as written, before "*.*" became "*". So "Alle
        // Dateien (*.*)" with "*.*" loses its "(*.*)", is trimmed and comes out as "Alle Dateien
        // (*)"; a text with a different ending keeps it.
        if (text.endsWith(shown))
            text.chop(shown.size());
        out << text.trimmed() + QStringLiteral(" (") + patterns.join(u' ') + QLatin1Char(')');
    }
    return out;
}

TFileDialog::TFileDialog(Kind kind, QWidget *owner) : FKind(kind), FOwner(owner) {}

bool TFileDialog::Execute()
{
    TFileDialogSetup setup;
    setup.save = FKind == Kind::Save;
    setup.nameFilters = FilterToQt(Filter);
    // From counting at 1 to counting at 0: the default 1 selects entry 0 of nameFilters.
    setup.filterIndex = FilterIndex - 1;
    setup.defaultSuffix = DefaultExt;
    setup.fileName = FileName;
    auto chosen = Dialogs().FileDialog(FOwner, setup);
    if (!chosen)
        return false;
    // Reached only on acceptance, so a cancelled run keeps the earlier name, and the next run
    // offers it again.
    FileName = *chosen;
    return true;
}
