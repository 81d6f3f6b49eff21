#pragma once

// The one way the windows place their controls. Positions and sizes are given in design
// units, the pixels of the font the windows were designed for (8 points, 13 pixels high). A
// font no larger than that keeps every design unit one pixel; a larger font stretches the
// units by its own metrics, the way a form is scaled to the screen's font: across by the
// wider stretch of two texts whose designed widths are known (a label and a long caption),
// down by its height. Nothing ever shrinks below one pixel per unit.

#include <QIcon>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QCheckBox;
class QFont;
class QPushButton;
class QAbstractButton;
class QWidget;
class TLabel;
class TSpeedButton;

class TDesign {
public:
    static TDesign Of(const QFont &font);
    static TDesign Of(const QWidget *widget); // by the widget's own font

    double ScaleX() const { return FX; }
    double ScaleY() const { return FY; }
    int X(int units) const; // a position or length across
    int Y(int units) const; // a position or length down
    QPoint Point(QPoint units) const;
    QSize Size(QSize units) const;
    // Both edges are mapped, so that controls that touch in design units touch on the screen.
    QRect Rect(QRect units) const;

private:
    double FX = 1.0;
    double FY = 1.0;
};

// Places a control by its position and size in design units.
void Place(QWidget *control, QRect units);
// Moves a control to a position in design units; its size stays.
void PlaceAt(QWidget *control, QPoint units);

// Controls as every window builds them: with their object name, their accessible name (the
// caption without its access-key mark), placed in design units.
QPushButton *NewButton(QWidget *parent, const char *name, const QString &caption, QRect units,
                       const QIcon &glyph = QIcon());
QCheckBox *NewCheckBox(QWidget *parent, const char *name, const QString &caption, QRect units);
// A label that sizes itself to its text, placed at its top-left corner.
TLabel *NewLabel(QWidget *parent, const char *name, const QString &caption, QPoint units);
TSpeedButton *NewSpeedButton(QWidget *parent, const char *name, const QString &caption, QRect units);
TSpeedButton *NewSpeedButton(QWidget *parent, const char *name, Qt::ArrowType arrow, QRect units);
// Any other control: made with its parent, named and placed.
template <typename Control> Control *NewControl(QWidget *parent, const char *name, QRect units)
{
    auto *c = new Control(parent);
    c->setObjectName(QString::fromLatin1(name));
    Place(c, units);
    return c;
}

// A button's caption set by the program: the accessible name follows it.
void SetButtonCaption(QAbstractButton *button, const QString &caption);
