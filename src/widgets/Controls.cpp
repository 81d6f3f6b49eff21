#include "widgets/Controls.h"

#include "platform/Win1252.h"
#include "widgets/Accessible.h"
#include "widgets/Design.h"

#include <QAccessible>
#include <QButtonGroup>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QRadioButton>
#include <QSizeGrip>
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

QString AsTyped(QStringView text)
{
    QString out = W1252Only(text);
    out.remove(QChar(u'\0'));
    return out;
}

namespace {

// Whether AsTyped would change the text: a NUL, or a character Windows-1252 lacks. In a
// multi-line input the paragraph separator (U+2029) is a line break, and is taken as one.
bool needsFix(QStringView text, bool multiLine = false)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == 0)
            return true;
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF) || (multiLine && u == QChar::ParagraphSeparator))
            continue;
        if (W1252FromUnicode(u) == '?')
            return true;
    }
    return false;
}

// AsTyped for a multi-line input: a paragraph separator is a line break.
QString memoTyped(QStringView text)
{
    QString t = text.toString();
    t.replace(QChar::ParagraphSeparator, u'\n');
    return AsTyped(t);
}

// Replaces what Windows-1252 cannot hold as it is typed, pasted or set, keeping the caret
// where the typing left it.
class W1252Validator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override
    {
        if (needsFix(input)) {
            pos = static_cast<int>(AsTyped(QStringView(input).left(pos)).size());
            input = AsTyped(input);
        }
        return Acceptable;
    }
};

} // namespace

// --- TEdit

TEdit::TEdit(QWidget *parent) : QLineEdit(parent)
{
    // Qt's default limit of 32767 would cut long lesson data on the next save.
    setMaxLength(std::numeric_limits<int>::max());
    // Every change of a line edit's text passes its validator, whatever made it.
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
    setLineWrapMode(QPlainTextEdit::NoWrap);
    // A tab typed into meanings would end up in answers and saved files.
    setTabChangesFocus(true);
    // Every way text reaches the document ends here, whatever it is (Qt's setters, the
    // accessibility interface's insertion, anything not caught as it arrives): what the
    // input does not take is replaced at once, and that replacement is the change reported.
    // setPlainText and format changes report a change even when the text stays the same.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (FTakingBack || TakeAsTyped())
            return;
        QString now = document()->toRawText();
        if (now == FLastText)
            return;
        FLastText = std::move(now);
        emit Change();
    });
}

bool TMemo::TakeAsTyped()
{
    QTextDocument *doc = document();
    const QString raw = doc->toRawText();
    if (!needsFix(raw, true))
        return false;
    if (doc->isUndoAvailable()) {
        // Takes the edit back and makes it anew as the input takes it, in one step that one
        // undo takes back whole: a conversion of its own would be undone alone, and done again
        // at once.
        FTakingBack = true;
        doc->undo();
        FTakingBack = false;
        const QString before = doc->toRawText();
        if (!needsFix(before, true)) {
            qsizetype prefix = 0;
            const qsizetype shorter = std::min(before.size(), raw.size());
            while (prefix < shorter && before[prefix] == raw[prefix])
                ++prefix;
            if (prefix > 0 && raw[prefix - 1].isHighSurrogate())
                --prefix; // a character is never split
            qsizetype suffix = 0;
            while (suffix < shorter - prefix &&
                   before[before.size() - 1 - suffix] == raw[raw.size() - 1 - suffix])
                ++suffix;
            if (suffix > 0 && raw[raw.size() - suffix].isLowSurrogate())
                --suffix;
            const QString edit = memoTyped(QStringView(raw).mid(prefix, raw.size() - suffix - prefix));
            QTextCursor c(doc);
            c.setPosition(static_cast<int>(prefix));
            c.setPosition(static_cast<int>(before.size() - suffix), QTextCursor::KeepAnchor);
            c.insertText(edit);
            return true;
        }
        FTakingBack = true;
        doc->redo();
        FTakingBack = false;
    }
    // Replaced where it stands, from the end, so that the positions still to come stay.
    const auto charStart = [&raw](qsizetype end) {
        qsizetype from = end - 1;
        if (from > 0 && raw[from].isLowSurrogate() && raw[from - 1].isHighSurrogate())
            --from;
        return from;
    };
    const auto fix = [&raw](qsizetype from, qsizetype end) {
        return needsFix(QStringView(raw).mid(from, end - from), true);
    };
    QTextCursor c(doc);
    c.beginEditBlock();
    for (qsizetype end = raw.size(); end > 0;) {
        qsizetype from = charStart(end);
        if (!fix(from, end)) {
            end = from;
            continue;
        }
        while (from > 0 && fix(charStart(from), from))
            from = charStart(from);
        c.setPosition(static_cast<int>(from));
        c.setPosition(static_cast<int>(end), QTextCursor::KeepAnchor);
        c.insertText(AsTyped(QStringView(raw).mid(from, end - from)));
        end = from;
    }
    c.endEditBlock();
    return true;
}

