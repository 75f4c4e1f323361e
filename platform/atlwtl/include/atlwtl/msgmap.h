// Message maps: a class lists the messages it handles between BEGIN_MSG_MAP and END_MSG_MAP;
// the macros expand to the body of ProcessWindowMessage, tested top to bottom. A handler clears
// bHandled to let the search go on (and, at the end, the default processing run).
//
// Handler signatures:
//   message:      LRESULT OnX(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled)
//   command:      LRESULT OnX(WORD wNotifyCode, WORD wID, HWND hWndCtl, BOOL& bHandled)
//   notification: LRESULT OnX(int idCtrl, LPNMHDR pnmh, BOOL& bHandled)
#pragma once

#include "core.h"

namespace ATL {

// Anything that can answer window messages through a map; dwMsgMapID picks an alternate map.
class CMessageMap {
public:
    virtual BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                                      DWORD dwMsgMapID) = 0;
    virtual ~CMessageMap() = default;
};

}  // namespace ATL

#define BEGIN_MSG_MAP(theClass)                                                                     \
public:                                                                                             \
    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult, \
                              DWORD dwMsgMapID = 0) {                                               \
        BOOL bHandled = TRUE;                                                                       \
        (void)hWnd;                                                                                 \
        (void)uMsg;                                                                                 \
        (void)wParam;                                                                               \
        (void)lParam;                                                                               \
        (void)lResult;                                                                              \
        (void)bHandled;                                                                             \
        switch (dwMsgMapID) {                                                                       \
            case 0:

#define ALT_MSG_MAP(msgMapID) \
    break;                    \
    case msgMapID:

#define END_MSG_MAP() \
    break;            \
    default:          \
        break;        \
        }             \
        return FALSE; \
        }

// Like BEGIN_MSG_MAP, with a member handled flag for the crackers of crack.h (SetMsgHandled,
// IsMsgHandled). The flag is saved before the map and restored after it, so a message sent
// while a handler runs does not disturb the handler's own flag.
#define BEGIN_MSG_MAP_EX(theClass)                                                                   \
public:                                                                                              \
    BOOL m_bMsgHandled = TRUE;                                                                       \
    BOOL IsMsgHandled() const { return m_bMsgHandled; }                                              \
    void SetMsgHandled(BOOL bHandled) { m_bMsgHandled = bHandled; }                                  \
    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,  \
                              DWORD dwMsgMapID = 0) {                                                \
        BOOL bOldMsgHandled = m_bMsgHandled;                                                         \
        BOOL bRet = _ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, dwMsgMapID);          \
        m_bMsgHandled = bOldMsgHandled;                                                              \
        return bRet;                                                                                 \
    }                                                                                                \
    BOOL _ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult, \
                               DWORD dwMsgMapID) {                                                   \
        BOOL bHandled = TRUE;                                                                        \
        (void)hWnd;                                                                                  \
        (void)uMsg;                                                                                  \
        (void)wParam;                                                                                \
        (void)lParam;                                                                                \
        (void)lResult;                                                                               \
        (void)bHandled;                                                                              \
        switch (dwMsgMapID) {                                                                        \
            case 0:

#define MESSAGE_HANDLER(msg, func)                      \
    if (uMsg == (msg)) {                                \
        bHandled = TRUE;                                \
        lResult = func(uMsg, wParam, lParam, bHandled); \
        if (bHandled) return TRUE;                      \
    }

#define MESSAGE_RANGE_HANDLER(msgFirst, msgLast, func)  \
    if (uMsg >= (msgFirst) && uMsg <= (msgLast)) {      \
        bHandled = TRUE;                                \
        lResult = func(uMsg, wParam, lParam, bHandled); \
        if (bHandled) return TRUE;                      \
    }

#define COMMAND_HANDLER(id, code, func)                                                           \
    if (uMsg == WM_COMMAND && (id) == LOWORD(wParam) && (code) == HIWORD(wParam)) {               \
        bHandled = TRUE;                                                                          \
        lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled); \
        if (bHandled) return TRUE;                                                                \
    }

#define COMMAND_ID_HANDLER(id, func)                                                              \
    if (uMsg == WM_COMMAND && (id) == LOWORD(wParam)) {                                           \
        bHandled = TRUE;                                                                          \
        lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled); \
        if (bHandled) return TRUE;                                                                \
    }

