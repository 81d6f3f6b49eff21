/*
 * Measures the widgets of a shown window against the room their style leaves them and collects one
 * line of text per problem. LayoutProblems starts a recursive walk at the form's client area, then
 * adds the status bar's labels and the menu bar's titles. The walk checks a widget's text, its
 * place in the container and its overlap with the siblings after it, then descends into it unless
 * it is a composite control. The helpers append to one vector passed down by reference, so the
 * lines come in the order of the walk. The font functions share one stored desktop font, which has
 * to be captured before the application font is first changed.
 */
#include "LayoutCheck.h"

#include "widgets/Controls.h"
#include "widgets/Design.h"
#include "widgets/Forms.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QToolButton>

#include <optional>

namespace {

// Holds the captured desktop font; empty until DesktopFont is first called. Being a local static
// it is created at first use, not during static initialisation.
std::optional<QFont> &desktop()
{
    static std::optional<QFont> font;
    return font;
}

QString nameOf(const QWidget *w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

QString sizeText(QSize s)
{
    return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
}

QSize textSize(const QWidget *w, const QString &text)
{
    // With this flag a single & is not measured and && counts as one character, so "&Ja" is as
    // wide as "Ja". Line breaks in the text add to the height.
    return w->fontMetrics().size(Qt::TextShowMnemonic, text);
}

// A text that needs `need` where the control gives `room`.
void compare(std::vector<std::string> &out, const QWidget *window, const QWidget *w, const QString &text,
             QSize need, QSize room)
{
    // An exact fit passes. One dimension that is short is enough for a report: 40x13 in a room of
    // 40x12 is listed.
    if (need.width() <= room.width() && need.height() <= room.height())
        return;
    // The multi-argument arg fills all markers in one pass, so a caption that itself contains "%1"
    // is not filled in by a later value.
    out.push_back(QStringLiteral("%1: %2 \"%3\" needs %4, has %5")
                      .arg(nameOf(window), nameOf(w), text, sizeText(need), sizeText(room))
                      .toStdString());
}

// Rebuilds the style option by hand, because the buttons' own initStyleOption is protected. The
// default and flat features are included since a style may take room for them from the contents
// rectangle.
QStyleOptionButton buttonOption(const QAbstractButton *b)
{
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    opt.icon = b->icon();
    opt.iconSize = b->iconSize();
    if (const auto *push = qobject_cast<const QPushButton *>(b)) {
        if (push->isDefault())
            opt.features |= QStyleOptionButton::DefaultButton;
        if (push->autoDefault())
            opt.features |= QStyleOptionButton::AutoDefaultButton;
        if (push->isFlat())
            opt.features |= QStyleOptionButton::Flat;
    }
    return opt;
}

QStyleOptionGroupBox groupOption(const QGroupBox *g)
{
    QStyleOptionGroupBox opt;
    opt.initFrom(g);
    opt.text = g->title();
    opt.lineWidth = 1;
    opt.midLineWidth = 0;
    opt.textAlignment = g->alignment();
    opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    opt.features = g->isFlat() ? QStyleOptionFrame::Flat : QStyleOptionFrame::None;
    return opt;
}

// The rectangle is in the group box's own coordinates, the same ones its children's geometry uses,
// so walk can intersect the two directly.
QRect groupTitle(const QGroupBox *g)
{
    const QStyleOptionGroupBox opt = groupOption(g);
    return g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
}

// The rows of a list: the style centres a row's text on the font's height (ascent to
// descent) and clips it to the row, so every letter's ink must lie inside the row. Each row
// in view is checked with its own text, and the first with accented capitals and
// descenders, which any item may hold.
void checkRows(std::vector<std::string> &out, const QWidget *window, const QListView *list)
{
    // Without a first row there is no rectangle to measure the probe text against.
    const QAbstractItemModel *model = list->model();
    if (!model || model->rowCount() == 0)
        return;
    const QFontMetrics fm(list->font());
    const auto cut = [&](const QRect &row, const QString &text) {
        // Worked example: a row at 20 with height 14 and a font height of 17 give 20 + (14 - 17) /
        // 2 = 19. The text may start above its row, as long as the ink stays inside.
        const int top = row.top() + (row.height() - fm.height()) / 2;
        // The tight rectangle is relative to the baseline, so it is moved down by the ascent. With
        // top 19 and ascent 13 the baseline is 32, and a letter reaching 11 pixels above it starts
        // at 21, inside a row that starts at 20.
        const QRect ink = fm.tightBoundingRect(text).translated(0, top + fm.ascent());
        return ink.top() < row.top() || ink.bottom() > row.bottom();
    };
    const auto report = [&](int r, const QRect &row, const QString &text) {
        out.push_back(QStringLiteral("%1: %2 row %3 \"%4\" is cut: its ink, %5 pixels high and centred, does "
                                     "not lie within the row of %6")
                          .arg(nameOf(window), nameOf(list))
                          .arg(r)
                          .arg(text)
                          .arg(fm.tightBoundingRect(text).height())
                          .arg(row.height())
                          .toStdString());
    };
    const QString probe = QStringLiteral("Übung ÄÖÉ gjpqy");
    // The position of this row does not matter: the ink is placed relative to the row, so only the
    // row's height decides, even when the list is scrolled.
    const QRect first = list->visualRect(model->index(0, 0));
    if (cut(first, probe))
        report(0, first, probe);
    const QRect view = list->viewport()->rect();
    for (int r = 0; r < model->rowCount(); ++r) {
        const QRect row = list->visualRect(model->index(r, 0));
        // Rows are taken to follow one another downwards, so the first one that starts below the
        // viewport ends the loop and a long list is not read to its end.
        if (row.top() > view.bottom())
            break;
        const QString text = model->index(r, 0).data().toString();
        if (row.isValid() && cut(row, text))
            report(r, row, text);
    }
}

// Finds for each kind of control the rectangle its style or frame leaves for the text and hands it
// to compare together with the text's size. Lists go to checkRows; a widget of another class adds
// nothing.
void checkText(std::vector<std::string> &out, const QWidget *window, const QWidget *w)
{
    if (const auto *label = qobject_cast<const QLabel *>(w)) {
        // A wrapped label has no single size to compare, since its height depends on its width.
        if (label->text().isEmpty() || label->wordWrap())
            return;
        const int m = label->margin();
        // A negative indent is QLabel's way of saying that none was set; it counts as 0 here. The
        // indent is taken off the left side only: margin 2 and indent 5 leave 100 - 7 - 2 = 91 of
        // 100 pixels.
        const int indent = label->indent() > 0 ? label->indent() : 0;
        const QRect room = label->contentsRect().adjusted(m + indent, m, -m, -m);
        compare(out, window, w, label->text(), textSize(w, label->text()), room.size());
    } else if (const auto *push = qobject_cast<const QPushButton *>(w)) {
        if (push->text().isEmpty())
            return;
        const QStyleOptionButton opt = buttonOption(push);
        const QRect room = push->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, push);
        // With a 16x16 picture and a caption of 40x13 the need becomes 60x16: widths add up, the
        // larger height wins.
        QSize need = textSize(w, push->text());
        if (!push->icon().isNull()) // the picture, then 4 pixels, then the caption
            need = QSize(need.width() + push->iconSize().width() + 4,
                         std::max(need.height(), push->iconSize().height()));
        compare(out, window, w, push->text(), need, room.size());
    } else if (qobject_cast<const QCheckBox *>(w) || qobject_cast<const QRadioButton *>(w)) {
        const auto *b = static_cast<const QAbstractButton *>(w);
        const QStyleOptionButton opt = buttonOption(b);
        const auto element =
            qobject_cast<const QCheckBox *>(w) ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents;
        const QRect room = b->style()->subElementRect(element, &opt, b);
        compare(out, window, w, b->text(), textSize(w, b->text()), room.size());
    } else if (const auto *tool = qobject_cast<const QToolButton *>(w)) {
        if (tool->text().isEmpty() || tool->arrowType() != Qt::NoArrow)
            return;
        compare(out, window, w, tool->text(), textSize(w, tool->text()),
                tool->rect().adjusted(2, 2, -2, -2).size());
    } else if (const auto *group = qobject_cast<const QGroupBox *>(w)) {
        if (group->title().isEmpty())
            return;
        const QRect title = groupTitle(group);
        // The style sizes the title by the text's advance; it must lie within the box.
        const QSize need(w->fontMetrics().horizontalAdvance(StripAccel(group->title())),
                         w->fontMetrics().height());
        // Intersecting with the box cuts off what sticks out: a title 120 wide starting at 8 in a
        // box of 100 has 92 left and is reported.
        compare(out, window, w, group->title(), need, title.intersected(group->rect()).size());
    } else if (const auto *list = qobject_cast<const QListView *>(w)) {
        checkRows(out, window, list);
    }
}

// Children that are parts of a Qt control (a scroll area's viewport and bars, a line edit's
// buttons) are that control's business.
bool isComposite(const QWidget *w)
{
    return qobject_cast<const QAbstractScrollArea *>(w) || qobject_cast<const QLineEdit *>(w) ||
           qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLabel *>(w);
}

// Where the design itself cuts a control at its container's edge: the main window's panel in
// a window smaller than it, the trainer's remark label one pixel above its panel, and the
// trainer's meanings field, two pixels wider than its half of the panel.
bool mayBeCut(const QWidget *window, const QWidget *w)
{
    // Window and control name are joined, so a control of the same name in another window is still
    // checked.
    const QString where = window->objectName() + u'/' + w->objectName();
    return where == QLatin1String("fMainForm/panelContent") || where == QLatin1String("fTrainer/Label2") ||
           where == QLatin1String("fTrainer/memoBedeutungen");
}

// Flat buttons that the design stacks or puts against a list share their edge line with it:
// one design unit.
bool shareAnEdge(const QWidget *a, const QWidget *b)
{
    if (!qobject_cast<const QToolButton *>(a) && !qobject_cast<const QToolButton *>(b))
        return false;
    const QRect both = a->geometry().intersected(b->geometry());
    // The smaller side of the intersection is the thickness of the shared strip. A strip of 100x1
    // passes, an overlap of 30x8 does not unless one design unit is that large; the limit is at
    // least 2 pixels.
    return std::min(both.width(), both.height()) <= std::max(2, TDesign::Of(a).X(1));
}

void walk(std::vector<std::string> &out, const QWidget *window, const QWidget *container)
{
    std::vector<const QWidget *> shown;
    for (const QObject *o : container->children()) {
        const auto *w = qobject_cast<const QWidget *>(o);
        // Child windows have their own place on the screen, hidden widgets cannot clash with
        // anything, and the prefix "qt_" marks Qt's internal helpers.
        if (!w || w->isWindow() || !w->isVisible() || w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        shown.push_back(w);
    }
    std::optional<QRect> title;
    if (const auto *group = qobject_cast<const QGroupBox *>(container); group && !group->title().isEmpty())
        title = groupTitle(group);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const QWidget *w = shown[i];
        checkText(out, window, w);
        const QRect g = w->geometry();
        // A child's geometry is relative to its container, whose rect starts at 0,0, so the two
        // compare without mapping.
        if (!mayBeCut(window, w) && !container->rect().contains(g))
            out.push_back(QStringLiteral("%1: %2 at %3,%4 %5 sticks out of %6 (%7)")
                              .arg(nameOf(window), nameOf(w))
                              .arg(g.x())
                              .arg(g.y())
                              .arg(sizeText(g.size()), nameOf(container), sizeText(container->size()))
                              .toStdString());
        if (title && g.intersects(*title))
            out.push_back(QStringLiteral("%1: %2 covers the title of %3")
                              .arg(nameOf(window), nameOf(w), nameOf(container))
                              .toStdString());
        // Starting behind i reports a pair once and keeps a widget from being compared with
        // itself.
        for (std::size_t j = i + 1; j < shown.size(); ++j)
            if (g.intersects(shown[j]->geometry()) && !shareAnEdge(w, shown[j]))
                out.push_back(QStringLiteral("%1: %2 and %3 overlap in %4")
                                  .arg(nameOf(window), nameOf(w), nameOf(shown[j]), nameOf(container))
                                  .toStdString());
        if (!isComposite(w))
            walk(out, window, w);
    }
}

} // namespace

