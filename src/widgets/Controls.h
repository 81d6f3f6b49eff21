#pragma once

// Controls with the behaviours the windows rely on and Qt lacks. All of them show and
// return Windows-1252 bytes; a typed or pasted character Windows-1252 lacks arrives as "?".

#include <QColor>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QStringList>
#include <QToolButton>

#include <initializer_list>
#include <string>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QRadioButton;

// The text as the program receives it: every character Windows-1252 lacks becomes "?"
// (a surrogate pair counts as one character).
QString W1252Only(QStringView text);
// The text as an input takes it, however it arrives (typed, pasted, dropped, set, or inserted
// through the accessibility interface): W1252Only, and without NUL, which would end a lesson
// file where it stands.
QString AsTyped(QStringView text);

// A caption without its access-key marks ("&Datei" gives "Datei", "&&" gives "&").
QString StripAccel(const QString &caption);
// Makes a label the caption of a control: the label's access key focuses it and the
// control's accessible name is the label's text.
void LabelFor(QLabel *label, QWidget *control);

// A single-line input without a length limit. Change runs when the text changes, by the
// user or by SetText, and only when the new text differs from the old. Whatever reaches it
// is taken as AsTyped gives it, so what it shows is what Text returns.
class TEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TEdit(QWidget *parent = nullptr);
    std::string Text() const;
    void SetText(const std::string &text);
    int SelStart() const;
    void SetSelStart(int position);

signals:
    void Change();

private:
    QString FLastText;
};

// A multi-line input with the class library's lines: a line is the text between two line
// breaks, and a line break at the very end starts no further line. Text and caret
// positions count a line break as two characters (CR LF). It keeps Enter for itself, read-only
// or not; Tab moves the focus and never types a tab. Whatever reaches it is taken as AsTyped
// gives it, in the same undo step, so what it shows is what Text and Lines return, no-break
// spaces included. A line is found without reading the text before it.
class TMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TMemo(QWidget *parent = nullptr);

    std::string Text() const;              // lines joined by CR LF
    void SetText(const std::string &text); // CR LF, CR or LF each break a line
    int SelStart() const;
    void SetSelStart(int position); // kept within the text
    // The characters shown, a line break as "\n".
    QString Shown() const;

    int LineCount() const;
    std::string Line(int index) const; // empty when there is no such line
    std::vector<std::string> Lines() const;
    void SetLine(int index, const std::string &text);
    // Puts each given line in place of the line at its index, as one change; the line
    // breaks stay, and lines beyond the given ones (or given beyond the memo's) are left.
    void ReplaceLines(const std::vector<std::string> &lines);
    void AddLine(const std::string &text);
    void DeleteLine(int index);      // the lines behind it move up; no such line: nothing
    void DeleteLinesFrom(int index); // that line and all behind it, as one change
    void SetLines(const std::vector<std::string> &lines);

signals:
    void Change();

protected:
    // What is typed, composed or pasted is taken as AsTyped gives it before it arrives,
    // so that one undo takes it back whole.
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    // Replaces what an input does not take by what it takes; true when anything changed.
    bool TakeAsTyped();
    void Replace(int start, int end, const QString &text);
    QString FLastText;
    bool FTakingBack = false; // an edit is being taken back to be made anew
};

// Radio buttons in a box, one column. ItemIndex runs from -1 (nothing selected) to the
// last item; a value outside is clamped.
class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit TRadioGroup(const QString &caption, QWidget *parent = nullptr);
    void SetItems(const QStringList &captions);
    int Count() const;
    int ItemIndex() const;
    void SetItemIndex(int index);
    QRadioButton *Button(int index) const;

signals:
    void Click(); // the user chose an item

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FixTabStop();

    QButtonGroup *FGroup;
    std::vector<QRadioButton *> FButtons;
};

// One panel of a status bar: a sunken label that shows its text, elided when it is longer than
// the panel, and keeps it whole. Assistive technology reads the whole text as the panel's text.
class TStatusPanel : public QLabel {
    Q_OBJECT
public:
    explicit TStatusPanel(QWidget *parent);
    const QString &Whole() const { return FWhole; }
    void SetWhole(const QString &text);
    bool Named() const { return FNamed; }
    void SetName(const QString &name);

private:
    QString FWhole;
    bool FNamed = false;
};

// A status bar of panels: the given fixed widths (design units, see Design.h), then one panel
// that takes the rest. A text longer than its panel is elided with "…" and shown whole in the
// panel's tooltip. A panel given a name (SetPanelName) keeps it as its accessible name, so a
// change of its text (a clock's tick) sends nothing; an unnamed panel's name is its text.
class TStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit TStatusBar(std::initializer_list<int> fixedWidths, QWidget *parent = nullptr);
    int PanelCount() const { return static_cast<int>(FPanels.size()); }
    std::string PanelText(int index) const;
    void SetPanelText(int index, const std::string &text);
    void SetPanelName(int index, const QString &name);
    TStatusPanel *Panel(int index) const { return FPanels.at(static_cast<std::size_t>(index)); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void ShowPanel(int index);
    std::vector<TStatusPanel *> FPanels;
};

// A circle with a black outline and a fill colour; the fill is also its accessible
// description ("#rrggbb"), so the light can be read from outside. Its role is a picture; the
// window names it after what its colour means.
class TShape : public QWidget {
    Q_OBJECT
public:
    explicit TShape(QWidget *parent = nullptr);
    QColor BrushColor() const { return FBrush; }
    void SetBrushColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor FBrush = Qt::white;
};

// A label that grows and shrinks with its text (the class library's auto-size), however its
// text is set. Given a widest width, a longer text is shown elided with "…" and whole in its
// tooltip and accessible name.
class TLabel : public QLabel {
    Q_OBJECT
public:
    explicit TLabel(const QString &caption = QString(), QWidget *parent = nullptr);
    void SetCaption(const QString &caption);
    void SetText(const std::string &text); // Windows-1252
    std::string Text() const;
    QString Caption() const { return FCaption; } // the whole text, never elided
    // In pixels; 0 (the default) lets the label grow without end.
    void SetMaxWidth(int pixels);
    // QLabel's own setter, sized like the others.
    void setText(const QString &caption) { SetCaption(caption); }

private:
    QString FCaption;
    int FMaxWidth = 0;
};

// A flat button with a caption (">>", "<-") or an arrow glyph. Its accessible name is the
// caption, or "Nach oben" / "Nach unten" for the arrows, unless the window names it. It never
// takes the focus, unless the window makes it a tab stop: then Tab reaches it (a click still
// leaves the focus where it is) and Space presses it.
class TSpeedButton : public QToolButton {
    Q_OBJECT
public:
    TSpeedButton(const QString &caption, QWidget *parent);
    TSpeedButton(Qt::ArrowType arrow, QWidget *parent); // Qt::UpArrow or Qt::DownArrow
    void SetTabStop(bool tabStop);
};

// The look of an output field: read-only, the button face's colour, and a flat single-line
// border (or none). It is no tab stop, but a click still puts the focus into it.
enum class TFieldBorder { Flat, None };
void SetOutputLook(QLineEdit *edit, TFieldBorder border = TFieldBorder::Flat);
void SetOutputLook(QPlainTextEdit *memo, TFieldBorder border = TFieldBorder::Flat);
