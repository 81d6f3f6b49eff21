/*
 * Shows a print job as a scrolling column of page images and sends it to a printer or a PDF file.
 * The caller's OnLayOut counts the pages, OnPaintPage draws one and OnPrint outputs them all;
 * FPrinter is shared by the three, so each change to its layout is followed by LayOutAnew. From
 * there control runs through Refit and SetZoom to TPreviewPages::Reset, which drops the kept
 * images and resizes the column. The current page is not stored but derived from the scroll
 * position. TPrintPreview wraps the dialog and lays out once before showing it.
 */
#include "widgets/PrintDialogs.h"

#include "widgets/Dialogs.h"
#include "widgets/ErrorBox.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

constexpr int kGap = 12; // screen pixels around and between the pages
constexpr std::size_t kKeptImages = 12;
constexpr qsizetype kKeptBytes = 96 << 20;

} // namespace

// The pages one below the other at the dialog's zoom; paints only those in view, each into
// an image kept while the zoom and the layout stay.
class TPreviewPages : public QWidget {
public:
    explicit TPreviewPages(TPreviewDialog &dialog) : QWidget(nullptr), FDialog(dialog)
    {
        setObjectName(QStringLiteral("pnlSeiten"));
        setAccessibleName(QStringLiteral("Seiten"));
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    // One page's size in screen pixels: the whole paper in printer pixels times the zoom. A4 at
    // 600 dpi is about 4960 wide, so a zoom of 0.16 gives 793. The width is cut down rather than
    // rounded, so that a page fitted to the width does not come out wider than the room. At least
    // 1, because callers divide by the height plus the gap.
    QSize PageSize() const
    {
        const QSizeF paper =
            FDialog.FPrinter.pageLayout().fullRectPixels(FDialog.FPrinter.logicalDpiX()).size();
        return QSize(std::max(1, static_cast<int>(paper.width() * FDialog.FZoom)),
                     std::max(1, static_cast<int>(std::lround(paper.height() * FDialog.FZoom))));
    }
    // Pages count from 0 here, but from 1 in the dialog. With pages 1000 high, page 0 starts at 12
    // and page 1 at 1024.
    int PageTop(int page) const { return kGap + page * (PageSize().height() + kGap); }
    // Must follow every change of zoom, page count or paper: the images are found by page number
    // alone, so old ones would be drawn at the wrong size or with old content. The new size also
    // gives the scroll bar its range, so a scroll position is set after this, not before.
    void Reset()
    {
        FImages.clear();
        const QSize page = PageSize();
        resize(page.width() + 2 * kGap, kGap + FDialog.FPageCount * (page.height() + kGap));
        update();
    }
    int Painted() const { return FPainted; }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(this);
        p.fillRect(event->rect(), palette().dark());
        const QSize size = PageSize();
        const int step = size.height() + kGap;
        // With pages 1000 high the step is 1012. An area from 2000 to 2100 gives first = 1988 /
        // 1012 = 1 and last = 2100 / 1012 = 2. An area starting in the gap still counts the page
        // above it, whose shadow reaches 3 pixels into that gap. Without pages last is -1 and
        // nothing is drawn.
        const int first = std::max(0, (event->rect().top() - kGap) / step);
        const int last = std::min(FDialog.FPageCount - 1, event->rect().bottom() / step);
        for (int page = first; page <= last; ++page) {
            const QPoint at(kGap, PageTop(page));
            p.fillRect(QRect(at + QPoint(3, 3), size), Qt::black);
            p.drawImage(at, Image(page, size));
        }
    }

private:
    // The reference points into the map and holds until the next call or Reset, either of which
    // may erase the image. If OnPaintPage throws, the page is neither counted nor kept, and the
    // next paint tries again.
    const QImage &Image(int page, const QSize &size)
    {
        auto it = FImages.find(page);
        if (it != FImages.end())
            return it->second;
        // Pages far from this one go first, while too many are kept or they take too much.
        const auto bytes = [this] {
            qsizetype sum = 0;
            for (const auto &kept : FImages)
                sum += kept.second.sizeInBytes();
            return sum;
        };
        // The image about to be made is not counted, so the total may pass the limit by one page:
        // of five kept images of 20 MiB one goes, and the new one makes it 100 MiB again.
        while (!FImages.empty() && (FImages.size() >= kKeptImages || bytes() > kKeptBytes)) {
            auto far = std::max_element(FImages.begin(), FImages.end(), [page](const auto &a, const auto &b) {
                return std::abs(a.first - page) < std::abs(b.first - page);
            });
            FImages.erase(far);
        }
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        const QPrinter &printer = FDialog.FPrinter;
        // The printer's resolution, so that the fonts come out at the sizes they were laid
        // out at, scaled down to the screen.
        image.setDotsPerMeterX(static_cast<int>(std::lround(printer.logicalDpiX() / 0.0254)));
        image.setDotsPerMeterY(static_cast<int>(std::lround(printer.logicalDpiY() / 0.0254)));
        if (FDialog.OnPaintPage) {
            QPainter p(&image);
            p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
            p.scale(FDialog.FZoom, FDialog.FZoom);
            // Moves the origin to the corner of the printable area, where a QPrinter that leaves
            // its margins free has it too. Called after scale, so the offset is in printer pixels
            // and shrinks with the page.
            p.translate(printer.pageLayout().paintRectPixels(printer.logicalDpiX()).topLeft());
            FDialog.OnPaintPage(p, page);
        }
        ++FPainted;
        return FImages.emplace(page, std::move(image)).first->second;
    }

