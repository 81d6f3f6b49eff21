#include "widgets/ListBox.h"

#include "platform/Win1252.h"
#include "widgets/Accessible.h"

#include <QFontMetrics>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {
bool inRange(int index, std::size_t size)
{
    return index >= 0 && static_cast<std::size_t>(index) < size;
}

// The style centres a row's text on the font's height, from ascent to descent; the dots
// and accents of capitals ("Übung") and some descenders reach beyond that, and the row
// clips them. A row gets the font's height plus twice the larger overhang, so that the
// centred text keeps both ends whole.
int wholeTextHeight(const QFont &font)
{
    static QHash<QString, int> known;
    const QString key = font.key();
    if (auto it = known.constFind(key); it != known.constEnd())
        return *it;
    const QFontMetrics fm(font);
    const QRect ink = fm.tightBoundingRect(QStringLiteral("ÄÖÜÉÂÅÇgjpqy|"));
    const int above = std::max(0, -ink.top() - fm.ascent());
    const int below = std::max(0, ink.bottom() + 1 - fm.descent());
    const int height = fm.height() + 2 * std::max(above, below);
    known.insert(key, height);
    return height;
}

class TRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // What the style adds around the text stays added.
        const int margins = std::max(0, size.height() - option.fontMetrics.height());
        size.setHeight(std::max(size.height(), wholeTextHeight(option.font) + margins));
        return size;
    }
};
} // namespace

// --- TListBoxModel

int TListBoxModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: the rows hang below the invalid root index, and an item asked for its
    // children answers 0.
    return parent.isValid() ? 0 : static_cast<int>(FItems.size());
}

QVariant TListBoxModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !inRange(index.row(), FItems.size()))
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return W1252ToQString(FItems[static_cast<std::size_t>(index.row())]);
    return {};
}

void TListBoxModel::SetItems(std::vector<std::string> items)
{
    // The reset makes the view drop its selection and current row, which is why nothing is
    // selected after SetItems or Clear.
    beginResetModel();
    FItems = std::move(items);
    endResetModel();
}

void TListBoxModel::Add(std::string item)
{
    Insert(static_cast<int>(FItems.size()), std::move(item));
}

void TListBoxModel::Insert(int index, std::string item)
{
    // Clamped before the row is announced, since the announced row must be the one filled: with 3
    // items, -5 becomes 0 and 10 becomes 3, which appends.
    index = std::clamp(index, 0, static_cast<int>(FItems.size()));
    beginInsertRows(QModelIndex(), index, index);
    FItems.insert(FItems.begin() + index, std::move(item));
    endInsertRows();
}

void TListBoxModel::SetItem(int index, std::string item)
{
    if (!inRange(index, FItems.size()))
        return;
    FItems[static_cast<std::size_t>(index)] = std::move(item);
    const QModelIndex at = this->index(index);
    emit dataChanged(at, at);
}

void TListBoxModel::Delete(int index)
{
    if (!inRange(index, FItems.size()))
        return;
    beginRemoveRows(QModelIndex(), index, index);
    FItems.erase(FItems.begin() + index);
    endRemoveRows();
}

// --- TListBox

TListBox::TListBox(QWidget *parent) : QListView(parent), FModel(new TListBoxModel(this))
{
    InstallAccessibleInterfaces();
    setModel(FModel);
    setItemDelegate(new TRowDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Every row is one line of text: the view need not measure a million of them.
    setUniformItemSizes(true);
    setLayoutMode(QListView::SinglePass);
}

int TListBox::Count() const
{
    return static_cast<int>(FModel->Items().size());
}

const std::vector<std::string> &TListBox::Items() const
{
    return FModel->Items();
}

std::string TListBox::Item(int index) const
{
    return inRange(index, Items().size()) ? Items()[static_cast<std::size_t>(index)] : std::string();
}

void TListBox::SetItems(std::vector<std::string> items)
{
    FModel->SetItems(std::move(items));
}

void TListBox::Add(std::string item)
{
    FModel->Add(std::move(item));
}

void TListBox::Insert(int index, std::string item)
{
    FModel->Insert(index, std::move(item));
}

void TListBox::SetItem(int index, std::string item)
{
    FModel->SetItem(index, std::move(item));
}

void TListBox::Delete(int index)
{
    // The view would make a neighbour current and selected; the class library's list
    // selects nothing after its selected item went.
    if (index == ItemIndex())
        selectionModel()->clear();
    FModel->Delete(index);
}

void TListBox::Clear()
{
    FModel->SetItems({});
}

int TListBox::ItemIndex() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.constFirst().row();
}

void TListBox::SetItemIndex(int index)
{
    if (!inRange(index, Items().size())) {
        // The current row may stay where it is; ItemIndex still gives -1 because it looks at the
        // selection, and keyPressEvent deals with a current row that is not selected.
        selectionModel()->clearSelection();
        return;
    }
    const QModelIndex at = FModel->index(index);
    selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
    scrollTo(at);
}

void TListBox::mousePressEvent(QMouseEvent *event)
{
    QListView::mousePressEvent(event);
    // A press on the empty area below the last row gives an invalid index and no Click; a press on
    // the item already selected does raise it.
    if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid())
        emit Click();
}

void TListBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    QListView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit DblClick();
}

void TListBox::keyPressEvent(QKeyEvent *event)
{
    // Enter on the number pad carries the keypad modifier, so that is masked out; Enter with Ctrl
    // or Shift still goes to the view.
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (mods == Qt::NoModifier && (enter || event->key() == Qt::Key_Escape)) {
        // The window's default and cancel buttons, not the view's activation.
        event->ignore();
        return;
    }
    const int before = ItemIndex();
    // With nothing selected the first move selects the first item, not the one after the
    // row Qt made current on focus.
    if (before < 0)
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    QListView::keyPressEvent(event);
    // A key that leaves the selection alone, such as Down on the last row, raises no Click.
    if (ItemIndex() != before)
        emit Click();
}

void TListBox::focusInEvent(QFocusEvent *event)
{
    // Back where the selection is, not on the first row Qt would make current.
    const int selected = ItemIndex();
    if (selected >= 0)
        selectionModel()->setCurrentIndex(FModel->index(selected), QItemSelectionModel::NoUpdate);
    QListView::focusInEvent(event);
}

void TListBox::focusOutEvent(QFocusEvent *event)
{
    QListView::focusOutEvent(event);
    // A current row tells assistive technology that it has the focus.
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}
