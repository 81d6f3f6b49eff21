/*
 * Drives the program's widgets with random steps and can repeat them exactly. For each step Record
 * asks Candidates what the visible windows offer, picks one, lets Perform carry it out and then
 * runs the checks. One generator, FRandom, picks the steps, rows and texts and also answers the
 * dialogs, so the order of draws is part of what a seed means. Replay needs no generator: it
 * performs stored steps and feeds their stored answers to the dialogs. Shrink calls Replay again
 * and again on shorter lists.
 */
#include "Monkey.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>

#include <algorithm>
#include <map>

namespace {

// The names are what a Key step stores as its target. Perform looks them up with at(), which
// throws for a name that is not in this map.
const std::map<QString, Qt::Key> &keys()
{
    static const std::map<QString, Qt::Key> k{
        {"Enter", Qt::Key_Return},    {"Esc", Qt::Key_Escape}, {"Tab", Qt::Key_Tab},
        {"Backtab", Qt::Key_Backtab}, {"Up", Qt::Key_Up},      {"Down", Qt::Key_Down},
    };
    return k;
}

// These words are the first field of a step's line, and FromString compares against them. A new
// kind needs its own word here, or it would be written as "?" and not be recognised when read.
const char *kindName(MonkeyStep::Kind kind)
{
    switch (kind) {
    case MonkeyStep::Kind::Trigger:
        return "trigger";
    case MonkeyStep::Kind::Click:
        return "click";
    case MonkeyStep::Kind::Type:
        return "type";
    case MonkeyStep::Kind::Paste:
        return "paste";
    case MonkeyStep::Kind::Key:
        return "key";
    case MonkeyStep::Kind::Select:
        return "select";
    case MonkeyStep::Kind::DoubleClick:
        return "dblclick";
    case MonkeyStep::Kind::Close:
        return "close";
    case MonkeyStep::Kind::Tick:
        return "tick";
    case MonkeyStep::Kind::Restart:
        return "restart";
    }
    return "?";
}

// A list's name: the view's own, or that of the control it is the inside of.
QString viewName(const QAbstractItemView *view)
{
    // Qt gives its inner widgets names starting with "qt_". Such a name does not tell two controls
    // apart, so the parent's name is used instead.
    if (!view->objectName().isEmpty() && !view->objectName().startsWith(QLatin1String("qt_")))
        return view->objectName();
    return view->parentWidget() ? view->parentWidget()->objectName() : QString();
}

QWidget *findWindow(const QString &name)
{
    for (QWidget *w : VisibleWindows())
        if (w->objectName() == name)
            return w;
    return nullptr;
}

// Compares through viewName because Candidates stores that name as the target; a search by
// objectName would miss views known by their parent's name.
QAbstractItemView *findView(QWidget *window, const QString &name)
{
    for (auto *view : window->findChildren<QAbstractItemView *>())
        if (viewName(view) == name)
            return view;
    return nullptr;
}

// A control the user can reach: shown and enabled within its window.
bool reachable(const QWidget *w, const QWidget *window)
{
    // isVisibleTo and isEnabledTo leave out the state of the window itself, hence the separate
    // test of window->isEnabled().
    return w->isVisibleTo(window) && w->isEnabledTo(window) && window->isEnabled();
}

bool actionReachable(const QAction *action)
{
    // An action without a name could not be found again from a recorded step, and one that holds a
    // submenu only opens it.
    if (action->objectName().isEmpty() || action->isSeparator() || action->menu() || !action->isEnabled())
        return false;
    // An action stays enabled when the menu it sits in is disabled, so the menus are asked too.
    // One disabled menu is enough to rule it out.
    for (QObject *o : action->associatedObjects())
        if (auto *menu = qobject_cast<QMenu *>(o); menu && !menu->isEnabled())
            return false;
    return true;
}

// Looks through hidden top-level windows as well, and returns the first running timer of that
// name.
QTimer *activeClock()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        for (auto *timer : w->findChildren<QTimer *>(QStringLiteral("Timer1")))
            if (timer->isActive())
                return timer;
    return nullptr;
}

