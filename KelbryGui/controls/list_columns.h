// A list's columns made from its column table (ListColumnSpec rows, in creation order), and its
// rows sorted by a column as the table says.
#pragma once
#include "controls/list_ctrl_data.h"

#include <cstddef>

void AddColumns(CVistaListCtrl& list, const ListColumnSpec* specs, size_t count);

template <size_t N>
void AddColumns(CVistaListCtrl& list, const ListColumnSpec (&specs)[N]) {
    AddColumns(list, specs, N);
}

// Sorts the rows by the column (creation index) in the given order.
void SortItemsInOrder(CVistaListCtrl& list, int column, ListSortOrder order);

// Sorts the rows by the column in the order of its row of the table; a column that the table
// does not hold sorts as text.
template <size_t N>
void SortItemsByTable(CVistaListCtrl& list, const ListColumnSpec (&specs)[N], int column) {
    const bool known = column >= 0 && static_cast<size_t>(column) < N;
    SortItemsInOrder(list, column, known ? specs[column].order : ListSortOrder::Text);
}
