#include "monitor/process_detail_connection_rows.h"

#include "controls/list_columns.h"

#include <cstdio>

namespace {

const ListColumnEntry kConnectionColumns[] = {
    {L"连接类型", 80, false, kListCellText, kListAlignLeft}, {L"本地地址", 140, false, kListCellText, kListAlignLeft},
    {L"本地端口", 80, false, kListCellText, kListAlignLeft}, {L"远程地址", 140, false, kListCellText, kListAlignLeft},
    {L"远程端口", 80, false, kListCellText, kListAlignLeft}, {L"状态", 90, false, kListCellText, kListAlignLeft},
};

std::wstring Text(PMX_STRING text) { return text ? std::wstring(text->Buffer, MX_STRING_CCH(text)) : std::wstring(); }

// The three parts of a row's key, in column order.
struct ConnectionKey {
    std::wstring protocol;
    std::wstring localAddress;
    std::wstring localPort;
};

ConnectionKey KeyOf(const EX_NETWORK_ITEM& item) {
    return {exGetProtocolTypeName(item.ProtocolType), Text(item.LocalAddressString), Text(item.LocalPortString)};
}

bool RowHasKey(const CVistaListCtrl& list, int row, const ConnectionKey& key) {
    return list.GetItemText(row, kConnectionProtocol) == key.protocol &&
           list.GetItemText(row, kConnectionLocalAddress) == key.localAddress &&
           list.GetItemText(row, kConnectionLocalPort) == key.localPort;
}

int FindRowWithKey(const CVistaListCtrl& list, const ConnectionKey& key) {
    for (int row = 0; row < list.GetItemCount(); ++row)
        if (RowHasKey(list, row, key)) return row;
    return -1;
}

}  // namespace

void InitConnectionColumns(CVistaListCtrl& list) { AddColumns(list, kConnectionColumns); }

int FindConnectionRow(const CVistaListCtrl& list, const EX_NETWORK_ITEM& item) {
    return FindRowWithKey(list, KeyOf(item));
}

void UpdateConnectionRow(CVistaListCtrl& list, const EX_NETWORK_ITEM& item) {
    const ConnectionKey key = KeyOf(item);
    int row = FindRowWithKey(list, key);
    if (row < 0) {
        row = list.InsertItem(key.protocol.c_str());
        if (row < 0) return;
        list.SetItemText(row, kConnectionLocalAddress, key.localAddress.c_str());
        list.SetItemText(row, kConnectionLocalPort, key.localPort.c_str());
    }
    const std::wstring remote =
        MX_STRING_CCH(item.RemoteHostString) ? Text(item.RemoteHostString) : Text(item.RemoteAddressString);
    list.SetItemText(row, kConnectionRemoteAddress, remote.c_str());
    list.SetItemText(row, kConnectionRemotePort, Text(item.RemotePortString).c_str());
    list.SetItemText(row, kConnectionState, exGetTcpStateName(item.State));
}

bool RemoveConnectionRow(CVistaListCtrl& list, const EX_NETWORK_ITEM& item) {
    const int row = FindConnectionRow(list, item);
    return row >= 0 && list.DeleteItem(row);
}

std::wstring ConnectionCaption(const CVistaListCtrl& list) {
    const int rows = list.GetItemCount();
    int tcp = 0;
    for (int row = 0; row < rows; ++row)
        if (_wcsicmp(list.GetItemText(row, kConnectionProtocol).c_str(), L"TCP") == 0) ++tcp;
    wchar_t caption[512];
    swprintf(caption, 512,
             L"<FONT COLOR=\"#0x000000\">此进程建立</FONT><FONT COLOR=\"#0xFF0000\">%d</FONT>"
             L"<FONT COLOR=\"#0x000000\">个网络连接,"
             L"其中TCP连接</FONT><FONT COLOR=\"#0xFF0000\">%d</FONT><FONT COLOR=\"#0x000000\">个,"
             L"UDP连接</FONT><FONT COLOR=\"#0xFF0000\">%d</FONT><FONT COLOR=\"#0x000000\">个</FONT>",
             rows, tcp, rows - tcp);
    return caption;
}