#define COMMAND_CODE_HANDLER(code, func)                                                          \
    if (uMsg == WM_COMMAND && (code) == HIWORD(wParam)) {                                         \
        bHandled = TRUE;                                                                          \
        lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled); \
        if (bHandled) return TRUE;                                                                \
    }

#define COMMAND_RANGE_HANDLER(idFirst, idLast, func)                                              \
    if (uMsg == WM_COMMAND && LOWORD(wParam) >= (idFirst) && LOWORD(wParam) <= (idLast)) {        \
        bHandled = TRUE;                                                                          \
        lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled); \
        if (bHandled) return TRUE;                                                                \
    }

#define COMMAND_RANGE_CODE_HANDLER(idFirst, idLast, code, func)                                                        \
    if (uMsg == WM_COMMAND && (code) == HIWORD(wParam) && LOWORD(wParam) >= (idFirst) && LOWORD(wParam) <= (idLast)) { \
        bHandled = TRUE;                                                                                               \
        lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled);                      \
        if (bHandled) return TRUE;                                                                                     \
    }

#define NOTIFY_HANDLER(id, cd, func)                                                           \
    if (uMsg == WM_NOTIFY && (id) == reinterpret_cast<LPNMHDR>(lParam)->idFrom &&              \
        (cd) == reinterpret_cast<LPNMHDR>(lParam)->code) {                                     \
        bHandled = TRUE;                                                                       \
        lResult = func(static_cast<int>(wParam), reinterpret_cast<LPNMHDR>(lParam), bHandled); \
        if (bHandled) return TRUE;                                                             \
    }

#define NOTIFY_ID_HANDLER(id, func)                                                            \
    if (uMsg == WM_NOTIFY && (id) == reinterpret_cast<LPNMHDR>(lParam)->idFrom) {              \
        bHandled = TRUE;                                                                       \
        lResult = func(static_cast<int>(wParam), reinterpret_cast<LPNMHDR>(lParam), bHandled); \
        if (bHandled) return TRUE;                                                             \
    }

#define NOTIFY_CODE_HANDLER(cd, func)                                                            \
    if (uMsg == WM_NOTIFY && static_cast<UINT>(cd) == reinterpret_cast<LPNMHDR>(lParam)->code) { \
        bHandled = TRUE;                                                                         \
        lResult = func(static_cast<int>(wParam), reinterpret_cast<LPNMHDR>(lParam), bHandled);   \
        if (bHandled) return TRUE;                                                               \
    }

#define NOTIFY_RANGE_HANDLER(idFirst, idLast, func)                                            \
    if (uMsg == WM_NOTIFY && reinterpret_cast<LPNMHDR>(lParam)->idFrom >= (idFirst) &&         \
        reinterpret_cast<LPNMHDR>(lParam)->idFrom <= (idLast)) {                               \
        bHandled = TRUE;                                                                       \
        lResult = func(static_cast<int>(wParam), reinterpret_cast<LPNMHDR>(lParam), bHandled); \
        if (bHandled) return TRUE;                                                             \
    }

#define NOTIFY_RANGE_CODE_HANDLER(idFirst, idLast, cd, func)                                     \
    if (uMsg == WM_NOTIFY && static_cast<UINT>(cd) == reinterpret_cast<LPNMHDR>(lParam)->code && \
        reinterpret_cast<LPNMHDR>(lParam)->idFrom >= (idFirst) &&                                \
        reinterpret_cast<LPNMHDR>(lParam)->idFrom <= (idLast)) {                                 \
        bHandled = TRUE;                                                                         \
        lResult = func(static_cast<int>(wParam), reinterpret_cast<LPNMHDR>(lParam), bHandled);   \
        if (bHandled) return TRUE;                                                               \
    }