// Typing as the keyboard does it: one key event per character, surrogate pairs whole.
void typeText(QWidget *widget, const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        QString ch(text[i]);
        if (text[i].isHighSurrogate() && i + 1 < text.size())
            ch += text[++i];
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, ch, Qt::NoModifier);
    }
}

// Backslash, tab, line ends and every other control character (NUL included) and line or
// paragraph separator are written as escapes, so that a step stays one line of text.
QString escape(const QString &s)
{
    QString out;
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (c == QLatin1Char('\t'))
            out += QLatin1String("\\t");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else if (c == QLatin1Char('\r'))
            out += QLatin1String("\\r");
        else if (u < 0x20 || u == 0x7F || u == 0x2028 || u == 0x2029)
            out += QStringLiteral("\\u%1").arg(static_cast<int>(u), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

QString unescape(const QString &s)
{
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (s[i] == QLatin1Char('\\') && i + 1 < s.size()) {
            const QChar c = s[++i];
            if (c == QLatin1Char('u') && i + 4 < s.size()) {
                out += QChar(static_cast<char16_t>(s.mid(i + 1, 4).toUInt(nullptr, 16)));
                // Leaves i on the last digit; the loop's own increment moves past it.
                i += 4;
                continue;
            }
            out += c == QLatin1Char('t')   ? QChar('\t')
                   : c == QLatin1Char('n') ? QChar('\n')
                   : c == QLatin1Char('r') ? QChar('\r')
                                           : c;
        } else {
            out += s[i];
        }
    }
    return out;
}

} // namespace

std::vector<QWidget *> VisibleWindows()
{
    std::vector<QWidget *> windows;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && !w->objectName().isEmpty() && !w->inherits("QMenu"))
            windows.push_back(w);
    // Qt promises no order for topLevelWidgets(). Without the sort the same seed could pick
    // different steps from one run to the next.
    std::sort(windows.begin(), windows.end(),
              [](QWidget *a, QWidget *b) { return a->objectName() < b->objectName(); });
    return windows;
}

// One step a line: kind, window, target, number, answers, text; fields split by tabs, the
// text escaped.
QString MonkeyStep::ToString() const
{
    QStringList answerList;
    for (int a : answers)
        answerList << QString::number(a);
    // Only the text is escaped. Window and target go out as they are, so object names must not
    // contain tabs or line breaks.
    return QStringList{QString::fromLatin1(kindName(kind)), window,      target, QString::number(number),
                       answerList.join(QLatin1Char(',')),   escape(text)}
        .join(QLatin1Char('\t'));
}

bool MonkeyStep::FromString(const QString &line, MonkeyStep &step)
{
    const QStringList f = line.split(QLatin1Char('\t'));
    // Empty fields still count, since split keeps them: a step with no answers and no text has six
    // fields too.
    if (f.size() != 6)
        return false;
    // The loop ends at Restart, so Restart has to stay the last enumerator for every kind to be
    // found.
    for (int k = 0; k <= static_cast<int>(Kind::Restart); ++k)
        if (f[0] == QLatin1String(kindName(static_cast<Kind>(k))))
            step.kind = static_cast<Kind>(k);
    step.window = f[1];
    step.target = f[2];
    step.number = f[3].toInt();
    step.answers.clear();
    // Skipping empty parts makes an empty field mean no answers; otherwise it would be read as a
    // single answer 0.
    for (const QString &a : f[4].split(QLatin1Char(','), Qt::SkipEmptyParts))
        step.answers.push_back(a.toInt());
    step.text = unescape(f[5]);
    return true;
}

// Installs itself for as long as it lives and puts the earlier backend back when destroyed, so
// nested instances must go in reverse order.
MonkeyDialogs::MonkeyDialogs() : FPrevious(SetDialogBackend(this)) {}

