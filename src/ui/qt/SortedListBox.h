#pragma once

#include <QListWidget>
#include <QString>

#include <functional>

// A list box that keeps its entries in the order of a comparison, whatever order they come in;
// an entry goes after the entries it ties with.
class SortedListBox : public QListWidget
{
    Q_OBJECT

public:
    using Less = std::function<bool(const QString &, const QString &)>;

    explicit SortedListBox(Less less, QWidget *parent = nullptr);

    void addSorted(const QString &text);

private:
    [[nodiscard]] int insertionRow(const QString &text) const;

    Less m_less;
};