QString TMemo::Shown() const
{
    QString t = document()->toRawText();
    t.replace(QChar::ParagraphSeparator, u'\n');
    return t;
}

std::string TMemo::Text() const
{
    QString t = Shown();
    t.replace(u'\n', QStringLiteral("\r\n"));
    return QStringToW1252(t);
}

void TMemo::SetText(const std::string &text)
{
    QString t = W1252ToQString(text);
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    if (t != Shown())
        setPlainText(t);
}

int TMemo::SelStart() const
{
    // Every line break before the caret counts twice.
    const int pos = textCursor().selectionStart();
    return pos + document()->findBlock(pos).blockNumber();
}

void TMemo::SetSelStart(int position)
{
    // Each line break counts twice: find the line the position falls in.
    const QTextDocument *doc = document();
    int pos = doc->characterCount() - 1; // the end of the text
    int counted = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const int length = b.length() - 1; // without its break
        if (position <= counted + length) {
            pos = b.position() + std::max(position - counted, 0);
            break;
        }
        if (!b.next().isValid())
            break;
        // Within the line break: the position before it.
        if (position < counted + length + 2) {
            pos = b.position() + length;
            break;
        }
        counted += length + 2;
    }
    QTextCursor c = textCursor();
    c.setPosition(pos);
    setTextCursor(c);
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
    // A document always has a last block; it is a line only when it holds something.
    const QTextDocument *doc = document();
    return doc->blockCount() - (doc->lastBlock().length() <= 1 ? 1 : 0);
}

std::string TMemo::Line(int index) const
{
    if (index < 0 || index >= LineCount())
        return {};
    return QStringToW1252(document()->findBlockByNumber(index).text());
}

std::vector<std::string> TMemo::Lines() const
{
    std::vector<std::string> lines;
    const int count = LineCount();
    lines.reserve(static_cast<std::size_t>(count));
    QTextBlock b = document()->begin();
    for (int i = 0; i < count; ++i, b = b.next())
        lines.push_back(QStringToW1252(b.text()));
    return lines;
}

void TMemo::SetLine(int index, const std::string &text)
{
    if (index < 0 || index >= LineCount())
        return;
    const QTextBlock b = document()->findBlockByNumber(index);
    Replace(b.position(), b.position() + b.length() - 1, W1252ToQString(text));
}

void TMemo::ReplaceLines(const std::vector<std::string> &lines)
{
    const int count = std::min(LineCount(), static_cast<int>(lines.size()));
    QTextCursor c(document());
    bool editing = false;
    QTextBlock b = document()->begin();
    for (int i = 0; i < count; ++i, b = b.next()) {
        const QString now = W1252ToQString(lines[static_cast<std::size_t>(i)]);
        if (b.text() == now)
            continue;
        if (!editing)
            c.beginEditBlock();
        editing = true;
        c.setPosition(b.position());
        c.setPosition(b.position() + b.length() - 1, QTextCursor::KeepAnchor);
        c.insertText(now);
    }
    if (editing)
        c.endEditBlock();
}

void TMemo::AddLine(const std::string &text)
{
    const QTextDocument *doc = document();
    const int end = doc->characterCount() - 1;
    // Into an empty memo or after a closing line break the line comes with its own break;
    // after a last line without one, the break goes before it.
    if (doc->lastBlock().length() <= 1)
        Replace(end, end, W1252ToQString(text) + u'\n');
    else
        Replace(end, end, u'\n' + W1252ToQString(text));
    moveCursor(QTextCursor::End);
}

void TMemo::DeleteLine(int index)
{
    if (index < 0 || index >= LineCount())
        return;
    const QTextBlock b = document()->findBlockByNumber(index);
    // With the line break that follows it, if one does.
    const int end = b.next().isValid() ? b.next().position() : b.position() + b.length() - 1;
    Replace(b.position(), end, QString());
}

void TMemo::DeleteLinesFrom(int index)
{
    if (index < 0 || index >= LineCount())
        return;
    const int end = document()->characterCount() - 1;
    Replace(document()->findBlockByNumber(index).position(), end, QString());
}

void TMemo::SetLines(const std::vector<std::string> &lines)
{
    QString t;
    for (const auto &line : lines)
        t += W1252ToQString(line) + u'\n';
    if (t != Shown())
        setPlainText(t);
}

void TMemo::keyPressEvent(QKeyEvent *event)
{
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && mods == Qt::NoModifier && isReadOnly()) {
        // Read-only it starts no line, but Enter still stays here: the window's default
        // button is not pressed from inside a multi-line input.
        event->accept();
        return;
    }
    if (!needsFix(event->text(), true))
        return QPlainTextEdit::keyPressEvent(event);
    QKeyEvent fixed(event->type(), event->key(), event->modifiers(), memoTyped(event->text()),
                    event->isAutoRepeat(), static_cast<ushort>(event->count()));
    QPlainTextEdit::keyPressEvent(&fixed);
    event->setAccepted(fixed.isAccepted());
}

