// Lets automation read a control that draws its own text the way it reads a static control:
// WM_GETTEXT and WM_GETTEXTLENGTH answer the text the control shows. The class defines
// `std::wstring AutomationText() const`.
#pragma once
#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <string>

// The answer to WM_GETTEXT (wParam: the buffer's size in characters, lParam: the buffer) or to
// WM_GETTEXTLENGTH: the number of characters.
inline LRESULT AnswerWindowText(UINT message, WPARAM wParam, LPARAM lParam, const std::wstring& text) {
    if (message == WM_GETTEXTLENGTH) return static_cast<LRESULT>(text.size());
    auto* buffer = reinterpret_cast<wchar_t*>(lParam);
    if (buffer == nullptr || wParam == 0) return 0;
    const size_t count = std::min(text.size(), static_cast<size_t>(wParam) - 1);
    std::wmemcpy(buffer, text.data(), count);
    buffer[count] = L'\0';
    return static_cast<LRESULT>(count);
}

#define TEXT_AUTOMATION_HANDLERS()                \
    MESSAGE_HANDLER(WM_GETTEXT, OnAutomationText) \
    MESSAGE_HANDLER(WM_GETTEXTLENGTH, OnAutomationText)

#define TEXT_AUTOMATION_METHODS()                                                 \
    LRESULT OnAutomationText(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) { \
        return AnswerWindowText(message, wParam, lParam, AutomationText());       \
    }