    TPreviewDialog &FDialog;
    std::map<int, QImage> FImages;
    int FPainted = 0;
};

// FPages gets a reference to a dialog still under construction, so its constructor may only store
// it. It starts without a parent; setWidget hands it to the scroll area, which then owns it.
TPreviewDialog::TPreviewDialog(QWidget *owner, QPrinter &printer)
    : QDialog(owner), FPrinter(printer), FBar(new QToolBar(this)), FPageBox(new QSpinBox(FBar)),
      FPagesLabel(new QLabel(FBar)), FScroll(new QScrollArea(this)), FPages(new TPreviewPages(*this))
{
    FBar->setObjectName(QStringLiteral("tbVorschau"));
    FBar->setAccessibleName(QStringLiteral("Vorschau"));
    FBar->setToolButtonStyle(Qt::ToolButtonTextOnly);

    // Print and PDF first, where a narrow window never folds them away.
    QAction *print = AddAction("actDrucken", QStringLiteral("Drucken..."), QStringLiteral("Ctrl+P"));
    QAction *pdf = AddAction("actPdf", QStringLiteral("Als PDF speichern..."));
    FBar->addSeparator();
    // The bar shows text only; these buttons alone switch to an icon. They keep the caption as
    // accessible name, set by AddAction.
    const auto icon = [this](QAction *action, QStyle::StandardPixmap pixmap) {
        action->setIcon(style()->standardIcon(pixmap));
        if (auto *button = qobject_cast<QToolButton *>(FBar->widgetForAction(action)))
            button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    };
    QAction *first = AddAction("actErsteSeite", QStringLiteral("Erste Seite"), QStringLiteral("Ctrl+Home"));
    icon(first, QStyle::SP_MediaSkipBackward);
    QAction *previous = AddAction("actVorigeSeite", QStringLiteral("Vorige Seite"));
    icon(previous, QStyle::SP_MediaSeekBackward);
    FPageBox->setObjectName(QStringLiteral("spinSeite"));
    FPageBox->setAccessibleName(QStringLiteral("Seite"));
    // Typing 12 jumps once, when the entry is finished, and not to page 1 on the way.
    FPageBox->setKeyboardTracking(false);
    FBar->addWidget(FPageBox);
    FPagesLabel->setObjectName(QStringLiteral("lblSeiten"));
    FPagesLabel->setAccessibleName(QStringLiteral("Seitenzahl"));
    FBar->addWidget(FPagesLabel);
    QAction *next = AddAction("actNaechsteSeite", QStringLiteral("Nächste Seite"));
    icon(next, QStyle::SP_MediaSeekForward);
    QAction *lastPage =
        AddAction("actLetzteSeite", QStringLiteral("Letzte Seite"), QStringLiteral("Ctrl+End"));
    icon(lastPage, QStyle::SP_MediaSkipForward);
    FBar->addSeparator();
    QAction *width = AddAction("actSeitenbreite", QStringLiteral("Seitenbreite"));
    QAction *whole = AddAction("actGanzeSeite", QStringLiteral("Ganze Seite"));
    QAction *in = AddAction("actVergroessern", QStringLiteral("Vergrößern"), QStringLiteral("Ctrl++"));
    QAction *out = AddAction("actVerkleinern", QStringLiteral("Verkleinern"), QStringLiteral("Ctrl+-"));
    FBar->addSeparator();
    FPortrait = AddAction("actHochformat", QStringLiteral("Hochformat"));
    FLandscape = AddAction("actQuerformat", QStringLiteral("Querformat"));
    auto *orientation = new QActionGroup(this);
    for (QAction *a : {FPortrait, FLandscape}) {
        a->setCheckable(true);
        orientation->addAction(a);
    }
    QAction *setup = AddAction("actSeiteEinrichten", QStringLiteral("Seite einrichten..."));

    FScroll->setObjectName(QStringLiteral("scrSeiten"));
    FScroll->setAccessibleName(QStringLiteral("Seiten"));
    FScroll->setAlignment(Qt::AlignHCenter);
    FScroll->setWidget(FPages);
    FScroll->setBackgroundRole(QPalette::Dark);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FBar);
    layout->addWidget(FScroll, 1);

    // Bound to triggered, which the user's choice raises but setChecked does not: LayOutAnew can
    // therefore set the orientation buttons without starting another layout.
    const auto guarded = [this](QAction *action, auto handler) {
        connect(action, &QAction::triggered, this, [this, handler] { HandlerGuard([&] { handler(this); }); });
    };
    guarded(first, [](TPreviewDialog *d) { d->SetCurrentPage(1); });
    guarded(previous, [](TPreviewDialog *d) { d->SetCurrentPage(d->CurrentPage() - 1); });
    guarded(next, [](TPreviewDialog *d) { d->SetCurrentPage(d->CurrentPage() + 1); });
    guarded(lastPage, [](TPreviewDialog *d) { d->SetCurrentPage(d->FPageCount); });
    guarded(width, [](TPreviewDialog *d) { d->SetZoom(d->FZoom, TFit::Width); });
    guarded(whole, [](TPreviewDialog *d) { d->SetZoom(d->FZoom, TFit::Page); });
    guarded(in, [](TPreviewDialog *d) { d->SetZoom(d->FZoom * 1.25, TFit::None); });
    guarded(out, [](TPreviewDialog *d) { d->SetZoom(d->FZoom / 1.25, TFit::None); });
    guarded(FPortrait, [](TPreviewDialog *d) {
        d->FPrinter.setPageOrientation(QPageLayout::Portrait);
        d->LayOutAnew();
    });
    guarded(FLandscape, [](TPreviewDialog *d) {
        d->FPrinter.setPageOrientation(QPageLayout::Landscape);
        d->LayOutAnew();
    });
    guarded(setup, [](TPreviewDialog *d) {
        if (ExecutePageSetup(d, d->FPrinter))
            d->LayOutAnew();
    });
    guarded(print, [](TPreviewDialog *d) { d->Print(); });
    guarded(pdf, [](TPreviewDialog *d) { d->SavePdf(); });
    connect(FPageBox, &QSpinBox::valueChanged, this, [this](int page) {
        if (page != CurrentPage())
            SetCurrentPage(page);
    });
    connect(FScroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { UpdatePageNumber(); });
    // Lets eventFilter see the viewport's size changes; the dialog's own resize would miss those
    // caused by a scroll bar coming or going.
    FScroll->viewport()->installEventFilter(this);
}