std::vector<std::string> LayoutProblems(const QWidget *window)
{
    std::vector<std::string> out;
    const auto *form = qobject_cast<const TForm *>(window);
    // Null, a window that is no TForm and a hidden form give an empty list, so an empty result
    // does not prove that something was measured.
    if (!form || !form->isVisible())
        return out;
    walk(out, window, form->Client());
    if (const QWidget *status = form->findChild<QStatusBar *>(QString(), Qt::FindDirectChildrenOnly);
        status && status->isVisible()) {
        for (const QObject *o : status->children())
            if (const auto *panel = qobject_cast<const QLabel *>(o); panel && panel->isVisible())
                checkText(out, window, panel);
    }
    // The menu area may hold another widget or none; the cast leaves both out.
    if (const auto *bar = qobject_cast<const QMenuBar *>(form->menuWidget()); bar && bar->isVisible()) {
        for (QAction *a : bar->actions()) {
            if (!a->isVisible() || a->isSeparator())
                continue;
            const QRect g = bar->actionGeometry(a);
            const QSize need = bar->fontMetrics().size(Qt::TextShowMnemonic, a->text());
            // The title's cell must lie within the bar and must also be large enough for the text;
            // either failing is reported.
            if (!bar->rect().contains(g) || g.width() < need.width() || g.height() < need.height())
                out.push_back(QStringLiteral("%1: menu title \"%2\" needs %3, has %4 at %5,%6 in a bar of %7")
                                  .arg(nameOf(window), a->text(), sizeText(need), sizeText(g.size()))
                                  .arg(g.x())
                                  .arg(g.y())
                                  .arg(sizeText(bar->size()))
                                  .toStdString());
        }
    }
    return out;
}

// The line break goes in front of each problem but the first, so the joined text does not end with
// one.
std::string LayoutProblemsOfVisibleWindows()
{
    std::string all;
    for (const QWidget *w : QApplication::topLevelWidgets())
        for (const std::string &p : LayoutProblems(w))
            all += (all.empty() ? "" : "\n") + p;
    return all;
}

QFont DesktopFont()
{
    // The first call decides: later calls return the same font even when the application's has
    // changed since.
    if (!desktop())
        desktop() = QApplication::font();
    return *desktop();
}

QFont DesignPixelsFont()
{
    // Works on a copy, so the stored desktop font keeps its size.
    QFont small = DesktopFont();
    small.setPointSize(6);
    return small;
}

void UseApplicationFont(const QFont &font)
{
    DesktopFont(); // kept before the first change
    QApplication::setFont(font);
}
