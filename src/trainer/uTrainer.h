#pragma once

// The trainer window: the open lesson file, the quiz lesson and the quiz around it. The
// quiz itself is QuizEngine; this window gives it its controls and opens the lesson
// selection, the quiz settings and the lexicon.

#include "files/FileStamp.h"
#include "print/PrintJob.h"
#include "print/PrintSetup.h"
#include "trainer/QuizEngine.h"
#include "trainer/QuizWindow.h"
#include "widgets/Forms.h"

#include <filesystem>
#include <memory>
#include <optional>

class QAction;
class QMenu;
class QPushButton;
class QTimer;
class TEdit;
class TFileDialog;
class TLearningProgress;
class TLabel;
class TLessons;
class TMemo;
class TPanel;
class TShape;
class TStatusBar;
class TVocabulary;

class TfTrainer : public TCallerForm, public QuizWindow {
    Q_OBJECT
public:
    TfTrainer();
    ~TfTrainer() override;

    QMenu *Datei1 = nullptr;
    QAction *Lektionsdateiffnen1 = nullptr;
    QAction *Lektionenauswhlen1 = nullptr;
    QAction *N1 = nullptr;
    QMenu *Drucken1 = nullptr;
    QAction *Einzeln1 = nullptr;
    QAction *Liste1 = nullptr;
    QAction *DruckerEinrichtung1 = nullptr;
    QAction *N2 = nullptr;
    QAction *Beenden1 = nullptr;
    QMenu *Einstellungen1 = nullptr;
    QAction *Abfrage1 = nullptr;
    QAction *Info1 = nullptr;
    QMenu *Start1 = nullptr;
    QAction *Betrachten1 = nullptr;
    QAction *N3 = nullptr;
    QAction *Vokabeln1 = nullptr;
    QMenu *Erfolg1 = nullptr;
    QAction *Benutzen1 = nullptr;
    std::unique_ptr<TFileDialog> OpenDialog1;
    QTimer *Timer1 = nullptr;
    TStatusBar *StatusBar1 = nullptr;
    TMemo *memoStatus = nullptr;
    TPanel *Panel1 = nullptr;
    QPushButton *btnGo = nullptr;
    TShape *ampel = nullptr;
    TPanel *panelBemerkung = nullptr;
    TEdit *edtBemerkung = nullptr;
    TLabel *Label2 = nullptr;
    TPanel *panelVokabelBedeutungen = nullptr;
    TEdit *edtVokabel = nullptr;
    TLabel *labelVokabel = nullptr;
    TMemo *memoBedeutungen = nullptr;
    TLabel *labelBedeutungen = nullptr;

    // The open lesson file, read by the lesson selection and the lexicon.
    std::unique_ptr<TLessons> FLessons;
    // The quiz lesson; the lesson selection replaces it and then calls InitQuiz.
    std::unique_ptr<TVocabulary> FVocabulary;
    std::filesystem::path FFileName;
    // The chosen lessons as runs of the quiz lesson, in the chosen order: what is printed.
    // The lesson selection sets them with the quiz lesson.
    std::vector<TPrintLesson> FChosenLessons;
    // The page setup chosen last ("Drucker-&Einrichtung..."), read at start.
    TPrintSetup FPrintSetup;

    bool FReady() const { return FEngine.ready(); }
    const QuizEngine &Engine() const { return FEngine; }

    void InitQuiz(bool ready) { FEngine.InitQuiz(ready); }
    // Where the quiz records every judged answer (not owned).
    void SetProgress(TLearningProgress *progress) { FEngine.SetProgress(progress); }
    TProgressFigures CountProgress(std::vector<int> *due) { return FEngine.CountProgress(due); }
    // What "Start" does, over these positions of the quiz lesson (all without them): a running
    // quiz ends with its summary, and the first question is posed.
    void StartQuiz(const std::vector<int> *positions);

    void FormCreate();
    void FormDestroy();
    void Beenden1Click();
    void Lektionsdateiffnen1Click();
    void Lektionenauswhlen1Click();
    void Abfrage1Click();
    void Benutzen1Click();
    // Toggles the view mode's check mark. The menu item toggles its own mark when chosen,
    // so this is for callers other than the menu.
    void Betrachten1Click();
    void btnGoClick();
    void Timer1Timer();
    void Info1Click();
    void Vokabeln1Click();
    void Einzeln1Click();
    void Liste1Click();
    void DruckerEinrichtung1Click();
    void panelBemerkungResize();
    void panelVokabelBedeutungenResize();

    // QuizWindow
    const TVocabulary &quizLesson() const override;
    void setGoCaption(const std::string &caption) override;
    void setGoEnabled(bool enabled) override;
    bool statusEmpty() const override;
    void setStatusText(const std::string &text) override;
    void appendStatusLine(const std::string &line) override;
    void setWordText(const std::string &text) override;
    std::string wordText() const override;
    void setWordReadOnly(bool readOnly) override;
    void focusWord() override;
    void setMeaningLines(const std::vector<std::string> &lines) override;
    void clearMeanings() override;
    std::vector<std::string> meaningLines() const override;
    void deleteMeaningLinesFrom(int index) override;
    void setMeaningsReadOnly(bool readOnly) override;
    void focusMeanings() override;
    void setRemarkText(const std::string &text) override;
    void setLight(LightColour colour) override;
    void setQuizMenuEnabled(bool enabled) override;
    bool viewMode() const override;
    void setTitle(const std::string &title) override;
    void setPanelText(int panel, const std::string &text) override;
    void startClock() override;
    void stopClock() override;
    bool clockRunning() const override;
    void showInformation(const std::string &text) override;
    int directionSetting() const override;
    int orderSetting() const override;
    bool repeatWrongSetting() const override;
    bool remarkAtOnceSetting() const override;

protected:
    void FormShow() override;
    void FormClose() override;

private:
    // The constructor's three steps: the menu, the controls from the bottom up, the handlers.
    void CreateMenu();
    void CreateControls();
    void ConnectHandlers();
    // Reads the lesson file at FFileName and opens the lesson selection.
    void ReadLessonFile();
    // Opens the lesson selection over the lessons read.
    void OfferLessons();
    // What the print shows: the chosen lessons, the file's name and today.
    TPrintJob PrintJob() const;
    // What assistive technology is told with the focus: the status text by the Go button, the
    // question by the answer field (nullptr: by neither).
    void tellStatus();
    void tellQuestion(QWidget *answerField, const QString &question);

    // The file the lesson set was last read from, whole, and its stamp before that read:
    // a showing for the same file, unchanged, keeps the set instead of reading it again.
    std::filesystem::path FReadPath;
    std::optional<TFileStamp> FReadStamp;

    QuizEngine FEngine;
    // The status text is to be told once the current step is done.
    bool FStatusToTell = false;
};

extern TfTrainer *fTrainer;