MonkeyDialogs::~MonkeyDialogs()
{
    SetDialogBackend(FPrevious);
}

int MonkeyDialogs::Answer(int count, int cancel)
{
    // The cancel value stands when there is neither a generator nor a recorded answer left, as
    // when a replay meets more dialogs than the recording did.
    int answer = cancel;
    if (random) {
        // A cancel value of -1 is an outcome of its own, outside the buttons: two buttons give -1,
        // 0 or 1. With a real button as cancel value, say 1, the draw is 0 or 1.
        answer = std::uniform_int_distribution<int>(cancel == -1 ? -1 : 0, count - 1)(*random);
        if (answers)
            answers->push_back(answer);
    } else if (answers && next < answers->size()) {
        answer = (*answers)[next++];
    }
    // In a shortened replay an answer may reach a different dialog than the one it was drawn for.
    // A recorded 2 at a box with two buttons becomes 1. The inner max keeps the upper bound from
    // falling below the lower one when count is 0.
    return std::clamp(answer, cancel == -1 ? -1 : 0, std::max(count - 1, 0));
}

int MonkeyDialogs::MessageBox(QWidget *, const TMessageBoxSetup &box)
{
    if (box.icon == TMsgIcon::Stop)
        errorBoxes.push_back(box.text);
    return Answer(static_cast<int>(box.buttons.size()), box.escapeButton);
}

std::optional<std::filesystem::path> MonkeyDialogs::FileDialog(QWidget *, const TFileDialogSetup &)
{
    const int answer = Answer(static_cast<int>(files.size()), -1);
    // With no files a recorded answer can still be clamped to 0, so the empty list is tested as
    // well as the sign.
    if (answer < 0 || files.empty())
        return std::nullopt;
    return files[static_cast<std::size_t>(answer)];
}

// Returns the steps of one kind, chosen by weight; Record then picks one step among them.
std::vector<MonkeyStep> Monkey::Candidates()
{
    using K = MonkeyStep::Kind;
    std::map<K, std::vector<MonkeyStep>> byKind;
    const auto add = [&](K kind, QWidget *window, const QString &target, int number = 0) {
        MonkeyStep s;
        s.kind = kind;
        s.window = window->objectName();
        s.target = target;
        s.number = number;
        byKind[kind].push_back(s);
    };

    const auto windows = VisibleWindows();
    for (QWidget *window : windows) {
        // Closing is offered before the enabled test, so a disabled window can be closed as well.
        // Perform keeps the same order.
        add(K::Close, window, {});
        if (!window->isEnabled())
            continue;
        for (QAction *action : window->findChildren<QAction *>())
            if (actionReachable(action))
                add(K::Trigger, window, action->objectName());
        for (auto *button : window->findChildren<QAbstractButton *>())
            if (!button->objectName().isEmpty() && reachable(button, window))
                add(K::Click, window, button->objectName());
        for (QWidget *input : window->findChildren<QWidget *>()) {
            if (!qobject_cast<QLineEdit *>(input) && !qobject_cast<QPlainTextEdit *>(input))
                continue;
            if (input->objectName().isEmpty() || !reachable(input, window))
                continue;
            add(K::Type, window, input->objectName());
            add(K::Paste, window, input->objectName());
        }
        for (auto *view : window->findChildren<QAbstractItemView *>()) {
            if (viewName(view).isEmpty() || !reachable(view, window) || !view->model())
                continue;
            const int rows = view->model()->rowCount();
            // An empty list has no row to pick, and the range 0 to -1 would be invalid for the
            // distribution.
            if (rows == 0)
                continue;
            // Drawn for each usable view, whether or not its step is chosen later. Adding or
            // removing a list therefore changes what a seed does from there on.
            const int row = std::uniform_int_distribution<int>(0, rows - 1)(FRandom);
            add(K::Select, window, viewName(view), row);
            add(K::DoubleClick, window, viewName(view), row);
        }
        for (const auto &[name, key] : keys())
            add(K::Key, window, name);
    }
    if (activeClock())
        byKind[K::Tick].push_back(MonkeyStep{});
    if (windows.empty()) {
        MonkeyStep s;
        s.kind = K::Restart;
        byKind[K::Restart].push_back(s);
    }

    // Each kind of step about as likely as the others, whatever the number of controls.
    std::vector<std::vector<MonkeyStep>> kinds;
    // A kind enters the draw as many times as its weight. If only Click, Close and Key are on
    // offer, they get 3, 1 and 2 entries, and a click comes half the time.
    for (auto &[kind, steps] : byKind) {
        const int weight = kind == K::Click || kind == K::Trigger || kind == K::Type ? 3
                           : kind == K::Select || kind == K::Key                     ? 2
                                                                                     : 1;
        for (int i = 0; i < weight; ++i)
            kinds.push_back(steps);
    }
    // There is at least one entry: a visible window offers Close, and without windows Restart was
    // added. So size() - 1 cannot wrap around.
    const auto &chosen = kinds[std::uniform_int_distribution<std::size_t>(0, kinds.size() - 1)(FRandom)];
    return chosen;
}

