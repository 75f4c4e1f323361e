#include "controls/list_columns.h"

void AddColumns(CVistaListCtrl& list, const ListColumnEntry* table, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const ListColumnEntry& entry = table[i];
        list.AddColumn(entry.title, entry.width, -1, entry.fixed ? TRUE : FALSE, entry.type, entry.flags);
    }
}

void SortItemsInOrder(CVistaListCtrl& list, int column, ListSortOrder order) {
    switch (order) {
        case ListSortOrder::Text:
            list.SortItemsByText(column);
            break;
        case ListSortOrder::Size:
            list.SortItemsBySize(column);
            break;
        case ListSortOrder::Percent:
            list.SortItemsByPercent(column);
            break;
    }
}
