/*
 * Builds the main window and ties lesson files, quiz engine, printing and the other dialogs
 * together. A lesson file goes from FormShow or the open command through ReadLessonFile into
 * FLessons, and OfferLessons then opens the selection. The quiz runs in FEngine: the window passes
 * clicks and clock ticks on to it, and the QuizWindow methods at the end let the engine read and
 * change the controls. The running clock doubles as the sign that a quiz is on, so a new start or
 * a new selection first stops it and shows the summary.
 */
#include "trainer/uTrainer.h"

#include "convert/InMemory.h"
#include "lessons/Lessons.h"
#include "lessons/ReadAhead.h"
#include "platform/AppPaths.h"
#include "platform/IniFile.h"
#include "platform/Random.h"
#include "platform/Win1252.h"
#include "print/CardPrint.h"
#include "print/ListPrint.h"
#include "trainer/uChoose2.h"
#include "trainer/uLexikon.h"
#include "trainer/uSettings.h"
#include "trainer/uVokabeln.h"
#include "widgets/Accessible.h"
#include "widgets/Application.h"
#include "widgets/Controls.h"
#include "widgets/Design.h"
#include "widgets/Dialogs.h"
#include "widgets/ErrorBox.h"
#include "widgets/Panels.h"
#include "widgets/PrintDialogs.h"

#include <QCheckBox>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

TfTrainer *fTrainer = nullptr;

namespace {

// Items made with enabled = false wait for a lesson file or a quiz lesson; OfferLessons and
// setQuizMenuEnabled switch them later.
QAction *action(QMenu *menu, const char *name, const QString &caption, bool enabled = true)
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    a->setEnabled(enabled);
    return a;
}

QMenu *menu(QMenuBar *bar, const char *name, const QString &caption)
{
    QMenu *m = bar->addMenu(caption);
    m->setObjectName(QString::fromLatin1(name));
    // A menu and the action that stands for it in the bar are two objects, so both get the name.
    m->menuAction()->setObjectName(QString::fromLatin1(name));
    return m;
}

QAction *separator(QMenu *menu, const char *name)
{
    QAction *a = menu->addSeparator();
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

// The Go button's picture in its two states: a green arrow pointing on, grey while the
// button is disabled.
QIcon goPicture()
{
    auto draw = [](const QColor &fill, const QColor &outline) {
        QPixmap picture(16, 16);
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(outline, 1));
        p.setBrush(fill);
        // Seven corners, symmetrical about y = 8: the shaft runs from x = 2.5 to 8.5, the head
        // from there to the tip at 14.5. The half pixels centre the one-pixel outline on whole
        // pixels, which keeps the straight edges sharp under antialiasing.
        const QPointF arrow[] = {{2.5, 5.5},  {8.5, 5.5},  {8.5, 1.5}, {14.5, 8},
                                 {8.5, 14.5}, {8.5, 10.5}, {2.5, 10.5}};
        p.drawPolygon(arrow, static_cast<int>(std::size(arrow)));
        return picture;
    };
    QIcon icon;
    icon.addPixmap(draw(QColor(0x20, 0xa0, 0x20), QColor(0x00, 0x50, 0x00)), QIcon::Normal);
    // Without a picture of its own for this state, Qt would derive one from the normal picture.
    icon.addPixmap(draw(QColor(0xc0, 0xc0, 0xc0), QColor(0x80, 0x80, 0x80)), QIcon::Disabled);
    return icon;
}

} // namespace

// The engine gets a reference to this window before any control exists, so it must not be put to
// work until they do. Hence the order below: menu, controls, handlers, and last FormCreate, which
// prepares the quiz.
TfTrainer::TfTrainer() : FEngine(*this)
{
    setObjectName(QStringLiteral("fTrainer"));
    SetCaption(QStringLiteral("Merkwerk"));
    SetOuterSize(640, 460);
    // Smaller, the word field, the labels and the light leave the window.
    SetMinimumOuterSize(640, 460);
    SetCentreOnFirstShow(true);
    CreateMenu();
    CreateControls();
    ConnectHandlers();
    HandlerGuard([this] { FormCreate(); });
}

