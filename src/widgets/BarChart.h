#pragma once

// Horizontal bars, one a row, each as long as its value against the largest. Drawn only: the
// window puts the figures in labels beside it and says them all in its accessible description.

#include <QColor>
#include <QWidget>

#include <cstdint>
#include <vector>

class TBarChart : public QWidget {
public:
    explicit TBarChart(QWidget *parent = nullptr);
    // One colour a row, taken in turn when there are more values than colours.
    void SetColours(std::vector<QColor> colours);
    void SetValues(const std::vector<std::int64_t> &values);
    const std::vector<std::int64_t> &Values() const { return FValues; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::vector<std::int64_t> FValues;
    std::vector<QColor> FColours;
};
