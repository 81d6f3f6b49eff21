#pragma once

// The print preview and Qt's page setup dialog in the program's form: named, German, every
// handler through the guard, run through the dialog backend (Dialogs), so that a test's
// backend answers them instead of a user.
//
// The preview is the program's own: the pages are laid out once (OnLayOut) and only those
// on the screen are painted (OnPaintPage), each into an image at the screen's scale; a
// preview of tens of thousands of pages opens at once. Printing and PDF paint every page
// anew on the printer (OnPrint).

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QLabel;
class QPainter;
class QPrinter;
class QScrollArea;
class QSpinBox;
class QToolBar;
class QWidget;

class TPreviewPages;

class TPreviewDialog : public QDialog {
public:
    TPreviewDialog(QWidget *owner, QPrinter &printer);
    ~TPreviewDialog() override;

    QPrinter *printer() const { return &FPrinter; }
    int PageCount() const { return FPageCount; }
    // The page at the top of the view, from 1.
    int CurrentPage() const;
    void SetCurrentPage(int page);
    // The pages laid out anew (after a change of the box, the paper, the orientation).
    void LayOutAnew();
    // How many page images were painted so far: only those shown are.
    int PaintedPages() const;

    // Lays the pages out for the printer; their number.
    std::function<int(QPrinter &)> OnLayOut;
    // Paints one page (from 0) of the last layout, the painter's origin at the paint
    // rectangle's corner as on the printer.
    std::function<void(QPainter &, int)> OnPaintPage;
    // Paints every page on the printer it is given: one chosen to print on, or a PDF.
    std::function<void(QPrinter &)> OnPrint;

    QToolBar *Bar() const { return FBar; }

private:
    friend class TPreviewPages;
    enum class TFit { None, Width, Page };
    QAction *AddAction(const char *name, const QString &caption, const QString &shortcut = {});
    void SetZoom(double zoom, TFit fit);
    void Refit();
    void UpdatePageNumber();
    void Print();
    void SavePdf();
    bool eventFilter(QObject *watched, QEvent *event) override;

    QPrinter &FPrinter;
    int FPageCount = 0;
    double FZoom = 0.1; // screen pixels per printer pixel
    TFit FFit = TFit::Width;
    QToolBar *FBar;
    QSpinBox *FPageBox;
    QLabel *FPagesLabel;
    QScrollArea *FScroll;
    TPreviewPages *FPages;
    QAction *FPortrait, *FLandscape;
};

class TPrintPreview {
public:
    // Titled "Druckvorschau - " and what the preview shows.
    TPrintPreview(QWidget *owner, QPrinter &printer, const char *name, const QString &what);
    ~TPrintPreview();

    // A check box at the start of the preview's tool bar; toggling it lays the pages out anew.
    QCheckBox *AddCheckBox(const char *name, const QString &caption, const QString &accessibleName);
    // Where the handlers go (OnLayOut, OnPaintPage, OnPrint).
    TPreviewDialog &Dialog() { return *FDialog; }
    // Lays the pages out and runs the dialog; true when it was printed, false when cancelled.
    bool Execute();

private:
    std::unique_ptr<TPreviewDialog> FDialog;
};

// Qt's page setup dialog for the printer; true when confirmed (the printer holds the choice).
bool ExecutePageSetup(QWidget *owner, QPrinter &printer);