TPreviewDialog::~TPreviewDialog() = default;

// The name must begin with a prefix of three letters, which the button's name replaces: actDrucken
// gives btnDrucken. The accessible name drops the trailing dots of the caption.
QAction *TPreviewDialog::AddAction(const char *name, const QString &caption, const QString &shortcut)
{
    QAction *action = FBar->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty())
        action->setShortcut(QKeySequence(shortcut));
    if (QWidget *button = FBar->widgetForAction(action)) {
        button->setObjectName(QStringLiteral("btn") + QString::fromLatin1(name).mid(3));
        button->setAccessibleName(caption.endsWith(QStringLiteral("...")) ? caption.chopped(3) : caption);
    }
    return action;
}

// Derived from the scroll position, counted from 1; 0 without pages. With a step of 1012,
// positions 0 to 505 give page 1 and 506 gives page 2.
int TPreviewDialog::CurrentPage() const
{
    if (FPageCount == 0)
        return 0;
    const int step = FPages->PageSize().height() + kGap;
    // The page whose top half is in view first.
    const int y = FScroll->verticalScrollBar()->value() + step / 2;
    return std::clamp(y / step + 1, 1, FPageCount);
}

// Any number may be passed: the buttons for the previous and next page rely on the clamp at both
// ends.
void TPreviewDialog::SetCurrentPage(int page)
{
    page = std::clamp(page, 1, std::max(1, FPageCount));
    FScroll->verticalScrollBar()->setValue(FPages->PageTop(page - 1) - kGap);
    // The scroll bar signals nothing when its value stays the same, so the box is set here too;
    // otherwise it could keep a typed number that the view did not follow.
    UpdatePageNumber();
}

