// Message boxes for failures, the small line graph and colour helpers.
#include <mobrelix/mobrelix.h>
#include <string>
#include <vector>

namespace {

std::wstring SystemMessage(DWORD code, HMODULE source) {
    PWSTR text = nullptr;
    DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS |
                  (source ? FORMAT_MESSAGE_FROM_HMODULE : FORMAT_MESSAGE_FROM_SYSTEM);
    DWORD n = FormatMessageW(flags, source, code, 0, reinterpret_cast<PWSTR>(&text), 0, nullptr);
    std::wstring message;
    if (n && text) {
        message.assign(text, n);
        while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
            message.pop_back();
    }
    if (text) LocalFree(text);
    return message;
}

// The text of a status: the system's message for it, else its code.
std::wstring StatusText(NTSTATUS status, ULONG win32Result) {
    WCHAR code[32];
    if (status != 0) {
        std::wstring message = SystemMessage(static_cast<DWORD>(status), GetModuleHandleW(L"ntdll.dll"));
        if (message.empty()) {
            using ToDos = ULONG(WINAPI*)(NTSTATUS);
            auto toDos = reinterpret_cast<ToDos>(
                reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlNtStatusToDosError")));
            if (toDos) message = SystemMessage(toDos(status), nullptr);
        }
        if (!message.empty()) return message;
        _snwprintf(code, ARRAYSIZE(code), L"0x%08lx", static_cast<unsigned long>(status));
        code[ARRAYSIZE(code) - 1] = 0;
        return code;
    }
    if (win32Result != 0) {
        std::wstring message = SystemMessage(win32Result, nullptr);
        if (!message.empty()) return message;
        _snwprintf(code, ARRAYSIZE(code), L"%lu", static_cast<unsigned long>(win32Result));
        code[ARRAYSIZE(code) - 1] = 0;
        return code;
    }
    return std::wstring();
}

int ShowStatusBox(HWND owner, PCWSTR message, NTSTATUS status, ULONG win32Result, UINT buttons) {
    std::wstring text = message ? message : L"";
    std::wstring detail = StatusText(status, win32Result);
    if (!detail.empty()) {
        if (!text.empty()) text += L"\r\n\r\n";
        text += detail;
    }
    return MessageBoxW(owner, text.c_str(), L"Torvane", buttons | MB_ICONERROR);
}

LONG SampleY(const FLOAT* data, ULONG i, ULONG height) {
    float v = data ? data[i] : 0.0f;
    if (!(v > 0.0f)) v = 0.0f;  // also catches NaN
    if (v > 1.0f) v = 1.0f;
    return static_cast<LONG>(height) - static_cast<LONG>(v * static_cast<float>(height) + 0.5f);
}

void FillAndStroke(HDC hdc, const std::vector<POINT>& top, LONG height, COLORREF fill, COLORREF line) {
    std::vector<POINT> area(top);
    area.push_back({top.back().x, height});
    area.push_back({top.front().x, height});
    HBRUSH brush = CreateSolidBrush(fill);
    HPEN fillPen = CreatePen(PS_SOLID, 1, fill);
    HGDIOBJ oldBrush = SelectObject(hdc, brush);
    HGDIOBJ oldPen = SelectObject(hdc, fillPen);
    Polygon(hdc, area.data(), static_cast<int>(area.size()));
    HPEN linePen = CreatePen(PS_SOLID, 1, line);
    SelectObject(hdc, linePen);
    Polyline(hdc, top.data(), static_cast<int>(top.size()));
    SelectObject(hdc, oldPen);
    SelectObject(hdc, oldBrush);
    DeleteObject(linePen);
    DeleteObject(fillPen);
    DeleteObject(brush);
}

}  // namespace

MOBRELIX_API VOID GuirtlShowStatus(HWND Owner, PCWSTR Message, NTSTATUS Status, ULONG Win32Result) {
    ShowStatusBox(Owner, Message, Status, Win32Result, MB_OK);
}

MOBRELIX_API BOOLEAN GuirtlShowContinueStatus(HWND Owner, PCWSTR Message, NTSTATUS Status, ULONG Win32Result) {
    // Only the OK button gives TRUE; cancelling, or a box that couldn't be shown, counts as don't
    // continue.
    return ShowStatusBox(Owner, Message, Status, Win32Result, MB_OKCANCEL) == IDOK;
}

MOBRELIX_API VOID GuirtlDrawGraph(HDC Hdc, const MX_GRAPH_DRAW_INFO* DrawInfo) {
    if (!Hdc || !DrawInfo || DrawInfo->Width == 0 || DrawInfo->Height == 0) return;
    const MX_GRAPH_DRAW_INFO& g = *DrawInfo;
    LONG width = static_cast<LONG>(g.Width), height = static_cast<LONG>(g.Height);
    RECT all = {0, 0, width, height};
    HBRUSH back = CreateSolidBrush(g.BackColor);
    FillRect(Hdc, &all, back);
    DeleteObject(back);

    if ((g.Flags & MX_GRAPH_USE_GRID) && (g.GridWidth || g.GridHeight)) {
        HPEN grid = CreatePen(PS_SOLID, 1, g.GridColor);
        HGDIOBJ old = SelectObject(Hdc, grid);
        for (LONG x = width - 1; g.GridWidth && x >= 0; x -= static_cast<LONG>(g.GridWidth)) {
            MoveToEx(Hdc, x, 0, nullptr);
            LineTo(Hdc, x, height);
        }
        for (LONG y = height - 1; g.GridHeight && y >= 0; y -= static_cast<LONG>(g.GridHeight)) {
            MoveToEx(Hdc, 0, y, nullptr);
            LineTo(Hdc, width, y);
        }
        SelectObject(Hdc, old);
        DeleteObject(grid);
    }

    if (g.LineDataCount == 0 || !g.LineData1) return;
    LONG step = g.Step ? static_cast<LONG>(g.Step) : 1;
    ULONG count = g.LineDataCount;
    ULONG visible = static_cast<ULONG>(width / step + 2);
    if (count > visible) count = visible;
    bool twoLines = (g.Flags & MX_GRAPH_USE_LINE_2) && g.LineData2;

    std::vector<float> total(count);
    for (ULONG i = 0; i < count; i++) total[i] = g.LineData1[i] + (twoLines ? g.LineData2[i] : 0.0f);

    std::vector<POINT> top1, top2;
    for (ULONG i = 0; i < count; i++) {
        LONG x = width - 1 - static_cast<LONG>(i) * step;
        top1.push_back({x, SampleY(total.data(), i, g.Height)});
        if (twoLines) top2.push_back({x, SampleY(g.LineData2, i, g.Height)});
    }
    if (count == 1) {
        // A single sample still shows as a short bar at the right edge.
        top1.push_back({width - 1 - step, top1[0].y});
        if (twoLines) top2.push_back({width - 1 - step, top2[0].y});
    }
    FillAndStroke(Hdc, top1, height, g.LineBackColor1, g.LineColor1);
    if (twoLines) FillAndStroke(Hdc, top2, height, g.LineBackColor2, g.LineColor2);
}

// Integer division rounds down, so a channel of 255 becomes 127.
MOBRELIX_API COLORREF GuirtlHalveColorBrightness(COLORREF Color) {
    return RGB(GetRValue(Color) / 2, GetGValue(Color) / 2, GetBValue(Color) / 2);
}
