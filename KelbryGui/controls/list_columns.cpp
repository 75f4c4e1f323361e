#include "controls/list_columns.h"

void AddColumns(CVistaListCtrl& list, const ListColumnSpec* specs, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const ListColumnSpec& spec = specs[i];
        list.AddColumn(spec.title, spec.width, -1, spec.fixed ? TRUE : FALSE, spec.type, spec.flags);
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
