/*
 * Adapts Qt's widgets to a program that holds its texts as Windows-1252 bytes. Text enters through
 * W1252ToQString and leaves through QStringToW1252, while typed, composed or pasted input is first
 * checked by needsFix and rewritten by W1252Only. TEdit does this in a validator, TMemo in its
 * three input handlers. Both remember their last text, so that Change runs only on a real
 * difference. TMemo keeps no list of lines but derives them from the text on each call, and TLabel
 * and TStatusBar keep the whole text beside the one shown, which may be elided.
 */
#include "widgets/Controls.h"

#include "platform/Win1252.h"
#include "widgets/Design.h"

#include <QAccessible>
#include <QButtonGroup>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QRadioButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>
#include <QValidator>

#include <algorithm>
#include <limits>

// Going to bytes and back does the replacing. The result can be shorter than the input, so a
// position in the old text need not fit the new one.
QString W1252Only(QStringView text)
{
    return W1252ToQString(QStringToW1252(text));
}

QString StripAccel(const QString &caption)
{
    QString out;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // The character after a mark is taken unseen, which is how "&&" leaves one "&"; a mark at
        // the very end has nothing to take and is dropped. "A && B&" gives "A & B".
        if (caption[i] == u'&' && i + 1 < caption.size())
            ++i;
        else if (caption[i] == u'&')
            continue;
        out += caption[i];
    }
    return out;
}

void LabelFor(QLabel *label, QWidget *control)
{
    label->setBuddy(control);
    // A TLabel may be showing an elided text, so its whole caption is used. The name is copied
    // once: a later change of the caption does not reach the control.
    const auto *sized = qobject_cast<const TLabel *>(label);
    control->setAccessibleName(StripAccel(sized ? sized->Caption() : label->text()));
}

namespace {

bool needsFix(QStringView text)
{
    return W1252Only(text) != text;
}

// Replaces what Windows-1252 cannot hold as it is typed or pasted, keeping the caret
// where the typing left it.
class W1252Validator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override
    {
        if (needsFix(input)) {
            // The caret is found by converting only the text left of it, and this must happen
            // before input is overwritten. With a surrogate pair before the caret, position 2
            // becomes 1, because the pair shrinks to a single "?".
            pos = static_cast<int>(W1252Only(QStringView(input).left(pos)).size());
            input = W1252Only(input);
        }
        // Input is corrected, never refused, so no keystroke or paste is lost as a whole.
        return Acceptable;
    }
};

} // namespace

// --- TEdit

TEdit::TEdit(QWidget *parent) : QLineEdit(parent)
{
    // Qt's default limit of 32767 would cut long lesson data on the next save.
    setMaxLength(std::numeric_limits<int>::max());
    setValidator(new W1252Validator(this));
    // QLineEdit reports only real changes today; the guard keeps that promise regardless.
    connect(this, &QLineEdit::textChanged, this, [this](const QString &now) {
        if (now == FLastText)
            return;
        // Stored before the signal, so that a slot which sets the text again is compared with the
        // current text and not with the one before.
        FLastText = now;
        emit Change();
    });
}

std::string TEdit::Text() const
{
    return QStringToW1252(text());
}

void TEdit::SetText(const std::string &text)
{
    setText(W1252ToQString(text));
}

int TEdit::SelStart() const
{
    // With a selection the caret may stand at its end, so the selection's start is asked for
    // separately.
    return hasSelectedText() ? selectionStart() : cursorPosition();
}

void TEdit::SetSelStart(int position)
{
    setCursorPosition(std::clamp(position, 0, static_cast<int>(text().size())));
}

// --- TMemo

TMemo::TMemo(QWidget *parent) : QPlainTextEdit(parent)
{
    // Without wrapping, a line on the screen is also a line as Spans counts it.
    setLineWrapMode(QPlainTextEdit::NoWrap);
    // A tab typed into meanings would end up in answers and saved files.
    setTabChangesFocus(true);
    // setPlainText and format changes report a change even when the text stays the same.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        QString now = toPlainText();
        if (now == FLastText)
            return;
        FLastText = std::move(now);
        emit Change();
    });
}