void TMemo::inputMethodEvent(QInputMethodEvent *event)
{
    if (!needsFix(event->commitString(), true))
        return QPlainTextEdit::inputMethodEvent(event);
    QInputMethodEvent fixed(event->preeditString(), event->attributes());
    fixed.setCommitString(memoTyped(event->commitString()), event->replacementStart(),
                          event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&fixed);
}

void TMemo::insertFromMimeData(const QMimeData *source)
{
    if (!source->hasText() || !needsFix(source->text(), true))
        return QPlainTextEdit::insertFromMimeData(source);
    QMimeData fixed;
    fixed.setText(memoTyped(source->text()));
    QPlainTextEdit::insertFromMimeData(&fixed);
}

// --- TRadioGroup

TRadioGroup::TRadioGroup(const QString &caption, QWidget *parent)
    : QGroupBox(caption, parent), FGroup(new QButtonGroup(this))
{
    setLayout(new QVBoxLayout);
    connect(FGroup, &QButtonGroup::buttonClicked, this, [this] { emit Click(); });
    connect(FGroup, &QButtonGroup::idToggled, this, [this] { FixTabStop(); });
}

// Tab enters the group at its checked item (the first when none is), as on every desktop; the
// others keep click focus, and the arrows move between them as before. Qt makes whichever button
// takes the focus the tab stop, so the rule is set again whenever the focus leaves one.
void TRadioGroup::FixTabStop()
{
    const int stop = std::max(ItemIndex(), 0);
    for (int i = 0; i < Count(); ++i)
        FButtons[static_cast<std::size_t>(i)]->setFocusPolicy(i == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

bool TRadioGroup::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut)
        FixTabStop();
    return QGroupBox::eventFilter(watched, event);
}

void TRadioGroup::SetItems(const QStringList &captions)
{
    for (auto *b : FButtons)
        delete b;
    FButtons.clear();
    for (const QString &caption : captions) {
        auto *b = new QRadioButton(caption, this);
        FGroup->addButton(b, static_cast<int>(FButtons.size()));
        layout()->addWidget(b);
        b->installEventFilter(this);
        FButtons.push_back(b);
    }
    FixTabStop();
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

// --- TStatusPanel

TStatusPanel::TStatusPanel(QWidget *parent) : QLabel(parent)
{
    InstallAccessibleInterfaces();
}

void TStatusPanel::SetWhole(const QString &text)
{
    FWhole = text;
}

void TStatusPanel::SetName(const QString &name)
{
    FNamed = true;
    setAccessibleName(name);
}

// --- TStatusBar

TStatusBar::TStatusBar(std::initializer_list<int> fixedWidths, QWidget *parent) : QStatusBar(parent)
{
    const TDesign design = TDesign::Of(this);
    // The design's 19 pixels, or what a line of the font needs in a sunken panel below the
    // bar's own spacing of 3 pixels and above its edge.
    setFixedHeight(std::max(design.Y(19), fontMetrics().height() + 8));
    setSizeGripEnabled(true);
    // The grip would be the bar's one unnamed part.
    if (auto *grip = findChild<QSizeGrip *>())
        grip->setAccessibleName(QStringLiteral("Fenstergröße ändern"));
    auto addPanel = [this](int width) {
        auto *panel = new TStatusPanel(this);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        if (width > 0)
            panel->setFixedWidth(width);
        addWidget(panel, width > 0 ? 0 : 1);
        FPanels.push_back(panel);
    };
    for (int width : fixedWidths)
        addPanel(design.X(width));
    addPanel(0);
}

std::string TStatusBar::PanelText(int index) const
{
    return QStringToW1252(Panel(index)->Whole());
}

void TStatusBar::SetPanelText(int index, const std::string &text)
{
    Panel(index)->SetWhole(W1252ToQString(text));
    ShowPanel(index);
}

void TStatusBar::SetPanelName(int index, const QString &name)
{
    Panel(index)->SetName(name);
}

void TStatusBar::ShowPanel(int index)
{
    TStatusPanel *panel = Panel(index);
    const QString &whole = panel->Whole();
    const int room = panel->contentsRect().width() - std::max(panel->indent(), 0) - 2 * panel->margin();
    const QString shown = room > 0 ? panel->fontMetrics().elidedText(whole, Qt::ElideRight, room) : whole;
    panel->setText(shown);
    panel->setToolTip(shown == whole ? QString() : whole);
    if (!panel->Named())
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
    InstallAccessibleInterfaces();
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

void TSpeedButton::SetTabStop(bool tabStop)
{
    setFocusPolicy(tabStop ? Qt::TabFocus : Qt::NoFocus);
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
