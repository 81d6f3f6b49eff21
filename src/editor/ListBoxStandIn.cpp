/*
 * Keeps byte strings in a flat model and shows them as single-selection rows. A refill resets the
 * model, which also drops the selection, so a caller that wants a row selected sets it again
 * afterwards. Clicks and key presses lead to Click, while SetItemIndex emits nothing itself.
 */
#include "editor/ListBoxStandIn.h"

#include "platform/Win1252.h"

#include <QKeyEvent>

void TListModel::SetItems(std::vector<std::string> items)
{
    beginResetModel();
    FItems = std::move(items);
    endResetModel();
}

int TListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : static_cast<int>(FItems.size());
}

QVariant TListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() ||
        (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    // Text is converted only for rows the view asks for.
    return W1252ToQString(FItems[static_cast<std::size_t>(index.row())]);
}

TListBox::TListBox(QWidget *parent) : QListView(parent), FModel(new TListModel(this))
{
    setModel(FModel);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(this, &QListView::clicked, this, [this] { emit Click(); });
    connect(this, &QListView::doubleClicked, this, [this] { emit DblClick(); });
}

void TListBox::SetItems(std::vector<std::string> items)
{
    FModel->SetItems(std::move(items));
}

int TListBox::Count() const
{
    return FModel->rowCount();
}

std::string TListBox::Item(int index) const
{
    return FModel->Items().at(static_cast<std::size_t>(index));
}

int TListBox::ItemIndex() const
{
    const QModelIndex current = currentIndex();
    // Qt can keep a current row that is no longer selected; that counts as no selection.
    if (!current.isValid() || !selectionModel()->isSelected(current))
        return -1;
    return current.row();
}

void TListBox::SetItemIndex(int index)
{
    if (index < 0 || index >= Count()) {
        selectionModel()->clear();
        return;
    }
    const QModelIndex i = FModel->index(index);
    selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
    scrollTo(i);
}

void TListBox::keyPressEvent(QKeyEvent *event)
{
    // Compared after the base class has moved the selection: Down on the last row gives no Click.
    const int before = ItemIndex();
    QListView::keyPressEvent(event);
    if (ItemIndex() != before && ItemIndex() >= 0)
        emit Click();
}
