#pragma once

// A list box over a model, so that a list of 100,000 words is replaced at once. ItemIndex is
// -1 while nothing is selected; Click reports only what the user did.

#include <QAbstractListModel>
#include <QListView>

#include <string>
#include <vector>

class TListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void SetItems(std::vector<std::string> items);
    const std::vector<std::string> &Items() const { return FItems; }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    std::vector<std::string> FItems;
};

class TListBox : public QListView {
    Q_OBJECT
public:
    explicit TListBox(QWidget *parent = nullptr);

    void SetItems(std::vector<std::string> items);
    void Clear() { SetItems({}); }
    int Count() const;
    std::string Item(int index) const;
    int ItemIndex() const;
    void SetItemIndex(int index);

signals:
    void Click();
    void DblClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    TListModel *FModel;
};