// Repeats the tests Candidates made, because in a replay earlier steps may be missing and the
// target hidden, disabled or gone. In those cases it returns false without acting on the target.
bool Monkey::Perform(MonkeyStep &step)
{
    using K = MonkeyStep::Kind;
    if (step.kind == K::Restart) {
        stop();
        start();
        return true;
    }
    if (step.kind == K::Tick) {
        QTimer *clock = activeClock();
        if (!clock)
            return false;
        // An event carrying the timer's own id makes it fire at once, so no step waits for real
        // time to pass.
        QTimerEvent tick(clock->timerId());
        QCoreApplication::sendEvent(clock, &tick);
        return true;
    }
    QWidget *window = findWindow(step.window);
    if (!window)
        return false;
    if (step.kind == K::Close) {
        window->close();
        return true;
    }
    if (!window->isEnabled())
        return false;
    window->activateWindow();

    switch (step.kind) {
    case K::Trigger: {
        auto *action = window->findChild<QAction *>(step.target);
        if (!action || !actionReachable(action))
            return false;
        action->trigger();
        return true;
    }
    case K::Click: {
        auto *button = window->findChild<QAbstractButton *>(step.target);
        if (!button || !reachable(button, window))
            return false;
        button->click();
        return true;
    }
    case K::Type:
    case K::Paste: {
        auto *input = window->findChild<QWidget *>(step.target);
        if (!input || !reachable(input, window))
            return false;
        input->setFocus(Qt::OtherFocusReason);
        if (step.kind == K::Type) {
            typeText(input, step.text);
        } else {
            // Goes through the clipboard and Ctrl+V so that the input's own handling of a paste is
            // exercised.
            QApplication::clipboard()->setText(step.text);
            QTest::keyClick(input, Qt::Key_V, Qt::ControlModifier);
        }
        return true;
    }
    case K::Key: {
        // The key goes to the focused widget only if that belongs to the step's window; otherwise
        // the window itself receives it.
        QWidget *focus = QApplication::focusWidget();
        if (!focus || focus->window() != window)
            focus = window;
        QTest::keyClick(focus, keys().at(step.target));
        return true;
    }
    case K::Select:
    case K::DoubleClick: {
        QAbstractItemView *view = findView(window, step.target);
        if (!view || !reachable(view, window) || !view->model() || view->model()->rowCount() == 0)
            return false;
        // The list may be shorter than when the row was recorded: row 7 in a list of 3 becomes row
        // 1. The rowCount test above rules out a division by zero.
        const QModelIndex index = view->model()->index(step.number % view->model()->rowCount(), 0);
        // Scrolling comes first, since a row outside the visible part would have a rectangle the
        // click cannot hit.
        view->scrollTo(index);
        const QPoint at = view->visualRect(index).center();
        if (step.kind == K::Select)
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        else
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        return true;
    }
    default:
        return false;
    }
}

