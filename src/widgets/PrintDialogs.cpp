#include "widgets/PrintDialogs.h"

#include "widgets/Dialogs.h"
#include "widgets/ErrorBox.h"

#include <QCheckBox>
#include <QPageSetupDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QToolBar>

TPrintPreview::TPrintPreview(QWidget *owner, QPrinter &printer, const char *name,
                             const QString &accessibleName)
    : FDialog(std::make_unique<QPrintPreviewDialog>(&printer, DialogOwner(owner)))
{
    FDialog->setObjectName(QString::fromLatin1(name));
    FDialog->setAccessibleName(accessibleName);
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
    bar->addSeparator();
    bar->addWidget(box);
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
    dialog.setAccessibleName(QStringLiteral("Drucker-Einrichtung"));
    return Dialogs().QtDialog(dialog) == QDialog::Accepted;
}
