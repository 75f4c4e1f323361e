// The rows of the process detail dialog's "网络连接" page: one row per protocol, local address
// and local port, with the remote end and the TCP state of the last update.
#pragma once
#include "controls/list_ctrl_data.h"

#include <kelbrycore/kelbrycore.h>

#include <string>

enum ConnectionColumn : int {
    kConnectionProtocol = 0,
    kConnectionLocalAddress = 1,
    kConnectionLocalPort = 2,
    kConnectionRemoteAddress = 3,
    kConnectionRemotePort = 4,
    kConnectionState = 5,
};

// Adds the six columns.
void InitConnectionColumns(CVistaListCtrl& list);

// The row of the item's protocol, local address and local port, each compared on its own;
// -1 when there is none.
int FindConnectionRow(const CVistaListCtrl& list, const EX_NETWORK_ITEM& item);
// Finds or appends the item's row and writes its remote end and state.
void UpdateConnectionRow(CVistaListCtrl& list, const EX_NETWORK_ITEM& item);
// Deletes the item's row; false when there is none.
bool RemoveConnectionRow(CVistaListCtrl& list, const EX_NETWORK_ITEM& item);

// The page's caption with the counts of all, TCP and other rows.
std::wstring ConnectionCaption(const CVistaListCtrl& list);
