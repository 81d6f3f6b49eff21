/*
 * Places child widgets along the edges of their parent without a Qt layout. A control's alignment
 * is a dynamic property on the control itself, while one TAligner per container keeps the order of
 * its controls. SetAlign writes the property before it calls the aligner, because Arrange reads it
 * back through Align. After that a resize of the container, a control shown or hidden, or a call
 * of Realign runs Arrange again.
 */
#include "widgets/Panels.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

const char *const kAlignProperty = "merkwerkAlign";

// Lives as a child of the container, watches its size and its controls' visibility.
class TAligner : public QObject {
public:
    explicit TAligner(QWidget *container) : QObject(container), FContainer(container)
    {
        setObjectName(QStringLiteral("merkwerkAligner"));
        container->installEventFilter(this);
    }

    static TAligner *Of(QWidget *container, bool create)
    {
        // Direct children only: a panel nested in this container may have an aligner of its own,
        // which must not be found here.
        auto *found =
            container->findChild<TAligner *>(QStringLiteral("merkwerkAligner"), Qt::FindDirectChildrenOnly);
        if (!found && create)
            found = new TAligner(container);
        return found;
    }

    void Set(QWidget *control, TAlign align)
    {
        // Taken out and appended, so aligning a control again makes it the last, innermost one of
        // its edge and never lists it twice.
        FControls.erase(std::remove(FControls.begin(), FControls.end(), control), FControls.end());
        if (align != TAlign::None) {
            FControls.emplace_back(control);
            control->installEventFilter(this);
        } else {
            control->removeEventFilter(this);
        }
        Arrange();
    }

    void Arrange()
    {
        // Each edge cuts its share off `rest`: in 200 x 100, a Top control 20 high and a Left one
        // 50 wide leave the Client control 150 x 80 at (50, 20).
        QRect rest = FContainer->contentsRect();
        for (TAlign edge : {TAlign::Top, TAlign::Bottom, TAlign::Left, TAlign::Right, TAlign::Client}) {
            for (const QPointer<QWidget> &c : FControls) {
                // isHidden rather than isVisible: controls of a container not yet shown are
                // invisible but still need their places.
                if (!c || c->isHidden() || Align(c) != edge)
                    continue;
                // A control takes no more than is left: one 50 high with 30 left keeps its height
                // but uses up 30.
                const int h = std::min(c->height(), std::max(rest.height(), 0));
                const int w = std::min(c->width(), std::max(rest.width(), 0));
                switch (edge) {
                case TAlign::Top:
                    c->setGeometry(rest.x(), rest.y(), rest.width(), c->height());
                    rest.setTop(rest.top() + h);
                    break;
                case TAlign::Bottom:
                    // QRect::bottom() is the last row inside, hence the + 1: in rows 0 to 99 a
                    // control 20 high starts at 80.
                    c->setGeometry(rest.x(), rest.bottom() + 1 - c->height(), rest.width(), c->height());
                    rest.setBottom(rest.bottom() - h);
                    break;
                case TAlign::Left:
                    c->setGeometry(rest.x(), rest.y(), c->width(), rest.height());
                    rest.setLeft(rest.left() + w);
                    break;
                case TAlign::Right:
                    c->setGeometry(rest.right() + 1 - c->width(), rest.y(), c->width(), rest.height());
                    rest.setRight(rest.right() - w);
                    break;
                case TAlign::Client:
                    c->setGeometry(rest.x(), rest.y(), std::max(rest.width(), 0), std::max(rest.height(), 0));
                    break;
                case TAlign::None:
                    break;
                }
            }
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const auto type = event->type();
        if (watched == FContainer) {
            if (type == QEvent::Resize)
                Arrange();
        } else if (type == QEvent::ShowToParent || type == QEvent::HideToParent) {
            Arrange();
        }
        // The event goes on to the container, so TPanel::resizeEvent emits Resize after Arrange
        // has run.
        return false;
    }

private:
    QWidget *FContainer;
    std::vector<QPointer<QWidget>> FControls;
};

} // namespace

void SetAlign(QWidget *control, TAlign align)
{
    control->setProperty(kAlignProperty, static_cast<int>(align));
    if (QWidget *container = control->parentWidget()) {
        if (TAligner *aligner = TAligner::Of(container, align != TAlign::None))
            aligner->Set(control, align);
    }
}

TAlign Align(const QWidget *control)
{
    bool ok = false;
    const int value = control->property(kAlignProperty).toInt(&ok);
    return ok ? static_cast<TAlign>(value) : TAlign::None;
}

void Realign(QWidget *container)
{
    if (TAligner *aligner = TAligner::Of(container, false))
        aligner->Arrange();
}

TPanel::TPanel(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
}

void TPanel::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    emit Resize();
}