void TfTrainer::CreateMenu()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    Datei1 = menu(bar, "Datei1", QStringLiteral("&Datei"));
    Lektionsdateiffnen1 = action(Datei1, "Lektionsdateiffnen1", QStringLiteral("&Lektionsdatei öffnen..."));
    Lektionenauswhlen1 =
        action(Datei1, "Lektionenauswhlen1", QStringLiteral("Lektionen &auswählen..."), false);
    N1 = separator(Datei1, "N1");
    Drucken1 = Datei1->addMenu(QStringLiteral("D&rucken"));
    Drucken1->setObjectName(QStringLiteral("Drucken1"));
    Drucken1->menuAction()->setObjectName(QStringLiteral("Drucken1"));
    // Disabling the submenu covers both items in it, so they need no state of their own.
    // setQuizMenuEnabled switches it.
    Drucken1->setEnabled(false);
    Einzeln1 = action(Drucken1, "Einzeln1", QStringLiteral("&Einzeln..."));
    Liste1 = action(Drucken1, "Liste1", QStringLiteral("&Liste..."));
    DruckerEinrichtung1 = action(Datei1, "DruckerEinrichtung1", QStringLiteral("Drucker-&Einrichtung..."));
    N2 = separator(Datei1, "N2");
    Beenden1 = action(Datei1, "Beenden1", QStringLiteral("&Beenden"));
    Einstellungen1 = menu(bar, "Einstellungen1", QStringLiteral("&Einstellungen"));
    Abfrage1 = action(Einstellungen1, "Abfrage1", QStringLiteral("&Abfrage..."));
    Info1 = action(Einstellungen1, "Info1", QStringLiteral("&Info..."), false);
    Start1 = menu(bar, "Start1", QStringLiteral("&Start"));
    Betrachten1 = action(Start1, "Betrachten1", QStringLiteral("&Betrachten"), false);
    // The action toggles its own check mark; that is all the command does.
    Betrachten1->setCheckable(true);
    N3 = separator(Start1, "N3");
    Vokabeln1 = action(Start1, "Vokabeln1", QStringLiteral("&Vokabeln abfragen..."), false);
    Erfolg1 = menu(bar, "Erfolg1", QStringLiteral("&Lexikon"));
    Benutzen1 = action(Erfolg1, "Benutzen1", QStringLiteral("&Benutzen..."), false);
}

