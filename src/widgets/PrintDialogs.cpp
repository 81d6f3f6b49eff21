#include "widgets/PrintDialogs.h"

#include "widgets/Dialogs.h"
#include "widgets/ErrorBox.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QPageSetupDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QScreen>
#include <QToolBar>

TPrintPreview::TPrintPreview(QWidget *owner, QPrinter &printer, const char *name, const QString &what)
    : FDialog(std::make_unique<QPrintPreviewDialog>(&printer, DialogOwner(owner)))
{
    FDialog->setObjectName(QString::fromLatin1(name));
    FDialog->setWindowTitle(FDialog->windowTitle() + QStringLiteral(" - ") + what);
    FDialog->setAccessibleName(FDialog->windowTitle());
    // Large enough that the tool bar shows every button, the print button at its end too.
    const QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (screen)
        FDialog->resize(screen->availableGeometry().size() * 0.8);
    QObject::connect(FDialog.get(), &QPrintPreviewDialog::paintRequested, FDialog.get(), [this](QPrinter *p) {
        if (OnPaint)
            HandlerGuard([&] { OnPaint(*p); });
    });
}

TPrintPreview::~TPrintPreview() = default;

QCheckBox *TPrintPreview::AddCheckBox(const char *name, const QString &caption, const QString &accessibleName)
{
    auto *bar = FDialog->findChild<QToolBar *>();
    auto *box = new QCheckBox(caption, bar);
    box->setObjectName(QString::fromLatin1(name));
    box->setAccessibleName(accessibleName);
    // At the bar's start, where a narrow window never folds it away.
    QAction *first = bar->actions().value(0);
    bar->insertWidget(first, box);
    bar->insertSeparator(first);
    auto *preview = FDialog->findChild<QPrintPreviewWidget *>();
    QObject::connect(box, &QCheckBox::toggled, preview, &QPrintPreviewWidget::updatePreview);
    return box;
}

bool TPrintPreview::Execute()
{
    return Dialogs().QtDialog(*FDialog) == QDialog::Accepted;
}

bool ExecutePageSetup(QWidget *owner, QPrinter &printer)
{
    QPageSetupDialog dialog(&printer, DialogOwner(owner));
    dialog.setObjectName(QStringLiteral("PageSetup1"));
    dialog.setAccessibleName(dialog.windowTitle());
    return Dialogs().QtDialog(dialog) == QDialog::Accepted;
}
