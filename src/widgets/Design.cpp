/*
 * Turns positions and sizes given in design units into pixels that suit a widget's font, and
 * creates controls already placed that way. A scale for each direction is measured from the font
 * once and kept by font key; the conversions multiply by it and round. The creating functions pass
 * the new control through the placing ones, which read its font at that moment, so a font changed
 * later moves nothing until the control is placed again.
 */
#include "widgets/Design.h"

#include "widgets/Controls.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QHash>
#include <QPushButton>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// The designed font is 13 pixels from ascent to descent; two labels that the design sizes to
// their text give its widths. The wider stretch of the two decides across.
constexpr double kDesignHeight = 13.0;
struct DesignText {
    const char16_t *text;
    double width;
};
constexpr DesignText kDesignTexts[] = {
    {u"Lektionen, die abgefragt werden sollen:", 186.0},
    {u"Lektionsname:", 69.0},
};

int mapped(double scale, int units)
{
    // Halves round away from zero: at a scale of 1.25, 2 units (2.5) give 3 pixels and -2 give -3.
    return static_cast<int>(std::lround(units * scale));
}

} // namespace

TDesign TDesign::Of(const QFont &font)
{
    // Shared by all callers without a lock, so calls must stay on one thread.
    static QHash<QString, TDesign> known;
    const QString key = font.key();
    if (auto it = known.constFind(key); it != known.constEnd())
        return *it;
    // Whole pixels, as the controls measure their texts.
    const QFontMetrics fm(font);
    // Starting at 1.0 keeps a narrow font from shrinking the design. If the second text measures
    // 92 pixels, its stretch is 92 / 69, about 1.33.
    double across = 1.0;
    for (const DesignText &t : kDesignTexts)
        across =
            std::max(across, static_cast<double>(fm.horizontalAdvance(QString::fromUtf16(t.text))) / t.width);
    TDesign d;
    d.FX = std::max(1.0, across);
    d.FY = std::max(1.0, static_cast<double>(fm.height()) / kDesignHeight);
    known.insert(key, d);
    return d;
}

TDesign TDesign::Of(const QWidget *widget)
{
    return Of(widget->font());
}

int TDesign::X(int units) const
{
    return mapped(FX, units);
}

int TDesign::Y(int units) const
{
    return mapped(FY, units);
}

QPoint TDesign::Point(QPoint units) const
{
    return {X(units.x()), Y(units.y())};
}

QSize TDesign::Size(QSize units) const
{
    return {X(units.width()), Y(units.height())};
}

QRect TDesign::Rect(QRect units) const
{
    // Both edges are mapped and the size is their difference, so rectangles that touch in the
    // design still touch. At 1.25, x 2 and width 2 run from 3 to 5, where a neighbour at x 4
    // begins; a width mapped alone would be 3 and overlap it.
    const int left = X(units.x());
    const int top = Y(units.y());
    return {left, top, X(units.x() + units.width()) - left, Y(units.y() + units.height()) - top};
}

void Place(QWidget *control, QRect units)
{
    control->setGeometry(TDesign::Of(control).Rect(units));
}

void PlaceAt(QWidget *control, QPoint units)
{
    control->move(TDesign::Of(control).Point(units));
}

QPushButton *NewButton(QWidget *parent, const char *name, const QString &caption, QRect units,
                       const QIcon &glyph)
{
    auto *b = new QPushButton(glyph, caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAccessibleName(StripAccel(caption));
    // Enter is the window's business (its default button), not that of a focused button's
    // neighbours.
    b->setAutoDefault(false);
    Place(b, units);
    return b;
}

QCheckBox *NewCheckBox(QWidget *parent, const char *name, const QString &caption, QRect units)
{
    auto *c = new QCheckBox(caption, parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setAccessibleName(StripAccel(caption));
    Place(c, units);
    return c;
}

TLabel *NewLabel(QWidget *parent, const char *name, const QString &caption, QPoint units)
{
    auto *l = new TLabel(caption, parent);
    l->setObjectName(QString::fromLatin1(name));
    // Only moved, since the label has sized itself to its caption.
    PlaceAt(l, units);
    return l;
}

TSpeedButton *NewSpeedButton(QWidget *parent, const char *name, const QString &caption, QRect units)
{
    auto *b = new TSpeedButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    Place(b, units);
    return b;
}

TSpeedButton *NewSpeedButton(QWidget *parent, const char *name, Qt::ArrowType arrow, QRect units)
{
    auto *b = new TSpeedButton(arrow, parent);
    b->setObjectName(QString::fromLatin1(name));
    Place(b, units);
    return b;
}

void SetButtonCaption(QAbstractButton *button, const QString &caption)
{
    button->setText(caption);
    // An explicit accessible name does not follow the text, so it is renewed here.
    button->setAccessibleName(StripAccel(caption));
}