void TfTrainer::CreateControls()
{
    OpenDialog1 = std::make_unique<TFileDialog>(TFileDialog::Kind::Open, this);
    OpenDialog1->Filter = kOpenFilesFilter;

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // One tick a second. The timer is only set up here; it runs between startClock and stopClock,
    // and isActive() is what the commands below ask to learn whether a quiz is on.
    Timer1->setInterval(1000);

    // From the bottom up: status bar, Go panel, status text, remark; word and meanings fill
    // the rest.
    StatusBar1 = new TStatusBar({50, 150}, this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    setStatusBar(StatusBar1);
    // Fixed names: the clock's tick changes the text a screen reader reads, and sends nothing.
    StatusBar1->SetPanelName(0, QStringLiteral("Zeit"));
    StatusBar1->SetPanelName(1, QStringLiteral("Ergebnis"));
    StatusBar1->SetPanelName(2, QStringLiteral("Verbleibend"));

    QWidget *client = Client();
    Panel1 = NewControl<TPanel>(client, "Panel1", {0, 0, 0, 25});
    SetAlign(Panel1, TAlign::Bottom);
    btnGo = NewButton(Panel1, "btnGo", QStringLiteral("&Weiter"), {144, 0, 75, 25}, goPicture());
    ampel = NewControl<TShape>(Panel1, "ampel", {520, 2, 15, 15});
    ampel->setAccessibleName(QStringLiteral("Ampel: aus"));

    memoStatus = NewControl<TMemo>(client, "memoStatus", {0, 0, 0, 106});
    memoStatus->setAccessibleName(QStringLiteral("Status"));
    SetOutputLook(memoStatus);
    memoStatus->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    SetAlign(memoStatus, TAlign::Bottom);

    panelBemerkung = NewControl<TPanel>(client, "panelBemerkung", {0, 0, 0, 45});
    SetAlign(panelBemerkung, TAlign::Bottom);
    Label2 = NewLabel(panelBemerkung, "Label2", QStringLiteral("Bemerkung:"), {0, -1});
    edtBemerkung = NewControl<TEdit>(panelBemerkung, "edtBemerkung", {0, 17, 0, 19});
    edtBemerkung->resize(panelBemerkung->width(), edtBemerkung->height());
    SetOutputLook(edtBemerkung);
    LabelFor(Label2, edtBemerkung);

    panelVokabelBedeutungen = NewControl<TPanel>(client, "panelVokabelBedeutungen", {});
    SetAlign(panelVokabelBedeutungen, TAlign::Client);
    labelVokabel = NewLabel(panelVokabelBedeutungen, "labelVokabel", QStringLiteral("Vokabel:"), {});
    edtVokabel = NewControl<TEdit>(panelVokabelBedeutungen, "edtVokabel", {0, 0, 0, 21});
    LabelFor(labelVokabel, edtVokabel);
    labelBedeutungen =
        NewLabel(panelVokabelBedeutungen, "labelBedeutungen", QStringLiteral("Bedeutungen:"), {});
    // 13 pixels at the designed font; never less than its text needs, or the descenders go.
    labelBedeutungen->setFixedHeight(
        std::max(TDesign::Of(labelBedeutungen).Y(13), labelBedeutungen->sizeHint().height()));
    memoBedeutungen = NewControl<TMemo>(panelVokabelBedeutungen, "memoBedeutungen", {0, 0, 0, 145});
    memoBedeutungen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoBedeutungen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    LabelFor(labelBedeutungen, memoBedeutungen);

    SetDefaultButton(btnGo);
    setTabOrder(btnGo, edtVokabel);
    setTabOrder(edtVokabel, memoBedeutungen);
}

void TfTrainer::ConnectHandlers()
{
    ConnectHandler(panelBemerkung, &TPanel::Resize, this, &TfTrainer::panelBemerkungResize);
    ConnectHandler(panelVokabelBedeutungen, &TPanel::Resize, this, &TfTrainer::panelVokabelBedeutungenResize);
    // The panels were placed before their handlers were connected.
    panelBemerkungResize();
    panelVokabelBedeutungenResize();

    ConnectHandler(Lektionsdateiffnen1, &QAction::triggered, this, &TfTrainer::Lektionsdateiffnen1Click);
    ConnectHandler(Lektionenauswhlen1, &QAction::triggered, this, &TfTrainer::Lektionenauswhlen1Click);
    ConnectHandler(Beenden1, &QAction::triggered, this, &TfTrainer::Beenden1Click);
    ConnectHandler(Abfrage1, &QAction::triggered, this, &TfTrainer::Abfrage1Click);
    ConnectHandler(Info1, &QAction::triggered, this, &TfTrainer::Info1Click);
    ConnectHandler(Benutzen1, &QAction::triggered, this, &TfTrainer::Benutzen1Click);
    ConnectHandler(btnGo, &QPushButton::clicked, this, &TfTrainer::btnGoClick);
    ConnectHandler(Timer1, &QTimer::timeout, this, &TfTrainer::Timer1Timer);
    ConnectHandler(Vokabeln1, &QAction::triggered, this, &TfTrainer::Vokabeln1Click);
    ConnectHandler(Einzeln1, &QAction::triggered, this, &TfTrainer::Einzeln1Click);
    ConnectHandler(Liste1, &QAction::triggered, this, &TfTrainer::Liste1Click);
    ConnectHandler(DruckerEinrichtung1, &QAction::triggered, this, &TfTrainer::DruckerEinrichtung1Click);
}

TfTrainer::~TfTrainer()
{
    // The body of a destructor runs before the members are destroyed, so FormDestroy still finds
    // the timer and both lesson objects.
    HandlerGuard([this] { FormDestroy(); });
}

void TfTrainer::FormCreate()
{
    FCaller = nullptr;
    // Both objects have to exist before InitQuiz below, since quizLesson() dereferences
    // FVocabulary without a test.
    FLessons = std::make_unique<TLessons>();
    FVocabulary = std::make_unique<TVocabulary>();
    Randomize();
    FPrintSetup = ReadPrintSetup(TIniFile(SettingsFileName()));
    // Reads no quiz setting, so it is safe before the settings dialog exists.
    InitQuiz(false);
}

void TfTrainer::FormDestroy()
{
    // Stopped first, so that no tick can reach the engine once the lesson it asks for through
    // quizLesson() is gone.
    Timer1->stop();
    // The quiz lesson shares its entries with the lesson set; an entry goes with the last
    // of the two that holds it.
    FVocabulary.reset();
    FLessons.reset();
}

void TfTrainer::FormShow()
{
    // The first command line argument names a lesson file to open at once. Without one the trainer
    // simply appears with no file.
    if (ParamCount() < 1)
        return;
    const std::filesystem::path arg = ParamStr(1);
    std::error_code ec;
    // With the error code, a path that cannot be examined counts as no file instead of throwing.
    if (arg.empty() || !std::filesystem::is_regular_file(arg, ec))
        return;
    // FReadStamp is tested by itself first because two empty optionals compare equal: after a
    // failed read, a file whose stamp cannot be taken would otherwise pass as already read. Path
    // and stamp both have to match, so another file or a changed one is read again.
    if (FReadStamp && FReadPath == arg && FReadStamp == TFileStamp::Of(arg)) {
        // What the set holds is what the file holds: nothing to read again.
        FFileName = arg;
        OfferLessons();
        if (fChoose2)
            fChoose2->ShowTopmost();
        return;
    }
    // The trainer shows itself painted before the file keeps it busy.
    WhenPainted([this, arg] {
        // Runs after FormShow may have returned, which is why the path is captured by value.
        // FFileName changes together with the read, not before it.
        FFileName = arg;
        ReadLessonFile();
        if (fChoose2)
            fChoose2->ShowTopmost();
    });
}

// Beenden1Click only closes the window, so the summary and the way back to the caller are handled
// here. Unlike the selection command, this asks the engine for the summary without looking at the
// clock.
void TfTrainer::FormClose()
{
    FEngine.ShowSummary();
    ShowCaller();
}

void TfTrainer::Beenden1Click()
{
    close();
}

void TfTrainer::Lektionsdateiffnen1Click()
{
    // A cancelled dialog leaves the file name, the lesson set and a running quiz as they are.
    if (!OpenDialog1->Execute())
        return;
    FFileName = OpenDialog1->FileName;
    WhenPainted([this] { ReadLessonFile(); });
}

void TfTrainer::ReadLessonFile()
{
    // Emptied before anything can fail: if the read below throws, FormShow finds no stamp and does
    // not take the old content for that of the file.
    FReadStamp.reset();
    if (const std::optional<TFormat> format = ConvertedFormatOf(FFileName)) {
        // Converted whole before the lesson set changes; then quizzed as it is.
        const std::optional<TFileStamp> stamp = TFileStamp::Of(FFileName);
        // The result goes into a local first, so a conversion that throws leaves FLessons
        // untouched. The stamp was taken before this call; if the file is changed meanwhile, the
        // stored stamp is the older one and a later comparison leads to a new read.
        const TConverted converted = ConvertToLessonText(FFileName, *format);
        FLessons->SetText(converted.text);
        FReadPath = FFileName;
        // Set only after the set holds the new text, since a filled stamp says that FLessons
        // matches the file at FReadPath.
        FReadStamp = stamp;
        // The notes come up before the selection does, so they are read before lessons are chosen.
        if (!converted.notes.empty())
            ShowInformation(this, ConversionNotesText(FFileName, converted.notes));
        OfferLessons();
        return;
    }
    // Files that need no conversion are loaded straight into the set, and the loader hands back
    // the stamp itself. Path and stamp are again stored only once it has returned.
    const std::optional<TFileStamp> stamp = TReadAhead::Load(*FLessons, FFileName);
    FReadPath = FFileName;
    FReadStamp = stamp;
    OfferLessons();
}

// Last step of each way to a file, also of the one in FormShow that reads nothing. It calls the
// command's handler directly, which works while the menu item is still disabled and ends a quiz
// that is running.
void TfTrainer::OfferLessons()
{
    Lektionenauswhlen1Click();
    Lektionenauswhlen1->setEnabled(true);
    Benutzen1->setEnabled(true);
}

void TfTrainer::Lektionenauswhlen1Click()
{
    // An active clock means a quiz is under way. The clock stops before the summary, so no time is
    // counted while that is shown, and the summary comes before InitQuiz prepares a new round.
    // With the clock at rest the selection just opens.
    if (Timer1->isActive()) {
        Timer1->stop();
        FEngine.ShowSummary();
        InitQuiz(true);
    }
    if (fChoose2)
        fChoose2->show();
}

void TfTrainer::Abfrage1Click()
{
    if (!fSettings)
        return;
    // Has to come before show(), as it names the window that is disabled for as long as the dialog
    // is visible.
    fSettings->SetTrainer(this);
    fSettings->show();
}

void TfTrainer::Benutzen1Click()
{
    if (fLexikon)
        fLexikon->show();
}

// ConnectHandlers does not connect this to the action: a click already toggles a checkable action,
// and a second toggle would undo it.
void TfTrainer::Betrachten1Click()
{
    Betrachten1->toggle();
}

void TfTrainer::btnGoClick()
{
    FEngine.btnGoClick();
}

void TfTrainer::Timer1Timer()
{
    FEngine.Timer1Timer();
}

void TfTrainer::Info1Click()
{
    FEngine.Info1Click();
}

void TfTrainer::Vokabeln1Click()
{
    if (fVokabeln)
        fVokabeln->show();
}

void TfTrainer::StartQuiz(const std::vector<int> *positions)
{
    // Asked before anything is stopped, so a call that cannot start a quiz leaves a running one
    // alone.
    if (!FEngine.ready())
        return;
    if (Timer1->isActive()) {
        Timer1->stop();
        FEngine.ShowSummary();
    }
    // A null pointer means the quiz lesson as InitQuiz prepares it; otherwise the quiz covers the
    // given positions.
    if (positions)
        FEngine.InitQuizOf(*positions);
    else
        InitQuiz(true);
    // Goes through the same handler as a click on the Go button, so a quiz started from elsewhere
    // takes the same first step.
    btnGoClick();
}

// The job holds a pointer to the entries of FVocabulary, not a copy. It is valid only while that
// lesson stays as it is, so a job is made for one print command and dropped with it.
TPrintJob TfTrainer::PrintJob() const
{
    TPrintJob job;
    job.entries = &FVocabulary->GetItems();
    job.lessons = FChosenLessons;
    job.fileName = QString::fromStdString(FFileName.filename().string());
    job.date = QDate::currentDate();
    return job;
}

void TfTrainer::Einzeln1Click()
{
    QPrinter printer(QPrinter::HighResolution);
    ApplyPrintSetup(printer, FPrintSetup);
    const TPrintJob job = PrintJob();
    TPrintPreview preview(this, printer, "PreviewEinzeln1", QStringLiteral("Karten"));
    // Shared by the two callbacks below: OnLayOut fills it and OnPaintPage draws from it, so a
    // layout has to come before the first page is painted. A new layout replaces the old pages.
    std::unique_ptr<TPagedPrint> pages;
    preview.Dialog().OnLayOut = [&job, &pages](QPrinter &p) {
        pages = LayOutCards(p, job);
        return pages->PageCount();
    };
    preview.Dialog().OnPaintPage = [&pages](QPainter &painter, int page) { pages->PaintPage(painter, page); };
    // Works from the job and the printer handed in, not from the pages laid out for the preview.
    preview.Dialog().OnPrint = [&job](QPrinter &p) { PrintCards(p, job); };
    preview.Execute();
}

void TfTrainer::Liste1Click()
{
    QPrinter printer(QPrinter::HighResolution);
    ApplyPrintSetup(printer, FPrintSetup);
    const TPrintJob job = PrintJob();
    TPrintPreview preview(this, printer, "PreviewListe1", QStringLiteral("Liste"));
    QCheckBox *test =
        preview.AddCheckBox("chkTestbogen", QStringLiteral("&Testbogen"), QStringLiteral("Testbogen"));
    // Read once, so the preview and the print use the same direction whatever the settings dialog
    // holds later.
    const int direction = directionSetting();
    // Every layout draws the same sides at random (the preview's, each anew, and the
    // print's): what is printed is what was seen.
    const std::uint32_t seed = RandSeed;
    // A function and not a value: the check mark is read anew at each layout and at the print, so
    // switching between list and test sheet takes effect on the next one. The direction is
    // captured by value and stays fixed.
    const auto options = [test, direction] {
        return TListOptions{test->isChecked() ? TListKind::Test : TListKind::List, direction};
    };
    std::unique_ptr<TPagedPrint> pages;
    preview.Dialog().OnLayOut = [&job, &pages, options, seed](QPrinter &p) {
        // Set on each call, because a layout that draws at random moves the generator on and the
        // next would choose other sides.
        RandSeed = seed;
        pages = LayOutList(p, job, options());
        return pages->PageCount();
    };
    preview.Dialog().OnPaintPage = [&pages](QPainter &painter, int page) { pages->PaintPage(painter, page); };
    preview.Dialog().OnPrint = [&job, options, seed](QPrinter &p) {
        RandSeed = seed;
        PrintList(p, job, options());
    };
    preview.Execute();
}

void TfTrainer::DruckerEinrichtung1Click()
{
    QPrinter printer(QPrinter::HighResolution);
    ApplyPrintSetup(printer, FPrintSetup);
    // Cancelling keeps both the setup in memory and the one in the settings file.
    if (!ExecutePageSetup(this, printer))
        return;
    // Kept in the member as well as in the file: the print commands start from the member, while
    // the file is read again only in FormCreate.
    FPrintSetup = PrintSetupOf(printer);
    TIniFile ini(SettingsFileName());
    WritePrintSetup(ini, FPrintSetup);
}

void TfTrainer::panelBemerkungResize()
{
    edtBemerkung->resize(panelBemerkung->width(), edtBemerkung->height());
}

void TfTrainer::panelVokabelBedeutungenResize()
{
    const int w = panelVokabelBedeutungen->width();
    const int h = panelVokabelBedeutungen->height();
    // The gaps are design units; at the designed font they are the pixels 2, 4, 3 and 16.
    const TDesign design = TDesign::Of(panelVokabelBedeutungen);
    // The width of the word field is settled first because the meanings copy it in the next line.
    // The moves that follow set only x and keep y; the vertical places come at the end.
    edtVokabel->resize(w / 2 - design.X(2), edtVokabel->height());
    memoBedeutungen->resize(edtVokabel->width(), memoBedeutungen->height());
    edtVokabel->move(0, edtVokabel->y());
    labelVokabel->move(0, labelVokabel->y());
    memoBedeutungen->move(w / 2 + design.X(4), memoBedeutungen->y());
    // Takes its x from the memo, so the memo has to be moved before it.
    labelBedeutungen->move(memoBedeutungen->x(), labelBedeutungen->y());
    // Negative when the panel is lower than the two: they are cut off at the top then.
    const int t = (h - (labelBedeutungen->height() + memoBedeutungen->height() + design.Y(3))) / 2;
    // Both columns use the same t, so labels and fields line up. With a panel 221 high, a label of
    // 13 and a memo of 145, t is (221 - 161) / 2 = 30: the labels start at 30 and the fields at
    // 46, three pixels below the labels' end at 43.
    labelBedeutungen->move(labelBedeutungen->x(), t);
    memoBedeutungen->move(memoBedeutungen->x(), t + design.Y(16));
    labelVokabel->move(labelVokabel->x(), t);
    edtVokabel->move(edtVokabel->x(), t + design.Y(16));
}

// --- QuizWindow

const TVocabulary &TfTrainer::quizLesson() const
{
    // Valid from FormCreate until FormDestroy, which bound the life of FVocabulary.
    return *FVocabulary;
}

void TfTrainer::setGoCaption(const std::string &caption)
{
    // The engine speaks Windows-1252, so texts for plain Qt controls and captions are converted on
    // the way.
    SetButtonCaption(btnGo, W1252ToQString(caption));
}

void TfTrainer::setGoEnabled(bool enabled)
{
    btnGo->setEnabled(enabled);
}

bool TfTrainer::statusEmpty() const
{
    return memoStatus->document()->isEmpty();
}

void TfTrainer::setStatusText(const std::string &text)
{
    memoStatus->SetText(text);
    tellStatus();
}

// A judging calls this several times in a row; tellStatus gathers the calls into one notice.
void TfTrainer::appendStatusLine(const std::string &line)
{
    memoStatus->AddLine(line);
    tellStatus();
}

void TfTrainer::tellStatus()
{
    // The status text is never focused: the Go button, which has the focus after a judging,
    // tells it in its words, and the notice tells it once the step has written it whole (a
    // judging writes it line by line).
    btnGo->setAccessibleDescription(memoStatus->Shown().simplified());
    // A notice already waiting will read the description when it runs, so it picks up this text
    // too. Three lines added in one step update the description three times and are told once,
    // complete.
    if (FStatusToTell)
        return;
    FStatusToTell = true;
    // Queued, so it runs when control is back in the event loop and the step is over. With the
    // window as context, Qt drops the call if the window is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Reset before the notice goes out, so a status text written from then on queues a
            // notice of its own.
            FStatusToTell = false;
            if (!btnGo->accessibleDescription().isEmpty())
                Notify(this, btnGo->accessibleDescription());
        },
        Qt::QueuedConnection);
}

