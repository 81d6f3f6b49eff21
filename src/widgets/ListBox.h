#pragma once

// A list box of Windows-1252 items on a model and a list view: the items live in one vector
// of bytes, so replacing a million of them is one model reset, not a million widget items.

#include <QAbstractListModel>
#include <QListView>

#include <string>
#include <vector>

class TListBoxModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    const std::vector<std::string> &Items() const { return FItems; }
    void SetItems(std::vector<std::string> items);
    void Add(std::string item);
    void Insert(int index, std::string item);
    void SetItem(int index, std::string item);
    void Delete(int index);

private:
    std::vector<std::string> FItems;
};

// Single selection, unsorted. ItemIndex is the selected item or -1: the row Qt makes
// current when the list gets the focus is not a selection. Enter and Esc pass on to the
// window, which presses its default and cancel buttons. Only while the list has the focus
// is one of its rows current, so no item claims the focus for assistive technology once the
// focus has left; the list tells the label whose buddy it is.
class TListBox : public QListView {
    Q_OBJECT
public:
    explicit TListBox(QWidget *parent = nullptr);

    int Count() const;
    const std::vector<std::string> &Items() const; // not a copy
    std::string Item(int index) const;             // empty when there is no such item

    // Replaces every item in one step; nothing is selected afterwards. Callers that refill
    // after each change move their vector in.
    void SetItems(std::vector<std::string> items);
    void Add(std::string item);
    void Insert(int index, std::string item);  // index clamped to 0..Count()
    void SetItem(int index, std::string item); // no such item: nothing
    void Delete(int index); // no such item: nothing; a selection behind it moves up with it
    void Clear();

    int ItemIndex() const;
    // Selects an item (-1 or an index outside: nothing selected) and scrolls it into view.
    // Click does not run: only the user's clicks and keys raise it.
    void SetItemIndex(int index);

signals:
    void Click();    // the user clicked an item or moved the selection by key
    void DblClick(); // the user double-clicked into the list

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    TListBoxModel *FModel;
};
