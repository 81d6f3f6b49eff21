#pragma once

// Controls aligned to an edge of their container or filling what the edges leave, and the
// panel that holds them. A container re-aligns its controls whenever it changes size.

#include <QFrame>

class QWidget;

// None keeps the control where it was placed. Top and Bottom keep the control's height,
// Left and Right its width; Client fills the rest.
enum class TAlign { None, Top, Bottom, Left, Right, Client };

// Aligns a control within its parent. Controls of one edge are stacked from that edge inwards
// in the order they were aligned (the first bottom control lies at the very bottom); the
// edges are taken in the order Top, Bottom, Left, Right, and the Client control gets the
// rest. Hidden controls take no room. Re-aligns at once.
void SetAlign(QWidget *control, TAlign align);
TAlign Align(const QWidget *control);
// Lays out the aligned controls of a container again (after a control's height or width
// was changed by the program).
void Realign(QWidget *container);

// A panel without caption; no bevel. Resize runs after its aligned controls are placed.
class TPanel : public QFrame {
    Q_OBJECT
public:
    explicit TPanel(QWidget *parent = nullptr);

signals:
    void Resize(); // connect through ConnectHandler, so the handler runs through the guard

protected:
    void resizeEvent(QResizeEvent *event) override;
};