// Gives the question to one field and empties the description of the other; a null field empties
// both, as clearMeanings does.
void TfTrainer::tellQuestion(QWidget *answerField, const QString &question)
{
    // The question sits in the read-only field; the answer field, which takes the focus,
    // tells it, so that it is spoken with the field.
    edtVokabel->setAccessibleDescription(answerField == edtVokabel ? question : QString());
    memoBedeutungen->setAccessibleDescription(answerField == memoBedeutungen ? question : QString());
}

void TfTrainer::setWordText(const std::string &text)
{
    edtVokabel->SetText(text);
}

std::string TfTrainer::wordText() const
{
    return edtVokabel->Text();
}

void TfTrainer::setWordReadOnly(bool readOnly)
{
    edtVokabel->setReadOnly(readOnly);
}

void TfTrainer::focusWord()
{
    // When the word is asked for, the meanings are the question, so their lines have to be set
    // before this call. The lines "Haus" and "Gebäude" give "Gefragt: Haus, Gebäude".
    QStringList meanings;
    for (const std::string &line : memoBedeutungen->Lines())
        meanings << W1252ToQString(line);
    tellQuestion(edtVokabel, QStringLiteral("Gefragt: ") + meanings.join(QStringLiteral(", ")));
    // Taking the focus, the field tells the question; keeping it, the notice does.
    if (edtVokabel->hasFocus())
        Notify(this, edtVokabel->accessibleDescription());
    // Has to follow the test above: done first, it would make the field focused in either case and
    // the question could be told twice.
    edtVokabel->setFocus();
}

