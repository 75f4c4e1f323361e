// Window-procedure thunks: a few bytes of generated code per window object that put the object's
// address in place of the window handle and jump to the class's static procedure. This is how a
// window finds its C++ object: no window property and no window user data (controls are free to
// use GWLP_USERDATA for themselves), and one window can carry several subclassing objects, each
// with its own thunk.
#pragma once

#include "core.h"

#include <cstring>

namespace ATL {

// Executable slots of 32 bytes, carved from pages that are never returned to the system, so a
// slot handed over to a window (see CWndProcThunk::Abandon) stays valid for the process.
class CAtlThunkPool {
public:
    static constexpr size_t kSlotSize = 32;

    static void* Allocate() {
        CAtlLibraryLock lock;
        State& s = GetState();
        if (s.freeList == nullptr) {
            const size_t chunk = 64 * 1024;
            void* mem = ::VirtualAlloc(nullptr, chunk, MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE);
            if (mem == nullptr) return nullptr;
            unsigned char* base = static_cast<unsigned char*>(mem);
            for (size_t off = 0; off + kSlotSize <= chunk; off += kSlotSize) {
                void** slot = reinterpret_cast<void**>(base + off);
                *slot = s.freeList;
                s.freeList = slot;
            }
        }
        void** slot = static_cast<void**>(s.freeList);
        s.freeList = *slot;
        return slot;
    }

    static void Free(void* p) {
        if (p == nullptr) return;
        CAtlLibraryLock lock;
        State& s = GetState();
        std::memset(p, 0xCC, kSlotSize);
        *static_cast<void**>(p) = s.freeList;
        s.freeList = p;
    }

private:
    struct State {
        void* freeList = nullptr;
    };
    static State& GetState() {
        static State state;
        return state;
    }
};

class CWndProcThunk {
public:
    CWndProcThunk() = default;
    CWndProcThunk(const CWndProcThunk&) = delete;
    CWndProcThunk& operator=(const CWndProcThunk&) = delete;
    ~CWndProcThunk() { Release(); }

    // Points the thunk at proc with pThis as its first argument. FALSE when no executable memory
    // could be had.
    BOOL Init(void* proc, void* pThis) {
        if (m_code == nullptr) m_code = static_cast<unsigned char*>(CAtlThunkPool::Allocate());
        if (m_code == nullptr) return FALSE;
        unsigned char code[CAtlThunkPool::kSlotSize];
        std::memset(code, 0xCC, sizeof(code));
        code[0] = 0x48;
        code[1] = 0xB9;  // mov rcx, pThis
        std::memcpy(code + 2, &pThis, 8);
        code[10] = 0x48;
        code[11] = 0xB8;  // mov rax, proc
        std::memcpy(code + 12, &proc, 8);
        code[20] = 0xFF;
        code[21] = 0xE0;  // jmp rax
        Write(code);
        return TRUE;
    }

    BOOL Init(WNDPROC proc, void* pThis) { return Init(reinterpret_cast<void*>(proc), pThis); }

    bool IsValid() const { return m_code != nullptr; }
    WNDPROC GetWNDPROC() const { return reinterpret_cast<WNDPROC>(m_code); }
    DLGPROC GetDLGPROC() const { return reinterpret_cast<DLGPROC>(m_code); }

    // For a window that outlives its object while another procedure sits above ours: the thunk
    // becomes a plain jump to target (arguments untouched) and belongs to the window from now on.
    void Abandon(void* target) {
        if (m_code == nullptr) return;
        unsigned char code[CAtlThunkPool::kSlotSize];
        std::memset(code, 0xCC, sizeof(code));
        code[0] = 0x48;
        code[1] = 0xB8;  // mov rax, target
        std::memcpy(code + 2, &target, 8);
        code[10] = 0xFF;
        code[11] = 0xE0;  // jmp rax
        Write(code);
        m_code = nullptr;
    }

    void Release() {
        CAtlThunkPool::Free(m_code);
        m_code = nullptr;
    }

private:
    void Write(const unsigned char* code) {
        std::memcpy(m_code, code, CAtlThunkPool::kSlotSize);
        ::FlushInstructionCache(::GetCurrentProcess(), m_code, CAtlThunkPool::kSlotSize);
    }

    unsigned char* m_code = nullptr;
};

// The object whose window is being created on this thread, with the function that binds it to
// the new handle (sets its handle, prepares its thunk and returns the procedure to install).
// The class procedure of every window class this library registers takes it at the window's
// first message.
struct CAtlCreateRecord {
    void* object;
    void* (*bind)(void* object, HWND hWnd);
};

inline CAtlCreateRecord*& AtlCreatingRecord() {
    static thread_local CAtlCreateRecord* record = nullptr;
    return record;
}

class CAtlCreateScope {
public:
    explicit CAtlCreateScope(CAtlCreateRecord* record) : m_record(record), m_previous(AtlCreatingRecord()) {
        AtlCreatingRecord() = record;
    }
    ~CAtlCreateScope() {
        // Creation may fail before the first message: never leave our record for a later window.
        if (AtlCreatingRecord() == m_record) AtlCreatingRecord() = m_previous;
    }
    CAtlCreateScope(const CAtlCreateScope&) = delete;
    CAtlCreateScope& operator=(const CAtlCreateScope&) = delete;

private:
    CAtlCreateRecord* m_record;
    CAtlCreateRecord* m_previous;
};

inline void* AtlTakeCreatingObject(HWND hWnd) {
    CAtlCreateRecord* record = AtlCreatingRecord();
    if (record == nullptr) return nullptr;
    AtlCreatingRecord() = nullptr;
    return record->bind(record->object, hWnd);
}

// Class procedure of the window classes the library registers.
inline LRESULT CALLBACK AtlStartWindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    WNDPROC proc = reinterpret_cast<WNDPROC>(AtlTakeCreatingObject(hWnd));
    if (proc == nullptr) return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);  // created without an object
    ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
    return proc(hWnd, uMsg, wParam, lParam);
}

// Dialog procedure given to the dialog functions; it installs the object's thunk as the
// dialog procedure at the first message.
inline INT_PTR CALLBACK AtlStartDialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    DLGPROC proc = reinterpret_cast<DLGPROC>(AtlTakeCreatingObject(hWnd));
    if (proc == nullptr) return FALSE;
    ::SetWindowLongPtrW(hWnd, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
    return proc(hWnd, uMsg, wParam, lParam);
}

}  // namespace ATL