void TPreviewDialog::UpdatePageNumber()
{
    // Without the block, scrolling would write the box and the box would scroll the view to the
    // top of that page.
    const QSignalBlocker block(FPageBox);
    FPageBox->setValue(CurrentPage());
}

int TPreviewDialog::PaintedPages() const
{
    return FPages->Painted();
}

// Needed after anything that can change the page breaks. The count is assigned only when OnLayOut
// has returned, so an exception leaves the old one in place. Without a handler there are no pages
// and the box holds 0.
void TPreviewDialog::LayOutAnew()
{
    const int page = CurrentPage();
    FPageCount = OnLayOut ? OnLayOut(FPrinter) : 0;
    FPageBox->setRange(FPageCount > 0 ? 1 : 0, FPageCount);
    FPagesLabel->setText(QStringLiteral(" von %1 ").arg(FPageCount));
    const bool landscape = FPrinter.pageLayout().orientation() == QPageLayout::Landscape;
    FLandscape->setChecked(landscape);
    FPortrait->setChecked(!landscape);
    Refit();
    SetCurrentPage(page);
}

// Width and Page work out the zoom themselves and ignore the one passed; None takes it as given.
// FFit is remembered, so a fitted view follows later size changes until a zoom button sets None.
void TPreviewDialog::SetZoom(double zoom, TFit fit)
{
    FFit = fit;
    const QSizeF paper = FPrinter.pageLayout().fullRectPixels(FPrinter.logicalDpiX()).size();
    // The room without the scroll bar that a fitted width brings.
    const int bar =
        FScroll->verticalScrollBar()->isVisible() ? 0 : style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const QSize room = FScroll->viewport()->size() - QSize(2 * kGap + bar, 2 * kGap);
    if (fit == TFit::Width || fit == TFit::Page)
        zoom = room.width() / paper.width();
    if (fit == TFit::Page)
        zoom = std::min(zoom, room.height() / paper.height());
    // From a thumbnail to twice the paper's size on the screen (a page image of A4 then
    // takes 14 MiB).
    const double screen = static_cast<double>(logicalDpiX()) / FPrinter.logicalDpiX();
    zoom = std::clamp(zoom, 0.1 * screen, 2 * screen);
    // Read before FZoom changes, since CurrentPage reckons with it. At a step of 1012 position
    // 2024 is page 3; at a step of 2012 the same position would count as page 2.
    const int page = CurrentPage();
    FZoom = zoom;
    FPages->Reset();
    SetCurrentPage(page);
}

void TPreviewDialog::Refit()
{
    SetZoom(FZoom, FFit);
}

bool TPreviewDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The view's room is known only once the dialog is laid out: fitted to it then, and anew
    // whenever it changes.
    if (watched == FScroll->viewport() && event->type() == QEvent::Resize && FFit != TFit::None)
        Refit();
    return QDialog::eventFilter(watched, event);
}