std::string TMemo::Text() const
{
    // The document gives one character for a break, which is widened here. "a", break, "b" comes
    // out as four bytes, and SelStart and SetSelStart count in the same way.
    QString t = toPlainText();
    t.replace(u'\n', QStringLiteral("\r\n"));
    return QStringToW1252(t);
}

void TMemo::SetText(const std::string &text)
{
    QString t = W1252ToQString(text);
    // The pairs must go first: if single CRs were replaced before them, each CR LF would turn into
    // two breaks.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    // setPlainText resets the caret and the undo history, so an equal text is left alone.
    if (t != toPlainText())
        setPlainText(t);
}

int TMemo::SelStart() const
{
    const int pos = textCursor().selectionStart();
    const QString t = toPlainText();
    // Each break left of the caret adds one for its CR. In "ab", break, "cd" the caret before "c"
    // is at 3 in the document and 4 here.
    return pos + static_cast<int>(QStringView(t).left(pos).count(u'\n'));
}

void TMemo::SetSelStart(int position)
{
    // Walks the text until the next character would pass the wanted position. In "ab", break, "cd"
    // position 4 lands before "c", while 3, between CR and LF, stays before the break. Negative
    // values end at the start, too large ones at the end.
    const QString t = toPlainText();
    int counted = 0;
    int pos = 0;
    while (pos < t.size()) {
        const int width = t[pos] == u'\n' ? 2 : 1;
        if (counted + width > position)
            break;
        counted += width;
        ++pos;
    }
    QTextCursor c = textCursor();
    c.setPosition(pos);
    setTextCursor(c);
}

std::vector<TMemo::LineSpan> TMemo::Spans() const
{
    // Offsets are document positions with one character for each break, as Replace needs them, and
    // hold only until the text changes. "a", two breaks, "b" gives (0, 1), (2, 0) and (3, 1), the
    // last without a break. An empty text has no lines.
    const QString t = toPlainText();
    std::vector<LineSpan> spans;
    int start = 0;
    while (start < t.size()) {
        const int brk = static_cast<int>(t.indexOf(u'\n', start));
        if (brk < 0) {
            spans.push_back({start, static_cast<int>(t.size()) - start, false});
            break;
        }
        spans.push_back({start, brk - start, true});
        start = brk + 1;
    }
    return spans;
}

void TMemo::Replace(int start, int end, const QString &text)
{
    // Edits through a cursor of its own instead of setting the whole text, so the undo history
    // survives. Equal positions insert, an empty text deletes; both positions must lie within the
    // document.
    QTextCursor c(document());
    c.setPosition(start);
    c.setPosition(end, QTextCursor::KeepAnchor);
    c.insertText(text);
}

int TMemo::LineCount() const
{
    return static_cast<int>(Spans().size());
}

std::string TMemo::Line(int index) const
{
    const auto spans = Spans();
    if (index < 0 || index >= static_cast<int>(spans.size()))
        return {};
    const auto &s = spans[static_cast<std::size_t>(index)];
    return QStringToW1252(QStringView(toPlainText()).mid(s.start, s.length));
}

void TMemo::SetLine(int index, const std::string &text)
{
    const auto spans = Spans();
    if (index < 0 || index >= static_cast<int>(spans.size()))
        return;
    const auto &s = spans[static_cast<std::size_t>(index)];
    // The break behind the line is left in place, so the following lines keep their indexes as
    // long as the new text holds no break itself.
    Replace(s.start, s.start + s.length, W1252ToQString(text));
}

