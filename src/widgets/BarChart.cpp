/*
 * Paints a framed row of horizontal bars scaled to the largest value. The setters only store their
 * data and ask for a repaint, so they can be called in either order.
 */
#include "widgets/BarChart.h"

#include <QPainter>

#include <algorithm>

TBarChart::TBarChart(QWidget *parent) : QWidget(parent) {}

void TBarChart::SetColours(std::vector<QColor> colours)
{
    FColours = std::move(colours);
    update();
}

void TBarChart::SetValues(const std::vector<std::int64_t> &values)
{
    FValues = values;
    update();
}

void TBarChart::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    p.setPen(palette().mid().color());
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    if (FValues.empty())
        return;
    // At least 1, so that values that are all zero do not divide by zero.
    const std::int64_t largest = std::max<std::int64_t>(1, *std::max_element(FValues.begin(), FValues.end()));
    const int rows = static_cast<int>(FValues.size());
    const double rowHeight = static_cast<double>(height()) / rows;
    // Leaves 4 pixels at each side: at width 216 the room is 208, and a value of 5 against 20 gets
    // 52.
    const int room = width() - 8;
    for (int i = 0; i < rows; ++i) {
        const std::int64_t value = FValues[static_cast<std::size_t>(i)];
        // A bar of any value above nothing is seen, however small against the largest.
        int length = static_cast<int>(static_cast<double>(value) * room / static_cast<double>(largest));
        if (value > 0)
            length = std::max(length, 2);
        const QRectF bar(4, i * rowHeight + rowHeight * 0.2, length, rowHeight * 0.6);
        // Without colours the palette's highlight is used, which also keeps the modulo from
        // dividing by zero.
        const QColor colour = FColours.empty() ? palette().highlight().color()
                                               : FColours[static_cast<std::size_t>(i) % FColours.size()];
        p.fillRect(bar, colour);
    }
}
