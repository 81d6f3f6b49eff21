#include "shell/Pictures.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace {

// The classic 16-colour palette.
const QList<QRgb> &palette16()
{
    static const QList<QRgb> colours = {
        qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
        qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
        qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
        qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255),
    };
    return colours;
}

QImage to16Colours(const QImage &image)
{
    return image.convertToFormat(QImage::Format_Indexed8, palette16(), Qt::ThresholdDither | Qt::AvoidDither);
}

// An open book in navy with white pages, a red bookmark and a yellow "M" on the left page,
// drawn into a square of the given side at the given place.
void drawBook(QPainter &p, int x, int y, int side)
{
    const qreal s = side / 32.0;
    p.save();
    p.translate(x, y);
    p.scale(s, s);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 128)); // cover
    p.drawRect(1, 6, 30, 22);
    p.setBrush(Qt::white); // pages
    p.drawRect(3, 4, 12, 22);
    p.drawRect(17, 4, 12, 22);
    p.setBrush(QColor(128, 128, 128)); // spine
    p.drawRect(15, 5, 2, 22);
    p.setBrush(QColor(255, 0, 0)); // bookmark
    p.drawPolygon(QPolygon({{22, 4}, {26, 4}, {26, 30}, {24, 27}, {22, 30}}));
    p.setPen(QPen(QColor(128, 128, 0), 0)); // lines of text on the right page
    for (int line = 9; line <= 21; line += 4)
        p.drawLine(18, line, 21, line);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 0)); // the "M"
    p.drawPolygon(QPolygon({{4, 22},
                            {4, 8},
                            {7, 8},
                            {9, 14},
                            {11, 8},
                            {14, 8},
                            {14, 22},
                            {12, 22},
                            {12, 13},
                            {10, 19},
                            {8, 19},
                            {6, 13},
                            {6, 22}}));
    p.restore();
}

QImage buttonPicture(const QString &word)
{
    // Silver is the button face; the bottom-left pixel keeps it, as glyphs expect.
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(QColor(192, 192, 192));
    QPainter p(&image);
    drawBook(p, 6, 0, 20);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(10);
    font.setStyleStrategy(QFont::NoAntialias);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRect(0, 20, 32, 12), Qt::AlignHCenter | Qt::AlignVCenter, word);
    p.end();
    return to16Colours(image);
}

} // namespace

QImage LogoPicture()
{
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(QColor(0, 128, 128));
    QPainter p(&image);
    drawBook(p, 0, 0, 32);
    p.end();
    return to16Colours(image);
}

QImage LogoIcon(int side)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(QColor(0, 128, 128));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawBook(p, 0, 0, side);
    p.end();
    return image;
}

QImage EditPicture()
{
    return buttonPicture(QStringLiteral("edit"));
}

QImage TrainPicture()
{
    return buttonPicture(QStringLiteral("train"));
}
