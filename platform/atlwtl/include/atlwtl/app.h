// The application module and the message loop of a GUI thread, with its message filters
// (pre-translation) and idle handlers.
#pragma once

#include "core.h"

#include <algorithm>
#include <map>
#include <vector>

namespace WTL {

class CMessageFilter {
public:
    virtual BOOL PreTranslateMessage(MSG* pMsg) = 0;

protected:
    ~CMessageFilter() = default;
};

class CIdleHandler {
public:
    virtual BOOL OnIdle() = 0;

protected:
    ~CIdleHandler() = default;
};

// The loop: every message is offered to the filters, the most recently added first, until one
// translates it; untranslated messages are translated and dispatched as usual. When the queue
// runs empty the idle handlers run once, until a message that counts as activity arrives.
// Filters and handlers may add or remove themselves (or others) while the loop calls them.
class CMessageLoop {
public:
    MSG m_msg = {};

    BOOL AddMessageFilter(CMessageFilter* pMessageFilter) { return Add(m_aMsgFilter, pMessageFilter); }
    BOOL RemoveMessageFilter(CMessageFilter* pMessageFilter) { return Remove(m_aMsgFilter, pMessageFilter); }
    BOOL AddIdleHandler(CIdleHandler* pIdleHandler) { return Add(m_aIdleHandler, pIdleHandler); }
    BOOL RemoveIdleHandler(CIdleHandler* pIdleHandler) { return Remove(m_aIdleHandler, pIdleHandler); }

    int GetMessageFilterCount() const { return static_cast<int>(m_aMsgFilter.size()); }
    int GetIdleHandlerCount() const { return static_cast<int>(m_aIdleHandler.size()); }

    // Runs until WM_QUIT and returns its exit code.
    int Run() {
        BOOL bDoIdle = TRUE;
        int nIdleCount = 0;
        for (;;) {
            while (bDoIdle && !::PeekMessageW(&m_msg, nullptr, 0, 0, PM_NOREMOVE)) {
                if (!OnIdle(nIdleCount++)) bDoIdle = FALSE;
            }
            BOOL bRet = ::GetMessageW(&m_msg, nullptr, 0, 0);
            if (bRet == -1) continue;  // an invalid window handle in a filter; keep the loop alive
            if (!bRet) break;          // WM_QUIT
            if (!PreTranslateMessage(&m_msg)) {
                ::TranslateMessage(&m_msg);
                ::DispatchMessageW(&m_msg);
            }
            if (IsIdleMessage(&m_msg)) {
                bDoIdle = TRUE;
                nIdleCount = 0;
            }
        }
        return static_cast<int>(m_msg.wParam);
    }

    static BOOL IsIdleMessage(MSG* pMsg) {
        // Mouse moves and the caret's blink timer are not activity.
        switch (pMsg->message) {
            case WM_MOUSEMOVE:
            case WM_NCMOUSEMOVE:
            case WM_PAINT:
            case 0x0118:  // WM_SYSTIMER (caret blink)
                return FALSE;
            default:
                return TRUE;
        }
    }

    virtual BOOL PreTranslateMessage(MSG* pMsg) {
        std::vector<CMessageFilter*> filters(m_aMsgFilter.rbegin(), m_aMsgFilter.rend());
        for (CMessageFilter* filter : filters) {
            if (!Contains(m_aMsgFilter, filter)) continue;  // removed by an earlier filter
            if (filter->PreTranslateMessage(pMsg)) return TRUE;
        }
        return FALSE;
    }

    // Calls every idle handler; returns FALSE so that idle processing stops until new activity.
    virtual BOOL OnIdle(int /*nIdleCount*/) {
        std::vector<CIdleHandler*> handlers(m_aIdleHandler);
        for (CIdleHandler* handler : handlers) {
            if (Contains(m_aIdleHandler, handler)) handler->OnIdle();
        }
        return FALSE;
    }

    virtual ~CMessageLoop() = default;

private:
    template <class P>
    static BOOL Add(std::vector<P*>& list, P* p) {
        if (p == nullptr || Contains(list, p)) return FALSE;
        list.push_back(p);
        return TRUE;
    }
    template <class P>
    static BOOL Remove(std::vector<P*>& list, P* p) {
        auto it = std::find(list.begin(), list.end(), p);
        if (it == list.end()) return FALSE;
        list.erase(it);
        return TRUE;
    }
    template <class P>
    static bool Contains(const std::vector<P*>& list, P* p) {
        return std::find(list.begin(), list.end(), p) != list.end();
    }

    std::vector<CMessageFilter*> m_aMsgFilter;
    std::vector<CIdleHandler*> m_aIdleHandler;
};

// The module: its instance, and the message loop of each GUI thread. The loop table belongs to
// the module that includes this header (the program, or a DLL of its own), and is shared by
// every CAppModule object in it.
class CAppModule {
public:
    HINSTANCE m_hInst = nullptr;
    HINSTANCE m_hInstResource = nullptr;

    HRESULT Init(void* /*pObjMap*/, HINSTANCE hInstance, const GUID* /*pLibID*/ = nullptr) {
        if (hInstance == nullptr) hInstance = ::GetModuleHandleW(nullptr);
        m_hInst = m_hInstResource = hInstance;
        ATL::AtlModuleInstanceSlot() = hInstance;
        return S_OK;
    }

    void Term() {
        CLock lock;
        Loops().clear();
    }

    HINSTANCE GetModuleInstance() const { return m_hInst != nullptr ? m_hInst : ATL::AtlGetModuleInstance(); }
    HINSTANCE GetResourceInstance() const {
        return m_hInstResource != nullptr ? m_hInstResource : ATL::AtlGetResourceInstance();
    }

    // One loop per thread: FALSE when the thread already has one.
    BOOL AddMessageLoop(CMessageLoop* pMsgLoop) {
        if (pMsgLoop == nullptr) return FALSE;
        CLock lock;
        return Loops().emplace(::GetCurrentThreadId(), pMsgLoop).second ? TRUE : FALSE;
    }

    BOOL RemoveMessageLoop() {
        CLock lock;
        return Loops().erase(::GetCurrentThreadId()) != 0 ? TRUE : FALSE;
    }

    CMessageLoop* GetMessageLoop(DWORD dwThreadID = ::GetCurrentThreadId()) const {
        return FindMessageLoop(dwThreadID);
    }

    // The same lookup without a module object at hand.
    static CMessageLoop* FindMessageLoop(DWORD dwThreadID = ::GetCurrentThreadId()) {
        CLock lock;
        auto it = Loops().find(dwThreadID);
        return it == Loops().end() ? nullptr : it->second;
    }

private:
    static std::map<DWORD, CMessageLoop*>& Loops() {
        static std::map<DWORD, CMessageLoop*> loops;
        return loops;
    }
    class CLock {
    public:
        CLock() { ::AcquireSRWLockExclusive(&Lock()); }
        ~CLock() { ::ReleaseSRWLockExclusive(&Lock()); }
        static SRWLOCK& Lock() {
            static SRWLOCK lock = SRWLOCK_INIT;
            return lock;
        }
    };
};

}  // namespace WTL