void TfTrainer::setMeaningLines(const std::vector<std::string> &lines)
{
    memoBedeutungen->SetLines(lines);
}

void TfTrainer::clearMeanings()
{
    memoBedeutungen->SetText({});
    // A new question or a new quiz: the old question goes.
    tellQuestion(nullptr, {});
}

std::vector<std::string> TfTrainer::meaningLines() const
{
    return memoBedeutungen->Lines();
}

void TfTrainer::deleteMeaningLinesFrom(int index)
{
    memoBedeutungen->DeleteLinesFrom(index);
}

void TfTrainer::setMeaningsReadOnly(bool readOnly)
{
    memoBedeutungen->setReadOnly(readOnly);
}

void TfTrainer::focusMeanings()
{
    // The mirror of focusWord: here the word is the question, so it has to be in its field before
    // this call.
    tellQuestion(memoBedeutungen, QStringLiteral("Gefragt: ") + edtVokabel->text());
    if (memoBedeutungen->hasFocus())
        Notify(this, memoBedeutungen->accessibleDescription());
    memoBedeutungen->setFocus();
}

void TfTrainer::setRemarkText(const std::string &text)
{
    edtBemerkung->SetText(text);
}

void TfTrainer::setLight(LightColour colour)
{
    ampel->SetBrushColor(QColor(colour.red, colour.green, colour.blue));
    // Puts the colour into a word, so the light can also be read without seeing it. A colour other
    // than the three named ones counts as off.
    const char *word = colour == kLightYellow  ? "gelb"
                       : colour == kLightGreen ? "grün"
                       : colour == kLightRed   ? "rot"
                                               : "aus";
    ampel->setAccessibleName(QStringLiteral("Ampel: ") + QString::fromUtf8(word));
}