// The print dialog works on FPrinter itself, so OnPrint finds the user's choices there. Only a
// finished print closes the preview; cancelling leaves it open.
void TPreviewDialog::Print()
{
    QPrintDialog dialog(&FPrinter, this);
    dialog.setObjectName(QStringLiteral("PrintDialog1"));
    dialog.setAccessibleName(dialog.windowTitle());
    if (Dialogs().QtDialog(dialog) != QDialog::Accepted)
        return;
    // A failure goes to the error box and leaves the preview open, with the pages anew for
    // whatever the print dialog changed.
    try {
        if (OnPrint)
            OnPrint(FPrinter);
    } catch (...) {
        LayOutAnew();
        // Passed on to the guard around the action, which reports it; the accept below is then not
        // reached.
        throw;
    }
    accept();
}

// The same OnPrint writes the PDF; only the printer's target differs while it runs. The printer
// belongs to the caller and gets its format and file name back on success and on failure.
void TPreviewDialog::SavePdf()
{
    TFileDialog file(TFileDialog::Kind::Save, this);
    file.Filter = QStringLiteral("PDF-Dateien (*.pdf)|*.pdf|Alle Dateien (*.*)|*.*");
    file.DefaultExt = QStringLiteral("pdf");
    if (!file.Execute())
        return;
    const QPrinter::OutputFormat format = FPrinter.outputFormat();
    const QString name = FPrinter.outputFileName();
    // Set explicitly: Qt picks PDF by itself only for a name ending in .pdf, and the filter for
    // all files allows others.
    FPrinter.setOutputFormat(QPrinter::PdfFormat);
    FPrinter.setOutputFileName(QString::fromStdString(file.FileName.string()));
    const auto restore = [&] {
        FPrinter.setOutputFormat(format);
        FPrinter.setOutputFileName(name);
    };
    try {
        if (OnPrint)
            OnPrint(FPrinter);
    } catch (...) {
        restore();
        throw;
    }
    restore();
    accept();
}

TPrintPreview::TPrintPreview(QWidget *owner, QPrinter &printer, const char *name, const QString &what)
    : FDialog(std::make_unique<TPreviewDialog>(DialogOwner(owner), printer))
{
    FDialog->setObjectName(QString::fromLatin1(name));
    FDialog->setWindowTitle(QStringLiteral("Druckvorschau - ") + what);
    FDialog->setAccessibleName(FDialog->windowTitle());
    // Large enough that the tool bar shows every button.
    const QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    // On a free area of 1920 by 1040 this gives 1536 by 832.
    if (screen)
        FDialog->resize(screen->availableGeometry().size() * 0.8);
}

TPrintPreview::~TPrintPreview() = default;

// The bar owns the box, so the pointer is good only as long as the preview. Each toggle lays out
// anew, also one made by the program through setChecked, so OnLayOut should be set before that.
QCheckBox *TPrintPreview::AddCheckBox(const char *name, const QString &caption, const QString &accessibleName)
{
    QToolBar *bar = FDialog->Bar();
    auto *box = new QCheckBox(caption, bar);
    box->setObjectName(QString::fromLatin1(name));
    box->setAccessibleName(accessibleName);
    // At the bar's start, where a narrow window never folds it away.
    QAction *first = bar->actions().value(0);
    // Both go before the action that was first: the box, a separator, then Drucken. A second box
    // lands in front of the first one. On an empty bar the action is null and both are appended.
    bar->insertWidget(first, box);
    bar->insertSeparator(first);
    TPreviewDialog *dialog = FDialog.get();
    QObject::connect(box, &QCheckBox::toggled, dialog,
                     [dialog] { HandlerGuard([&] { dialog->LayOutAnew(); }); });
    return box;
}

// The flag tells whether the layout got through, as the guard keeps the exception to itself. After
// a failure the dialog is not shown and the result is false. Otherwise true means that Print or
// SavePdf ran to its end.
bool TPrintPreview::Execute()
{
    bool laidOut = false;
    HandlerGuard([&] {
        FDialog->LayOutAnew();
        laidOut = true;
    });
    return laidOut && Dialogs().QtDialog(*FDialog) == QDialog::Accepted;
}

// The choices go straight into the printer. True tells the caller to lay out again; this function
// does not do it.
bool ExecutePageSetup(QWidget *owner, QPrinter &printer)
{
    QPageSetupDialog dialog(&printer, DialogOwner(owner));
    dialog.setObjectName(QStringLiteral("PageSetup1"));
    dialog.setAccessibleName(dialog.windowTitle());
    return Dialogs().QtDialog(dialog) == QDialog::Accepted;
}