void TMemo::AddLine(const std::string &text)
{
    // Adding "x" and then "y" to an empty memo gives two lines that both end in a break. If the
    // memo held "x" without one, "y" becomes the last line and has none either.
    const QString t = toPlainText();
    const int end = static_cast<int>(t.size());
    // Into an empty memo or after a closing line break the line comes with its own break;
    // after a last line without one, the break goes before it.
    if (t.isEmpty() || t.endsWith(u'\n'))
        Replace(end, end, W1252ToQString(text) + u'\n');
    else
        Replace(end, end, u'\n' + W1252ToQString(text));
    moveCursor(QTextCursor::End);
}

void TMemo::DeleteLine(int index)
{
    const auto spans = Spans();
    if (index < 0 || index >= static_cast<int>(spans.size()))
        return;
    const auto &s = spans[static_cast<std::size_t>(index)];
    // The line goes together with its own break. Deleting the last line when it has none leaves
    // the break before it, which starts no further line, so the count still drops by one.
    Replace(s.start, s.start + s.length + (s.hasBreak ? 1 : 0), QString());
}

void TMemo::SetLines(const std::vector<std::string> &lines)
{
    QString t;
    // The last line gets a break too, otherwise an empty one at the end would not count: "a" and
    // "" stay two lines.
    for (const auto &line : lines)
        t += W1252ToQString(line) + u'\n';
    if (t != toPlainText())
        setPlainText(t);
}

void TMemo::keyPressEvent(QKeyEvent *event)
{
    // The Enter key of the number pad carries the keypad modifier and must count as a plain Enter.
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && mods == Qt::NoModifier && isReadOnly()) {
        // Read-only it starts no line, but Enter still stays here: the window's default
        // button is not pressed from inside a multi-line input.
        event->accept();
        return;
    }
    if (!needsFix(event->text()))
        return QPlainTextEdit::keyPressEvent(event);
    // The corrected text travels in a copy of the event. Qt looks at the original to see whether
    // the key was handled, so the copy's answer is carried back below.
    QKeyEvent fixed(event->type(), event->key(), event->modifiers(), W1252Only(event->text()),
                    event->isAutoRepeat(), static_cast<ushort>(event->count()));
    QPlainTextEdit::keyPressEvent(&fixed);
    event->setAccepted(fixed.isAccepted());
}

void TMemo::inputMethodEvent(QInputMethodEvent *event)
{
    if (!needsFix(event->commitString()))
        return QPlainTextEdit::inputMethodEvent(event);
    // The text still being composed passes unchanged, since it is not yet part of the document;
    // only the committed part is corrected. The replacement range goes along, so the same stretch
    // is replaced.
    QInputMethodEvent fixed(event->preeditString(), event->attributes());
    fixed.setCommitString(W1252Only(event->commitString()), event->replacementStart(),
                          event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&fixed);
}

void TMemo::insertFromMimeData(const QMimeData *source)
{
    if (!source->hasText() || !needsFix(source->text()))
        return QPlainTextEdit::insertFromMimeData(source);
    // Pasted and dropped text both arrive here. The corrected copy carries plain text only.
    QMimeData fixed;
    fixed.setText(W1252Only(source->text()));
    QPlainTextEdit::insertFromMimeData(&fixed);
}

// --- TRadioGroup

TRadioGroup::TRadioGroup(const QString &caption, QWidget *parent)
    : QGroupBox(caption, parent), FGroup(new QButtonGroup(this))
{
    setLayout(new QVBoxLayout);
    // buttonClicked comes from the user's clicks and not from setChecked, so SetItemIndex does not
    // run Click.
    connect(FGroup, &QButtonGroup::buttonClicked, this, [this] { emit Click(); });
}

void TRadioGroup::SetItems(const QStringList &captions)
{
    // A deleted button leaves the group and the layout by itself; only the pointers kept here have
    // to be cleared.
    for (auto *b : FButtons)
        delete b;
    FButtons.clear();
    for (const QString &caption : captions) {
        auto *b = new QRadioButton(caption, this);
        // The id is the button's position, taken before it is appended. ItemIndex relies on this,
        // and on checkedId being -1 when nothing is selected.
        FGroup->addButton(b, static_cast<int>(FButtons.size()));
        layout()->addWidget(b);
        FButtons.push_back(b);
    }
}