// Checks run in the order they were added, and the first failure ends the round, so later ones do
// not run for that step.
std::string Monkey::CheckAll()
{
    for (const Check &check : checks)
        if (std::string failure = check(); !failure.empty())
            return failure;
    return {};
}

Monkey::Run Monkey::Record(std::uint32_t seed, int count)
{
    Run run;
    FRandom.seed(seed);
    start();
    // Stops after the first failing step, which makes that step the last in run.steps.
    for (int i = 0; i < count && run.failure.empty(); ++i) {
        const auto candidates = Candidates();
        MonkeyStep step =
            candidates[std::uniform_int_distribution<std::size_t>(0, candidates.size() - 1)(FRandom)];
        if (step.kind == MonkeyStep::Kind::Type)
            step.text = texts[std::uniform_int_distribution<qsizetype>(0, texts.size() - 1)(FRandom)];
        if (step.kind == MonkeyStep::Kind::Paste)
            step.text = pastes[std::uniform_int_distribution<qsizetype>(0, pastes.size() - 1)(FRandom)];
        dialogs.random = &FRandom;
        // The dialogs append what they draw straight to this step. The pointer is cleared below
        // before the step goes out of scope, and the step is stored only after Perform so that its
        // copy holds the answers.
        dialogs.answers = &step.answers;
        dialogs.errorBoxes.clear();
        if (Perform(step))
            ++run.acted[QString::fromLatin1(kindName(step.kind))];
        // Work the step has queued runs now, while the dialogs are still attached to it and before
        // the checks look at the result.
        QCoreApplication::sendPostedEvents();
        dialogs.random = nullptr;
        dialogs.answers = nullptr;
        // A step that found no target is kept too; only the counts in acted leave it out.
        run.steps.push_back(step);
        run.failure = CheckAll();
    }
    stop();
    return run;
}

// dialogs.random stays null here, so Answer reads the stored answers. Perform's result is ignored:
// a step whose target is gone is simply passed over, which is what lets Shrink cut out earlier
// steps.
std::string Monkey::Replay(const std::vector<MonkeyStep> &steps)
{
    std::string failure;
    start();
    for (const MonkeyStep &recorded : steps) {
        MonkeyStep step = recorded;
        dialogs.answers = &step.answers;
        dialogs.next = 0;
        dialogs.errorBoxes.clear();
        Perform(step);
        QCoreApplication::sendPostedEvents();
        dialogs.answers = nullptr;
        failure = CheckAll();
        if (!failure.empty())
            break;
    }
    stop();
    return failure;
}

std::vector<MonkeyStep> Monkey::Shrink(std::vector<MonkeyStep> steps)
{
    int budget = 300; // replays
    // Halves the chunk each round: 8 steps are tried in pieces of 4, 2 and 1. Integer division
    // brings 1 down to 0, which ends the loop; a list of one step is returned untouched.
    for (std::size_t chunk = steps.size() / 2; chunk >= 1 && budget > 0; chunk /= 2) {
        // After a successful cut "at" stays put, because the steps behind the gap have moved up to
        // it. Only a chunk that is needed is stepped over.
        for (std::size_t at = 0; at < steps.size() && budget > 0;) {
            std::vector<MonkeyStep> shorter(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(at));
            // The last chunk may be shorter than the others.
            const std::size_t end = std::min(steps.size(), at + chunk);
            shorter.insert(shorter.end(), steps.begin() + static_cast<std::ptrdiff_t>(end), steps.end());
            // Each attempt costs a full replay, so the budget caps the time and may end the search
            // before the list is as short as it could be.
            --budget;
            if (!shorter.empty() && !Replay(shorter).empty())
                steps = std::move(shorter);
            else
                at += chunk;
        }
    }
    return steps;
}