// These four go on and off together. The selection and the lexicon are left out because they need
// only a file, which OfferLessons takes care of.
void TfTrainer::setQuizMenuEnabled(bool enabled)
{
    Betrachten1->setEnabled(enabled);
    Vokabeln1->setEnabled(enabled);
    Info1->setEnabled(enabled);
    Drucken1->setEnabled(enabled);
}

bool TfTrainer::viewMode() const
{
    // The check mark is the only store of this mode; disabling the menu item does not clear it.
    return Betrachten1->isChecked();
}

void TfTrainer::setTitle(const std::string &title)
{
    SetCaption(W1252ToQString(title));
}

void TfTrainer::setPanelText(int panel, const std::string &text)
{
    // Panels count from 0, in the order named in CreateControls: time, result, remaining.
    StatusBar1->SetPanelText(panel, text);
}

void TfTrainer::startClock()
{
    // The first tick comes a full second later; starting a clock that is already running begins
    // its second anew.
    Timer1->start();
}

void TfTrainer::stopClock()
{
    Timer1->stop();
}

bool TfTrainer::clockRunning() const
{
    return Timer1->isActive();
}

void TfTrainer::showInformation(const std::string &text)
{
    // ShowInformation gets UTF-8 here, so the text goes from Windows-1252 through QString, whose
    // toStdString() yields UTF-8.
    ShowInformation(this, W1252ToQString(text).toStdString());
}

// The quiz settings as the settings dialog holds them now; its defaults while it does not
// exist yet.
int TfTrainer::directionSetting() const
{
    // The fallback 2 is the random direction, equal to kDefaultRichtung in the settings dialog.
    // This and the three fallbacks below have to follow the defaults there, or the quiz would
    // behave differently before the dialog exists.
    return fSettings ? fSettings->Richtung() : 2;
}

int TfTrainer::orderSetting() const
{
    return fSettings ? fSettings->Reihenfolge() : 0;
}

bool TfTrainer::repeatWrongSetting() const
{
    return fSettings ? fSettings->Fehler() : true;
}

bool TfTrainer::remarkAtOnceSetting() const
{
    return fSettings ? fSettings->Bemerkung() : true;
}