int TRadioGroup::Count() const
{
    return static_cast<int>(FButtons.size());
}

int TRadioGroup::ItemIndex() const
{
    return FGroup->checkedId();
}

void TRadioGroup::SetItemIndex(int index)
{
    // Without any items both bounds are -1, so nothing is selected.
    index = std::clamp(index, -1, Count() - 1);
    if (index == ItemIndex())
        return;
    // An exclusive group refuses to let its last checked button go.
    FGroup->setExclusive(false);
    for (int i = 0; i < Count(); ++i)
        FButtons[static_cast<std::size_t>(i)]->setChecked(i == index);
    FGroup->setExclusive(true);
}

QRadioButton *TRadioGroup::Button(int index) const
{
    // An index outside the items throws std::out_of_range.
    return FButtons.at(static_cast<std::size_t>(index));
}

// --- TStatusBar

TStatusBar::TStatusBar(std::initializer_list<int> fixedWidths, QWidget *parent) : QStatusBar(parent)
{
    const TDesign design = TDesign::Of(this);
    // The design's 19 pixels, or what a line of the font needs in a sunken panel below the
    // bar's own spacing of 3 pixels and above its edge.
    setFixedHeight(std::max(design.Y(19), fontMetrics().height() + 8));
    setSizeGripEnabled(true);
    // A width of 0 means the panel that stretches. FPanels and FTexts grow together, so one index
    // serves both.
    auto addPanel = [this](int width) {
        auto *panel = new QLabel(this);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        if (width > 0)
            panel->setFixedWidth(width);
        addWidget(panel, width > 0 ? 0 : 1);
        FPanels.push_back(panel);
        FTexts.emplace_back();
    };
    for (int width : fixedWidths)
        addPanel(design.X(width));
    addPanel(0);
}

std::string TStatusBar::PanelText(int index) const
{
    // Read from the kept text, since the label itself may hold the elided one.
    return QStringToW1252(FTexts.at(static_cast<std::size_t>(index)));
}

void TStatusBar::SetPanelText(int index, const std::string &text)
{
    FTexts.at(static_cast<std::size_t>(index)) = W1252ToQString(text);
    ShowPanel(index);
}

void TStatusBar::ShowPanel(int index)
{
    QLabel *panel = Panel(index);
    const QString &whole = FTexts[static_cast<std::size_t>(index)];
    // An indent of -1 is Qt's automatic one and counts as 0 here. Without any room the whole text
    // is set.
    const int room = panel->contentsRect().width() - std::max(panel->indent(), 0) - 2 * panel->margin();
    const QString shown = room > 0 ? panel->fontMetrics().elidedText(whole, Qt::ElideRight, room) : whole;
    panel->setText(shown);
    panel->setToolTip(shown == whole ? QString() : whole);
    panel->setAccessibleName(whole);
}

void TStatusBar::resizeEvent(QResizeEvent *event)
{
    QStatusBar::resizeEvent(event);
    // The last panel's width follows the bar's, so the texts are elided anew from their whole form
    // and a cut one can come back.
    for (int i = 0; i < PanelCount(); ++i)
        ShowPanel(i);
}

// --- TShape

TShape::TShape(QWidget *parent) : QWidget(parent)
{
    setAccessibleDescription(FBrush.name());
}

void TShape::SetBrushColor(const QColor &color)
{
    if (color == FBrush)
        return;
    FBrush = color;
    setAccessibleDescription(color.name());
    update();
}