// Chaining: hand the message to a base class's map, a member's map, or any CMessageMap object.
// (The class may be a template with several arguments: the commas are taken as they come.)
#define CHAIN_MSG_MAP(...)                                                                       \
    {                                                                                            \
        if (__VA_ARGS__::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult)) return TRUE; \
    }

#define CHAIN_MSG_MAP_MEMBER(theChainMember)                                                         \
    {                                                                                                \
        if ((theChainMember).ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult)) return TRUE; \
    }

#define CHAIN_MSG_MAP_ALT(theChainClass, msgMapID)                                                           \
    {                                                                                                        \
        if (theChainClass::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, msgMapID)) return TRUE; \
    }

#define CHAIN_MSG_MAP_ALT_MEMBER(theChainMember, msgMapID)                                                     \
    {                                                                                                          \
        if ((theChainMember).ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, msgMapID)) return TRUE; \
    }

#define CHAIN_MSG_MAP_DYNAMIC_PTR(pMessageMap, msgMapID)                                      \
    {                                                                                         \
        ATL::CMessageMap* pChainMap__ = (pMessageMap);                                        \
        if (pChainMap__ != nullptr &&                                                         \
            pChainMap__->ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, msgMapID)) \
            return TRUE;                                                                      \
    }

// Reflection: notifications that a child sends to its parent go back to the child as the
// message number + OCM__BASE (0x2000). The class must derive from CWindowImplRoot.
#define REFLECT_NOTIFICATIONS()                                               \
    {                                                                         \
        bHandled = TRUE;                                                      \
        lResult = this->ReflectNotifications(uMsg, wParam, lParam, bHandled); \
        if (bHandled) return TRUE;                                            \
    }

// In a control's map, after its own OCM_ handlers: every other reflected message gets the
// default answer of the original message.
#define DEFAULT_REFLECTION_HANDLER() \
    if (this->DefaultReflectionHandler(hWnd, uMsg, wParam, lParam, lResult)) return TRUE;

// Notifications go on to the parent window as they came.
#define FORWARD_NOTIFICATIONS()                                               \
    {                                                                         \
        bHandled = TRUE;                                                      \
        lResult = this->ForwardNotifications(uMsg, wParam, lParam, bHandled); \
        if (bHandled) return TRUE;                                            \
    }

#define REFLECTED_COMMAND_HANDLER(id, code, func)                                                 \
    if (uMsg == OCM_COMMAND && (id) == LOWORD(wParam) && (code) == HIWORD(wParam)) {              \
        bHandled = TRUE;                                                                          \
        lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled); \
        if (bHandled) return TRUE;                                                                \
    }

#define REFLECTED_COMMAND_CODE_HANDLER(code, func)                                                \
    if (uMsg == OCM_COMMAND && (code) == HIWORD(wParam)) {                                        \
        bHandled = TRUE;                                                                          \
        lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled); \
        if (bHandled) return TRUE;                                                                \
    }

#define REFLECTED_NOTIFY_HANDLER(id, cd, func)                                                 \
    if (uMsg == OCM_NOTIFY && (id) == reinterpret_cast<LPNMHDR>(lParam)->idFrom &&             \
        static_cast<UINT>(cd) == reinterpret_cast<LPNMHDR>(lParam)->code) {                    \
        bHandled = TRUE;                                                                       \
        lResult = func(static_cast<int>(wParam), reinterpret_cast<LPNMHDR>(lParam), bHandled); \
        if (bHandled) return TRUE;                                                             \
    }

#define REFLECTED_NOTIFY_CODE_HANDLER(cd, func)                                                   \
    if (uMsg == OCM_NOTIFY && static_cast<UINT>(cd) == reinterpret_cast<LPNMHDR>(lParam)->code) { \
        bHandled = TRUE;                                                                          \
        lResult = func(static_cast<int>(wParam), reinterpret_cast<LPNMHDR>(lParam), bHandled);    \
        if (bHandled) return TRUE;                                                                \
    }
