// The program under a real window manager, from the start of its process (MERKWERK_T0, in
// nanoseconds since the epoch, taken by bench/real_load.sh just before it starts us) to:
//   main     the main window painted,
//   trainer  (MERKWERK_BENCH_MODE=trainer) the trainer painted, and busy whether the busy
//            cursor was up then,
//   loaded   trainer: the lesson selection painted with the lessons of the file given as the
//            argument (none for an empty file); editor: the editor's entry list painted with
//            the first lesson of it,
//   quit     the moment the program is told to end (the run ends there), a quarter second
//            after the last of these, when the windows have painted all they had to: the end
//            is then the program's ending alone, as when a user ends it;
// and the peak memory. The windows are driven as a user would: the main window's button,
// then (editor) the lesson manager's first lesson and its edit button. Everything the
// program writes goes to a temporary folder.

#include "editor/uChoose.h"
#include "editor/uEditor.h"
#include "platform/AppPaths.h"
#include "shell/Program.h"
#include "shell/uMainForm.h"
#include "trainer/uChoose2.h"
#include "trainer/uTrainer.h"
#include "widgets/Application.h"
#include "widgets/ListBox.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

long long NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

const long long t0 = [] {
    const char *s = std::getenv("MERKWERK_T0");
    return s ? std::atoll(s) : NowNs();
}();

double Since0(long long ns)
{
    return static_cast<double>(ns - t0) / 1e9;
}

class Watch : public QObject {
public:
    explicit Watch(std::string mode) : FMode(std::move(mode)) {}

    long long main = 0, trainer = 0, loaded = 0, quit = 0;
    bool busy = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType())
            Painted(static_cast<QWidget *>(watched)->window());
        return false;
    }

private:
    void Painted(QWidget *window)
    {
        if (window == fMainForm && !main) {
            main = NowNs();
            QTimer::singleShot(0, [this] {
                if (FMode == "trainer")
                    fMainForm->btnTrain->click();
                else if (FMode == "editor")
                    fMainForm->btnEdit->click();
                else
                    QuitSoon();
            });
        } else if (window == fTrainer && !trainer) {
            trainer = NowNs();
            busy = QGuiApplication::overrideCursor() != nullptr;
        } else if (window == fChoose2 && FMode == "trainer" && !loaded) {
            // Shown only once the file was read, and filled before it shows.
            loaded = NowNs();
            QuitSoon();
        } else if (window == fChoose && FMode == "editor" && !FChosen && fChoose->listLessons->Count() > 0) {
            FChosen = true;
            QTimer::singleShot(0, [] {
                fChoose->listLessons->SetItemIndex(0);
                fChoose->btnEdit->click();
            });
        } else if (window == fEditor && FChosen && !loaded && fEditor->IsLessonSelected()) {
            loaded = NowNs();
            QuitSoon();
        }
    }

    void QuitSoon()
    {
        QTimer::singleShot(250, [this] { Quit(); });
    }

    void Quit()
    {
        quit = NowNs();
        QCoreApplication::exit(0);
    }

    std::string FMode;
    bool FChosen = false;
};

} // namespace

int main(int argc, char **argv)
{
    const char *modeEnv = std::getenv("MERKWERK_BENCH_MODE");
    const std::string mode = modeEnv ? modeEnv : "trainer";
    const fs::path dir = fs::temp_directory_path() / ("merkwerk-real-load-" + std::to_string(::getpid()));
    fs::create_directories(dir / "prog");
    std::ofstream(dir / "prog" / "vokabel.ini") << "[merkwerk]\r\ndateityp=0\r\n";
    SetExeDirForTests(dir / "prog");

    // As the program starts.
    ReadCommandLineFileAhead(argc, argv);
    TApplication app(argc, argv);
    Watch watch(mode);
    app.installEventFilter(&watch);
    CreateForms();
    fMainForm->show();
    const int result = TApplication::exec();
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    app.removeEventFilter(&watch);
    // The windows go before the application object, as at the program's end.
    DestroyFormsAtProgramEnd();
    std::printf("main=%.4f trainer=%.4f busy=%d loaded=%.4f quit_ns=%lld peak_kb=%ld\n", Since0(watch.main),
                watch.trainer ? Since0(watch.trainer) : 0.0, watch.busy ? 1 : 0,
                watch.loaded ? Since0(watch.loaded) : 0.0, watch.quit, usage.ru_maxrss);
    std::fflush(stdout);
    std::error_code ec;
    fs::remove_all(dir, ec);
    return result;
}