void TShape::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(FBrush);
    // The shorter side decides and the circle is centred in the longer one: 20 by 30 pixels give a
    // diameter of 19 at x 0 and y 5.
    const int side = std::min(width(), height()) - 1;
    p.drawEllipse(QRectF((width() - 1 - side) / 2.0, (height() - 1 - side) / 2.0, side, side));
}

// --- TLabel

TLabel::TLabel(const QString &caption, QWidget *parent) : QLabel(parent)
{
    SetCaption(caption);
}

void TLabel::SetCaption(const QString &caption)
{
    FCaption = caption;
    QString shown = caption;
    if (FMaxWidth > 0) {
        // Elided as drawn: the access-key mark takes no room.
        const QFontMetrics fm = fontMetrics();
        const int margins = 2 * margin() + std::max(indent(), 0);
        // The shortened text is made from the caption without its marks, so no mark can be cut
        // apart from its letter.
        if (fm.size(Qt::TextShowMnemonic, caption).width() + margins > FMaxWidth)
            shown = fm.elidedText(StripAccel(caption), Qt::ElideRight, FMaxWidth - margins);
    }
    // Qualified on purpose: this class's own setText calls SetCaption and would recurse without
    // end.
    QLabel::setText(shown);
    setToolTip(shown == caption ? QString() : StripAccel(caption));
    // A name set for an elided text is cleared once the caption fits, so that it does not outlive
    // that caption.
    if (shown != caption)
        setAccessibleName(StripAccel(caption));
    else if (!accessibleName().isEmpty())
        setAccessibleName(QString());
    adjustSize();
}

void TLabel::SetMaxWidth(int pixels)
{
    FMaxWidth = pixels;
    // Starts from the whole caption again, so a wider limit brings back what a narrower one had
    // cut.
    SetCaption(FCaption);
}

void TLabel::SetText(const std::string &text)
{
    SetCaption(W1252ToQString(text));
}

std::string TLabel::Text() const
{
    return QStringToW1252(FCaption);
}

// --- TSpeedButton

TSpeedButton::TSpeedButton(const QString &caption, QWidget *parent) : QToolButton(parent)
{
    setText(caption);
    setAccessibleName(StripAccel(caption));
    setAutoRaise(true);
    // A click leaves the focus, and with it the caret, in the input the user was working in.
    setFocusPolicy(Qt::NoFocus);
}

TSpeedButton::TSpeedButton(Qt::ArrowType arrow, QWidget *parent) : QToolButton(parent)
{
    setArrowType(arrow);
    // An arrow has no text to take a name from. Anything but Qt::UpArrow is named as the downward
    // one.
    setAccessibleName(arrow == Qt::UpArrow ? QStringLiteral("Nach oben") : QStringLiteral("Nach unten"));
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
}

// --- output fields

namespace {
void faceBackground(QWidget *w)
{
    QPalette pal = w->palette();
    // Each state takes its own button colour, so the field also matches the face when disabled or
    // in an inactive window.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(group, QPalette::Base, pal.color(group, QPalette::Button));
    w->setPalette(pal);
    w->setFocusPolicy(Qt::ClickFocus);
}
} // namespace

void SetOutputLook(QLineEdit *edit, TFieldBorder border)
{
    edit->setReadOnly(true);
    faceBackground(edit);
    // A line edit draws either the style's sunken frame or none; the flat line is drawn
    // by a style sheet that keeps the palette's colours.
    edit->setFrame(false);
    if (border == TFieldBorder::Flat)
        edit->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid palette(shadow);"
                                           " background: palette(button); }"));
}

void SetOutputLook(QPlainTextEdit *memo, TFieldBorder border)
{
    memo->setReadOnly(true);
    faceBackground(memo);
    if (border == TFieldBorder::Flat) {
        // A memo is a QFrame and can draw the flat line itself, so it needs no style sheet.
        memo->setFrameStyle(QFrame::Box | QFrame::Plain);
        memo->setLineWidth(1);
    } else {
        memo->setFrameStyle(QFrame::NoFrame);
    }
}
