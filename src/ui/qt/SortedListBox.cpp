/*
 * Keeps a QListWidget in m_less order by finding each new entry's row with a binary search.
 */
#include "SortedListBox.h"

SortedListBox::SortedListBox(Less less, QWidget *parent) : QListWidget(parent), m_less(std::move(less))
{
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void SortedListBox::addSorted(const QString &text)
{
    insertItem(insertionRow(text), text);
}

int SortedListBox::insertionRow(const QString &text) const
{
    int low = 0;
    int high = count();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        // A tie moves low past middle: adding B to A, B, C ends at row 2, after the B already
        // there.
        if (m_less(text, item(middle)->text()))
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}
