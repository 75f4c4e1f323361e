// A list's columns made from its column table (ListColumnEntry rows, in creation order), and its
// rows sorted by a column as the table says.
#pragma once
#include "controls/list_ctrl_data.h"

#include <cstddef>

void AddColumns(CVistaListCtrl& list, const ListColumnEntry* table, size_t count);

template <size_t N>
void AddColumns(CVistaListCtrl& list, const ListColumnEntry (&table)[N]) {
    AddColumns(list, table, N);
}

// Sorts the rows by the column (creation index) in the given order.
void SortItemsInOrder(CVistaListCtrl& list, int column, ListSortOrder order);

// Sorts the rows by the column in the order of its row of the table; a column that the table
// does not hold sorts as text.
template <size_t N>
void SortItemsByTable(CVistaListCtrl& list, const ListColumnEntry (&table)[N], int column) {
    const bool known = column >= 0 && static_cast<size_t>(column) < N;
    SortItemsInOrder(list, column, known ? table[column].order : ListSortOrder::Text);
}
