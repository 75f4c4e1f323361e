// A ledger of the GDI objects, DCs and icons that our own modules create and release, for the
// repaint tests: Wine answers GetGuiResources with 0, so the tests count for themselves. The
// imports of the test program and of the DLLs beside it (the skin among them) are redirected
// through counting wrappers; a handle is live from its creation until it is deleted.
#pragma once
#include <windows.h>
#include <shellapi.h>

#include <program_folder.h>

#include <cstring>
#include <mutex>
#include <set>
#include <string>

namespace gdi_ledger {

// A static inside an inline function is one object for the whole program and is built on first
// use, so hooks called from different source files share the same lock and the same set.
inline std::mutex& Lock() {
    static std::mutex lock;
    return lock;
}
// Handles of every kind share one untyped set. Touch it only with Lock() held, as Add, Remove and
// LiveCount do.
inline std::set<void*>& Live() {
    static std::set<void*> live;
    return live;
}
// A null handle means that the creation failed, so there is nothing to release later and nothing
// to count.
inline void Add(void* handle) {
    if (handle == nullptr) return;
    std::lock_guard<std::mutex> hold(Lock());
    Live().insert(handle);
}
// Erasing a handle that was never entered does nothing, so objects made before Install can be
// released through the hooks without upsetting the count.
inline void Remove(void* handle) {
    std::lock_guard<std::mutex> hold(Lock());
    Live().erase(handle);
}
// The figure means something only as a difference: take it before and after the work and compare.
inline size_t LiveCount() {
    std::lock_guard<std::mutex> hold(Lock());
    return Live().size();
}

// Declares a pointer with the exact type of the API function, calling convention included. The
// first value is the address this program sees; Install replaces it with the one exported by the
// system DLL.
#define GDI_LEDGER_ORIGINAL(name) static decltype(&::name) original_##name = &::name

GDI_LEDGER_ORIGINAL(CreateSolidBrush);
GDI_LEDGER_ORIGINAL(CreatePatternBrush);
GDI_LEDGER_ORIGINAL(CreatePen);
GDI_LEDGER_ORIGINAL(CreateFontIndirectW);
GDI_LEDGER_ORIGINAL(CreateCompatibleDC);
GDI_LEDGER_ORIGINAL(CreateCompatibleBitmap);
GDI_LEDGER_ORIGINAL(CreateDIBSection);
GDI_LEDGER_ORIGINAL(CreateBitmap);
GDI_LEDGER_ORIGINAL(CopyImage);
GDI_LEDGER_ORIGINAL(CreateIconIndirect);
GDI_LEDGER_ORIGINAL(ExtractIconExW);
GDI_LEDGER_ORIGINAL(DeleteObject);
GDI_LEDGER_ORIGINAL(DeleteDC);
GDI_LEDGER_ORIGINAL(DestroyIcon);

inline HBRUSH WINAPI HookCreateSolidBrush(COLORREF c) {
    HBRUSH h = original_CreateSolidBrush(c);
    Add(h);
    return h;
}
inline HBRUSH WINAPI HookCreatePatternBrush(HBITMAP b) {
    HBRUSH h = original_CreatePatternBrush(b);
    Add(h);
    return h;
}
inline HPEN WINAPI HookCreatePen(int s, int w, COLORREF c) {
    HPEN h = original_CreatePen(s, w, c);
    Add(h);
    return h;
}
inline HFONT WINAPI HookCreateFontIndirectW(const LOGFONTW* f) {
    HFONT h = original_CreateFontIndirectW(f);
    Add(h);
    return h;
}
inline HDC WINAPI HookCreateCompatibleDC(HDC d) {
    HDC h = original_CreateCompatibleDC(d);
    Add(h);
    return h;
}
inline HBITMAP WINAPI HookCreateCompatibleBitmap(HDC d, int w, int h) {
    HBITMAP b = original_CreateCompatibleBitmap(d, w, h);
    Add(b);
    return b;
}
inline HBITMAP WINAPI HookCreateDIBSection(HDC d, const BITMAPINFO* i, UINT u, void** bits, HANDLE s, DWORD o) {
    HBITMAP b = original_CreateDIBSection(d, i, u, bits, s, o);
    Add(b);
    return b;
}
inline HBITMAP WINAPI HookCreateBitmap(int w, int h, UINT p, UINT b, const void* bits) {
    HBITMAP r = original_CreateBitmap(w, h, p, b, bits);
    Add(r);
    return r;
}
inline HANDLE WINAPI HookCopyImage(HANDLE i, UINT t, int w, int h, UINT f) {
    HANDLE r = original_CopyImage(i, t, w, h, f);
    Add(r);
    return r;
}
inline HICON WINAPI HookCreateIconIndirect(PICONINFO i) {
    HICON h = original_CreateIconIndirect(i);
    Add(h);
    return h;
}
inline UINT WINAPI HookExtractIconExW(LPCWSTR f, int i, HICON* large, HICON* small, UINT n) {
    UINT r = original_ExtractIconExW(f, i, large, small, n);
    if (large)
        for (UINT k = 0; k < n && r > 0; ++k) Add(large[k]);
    if (small)
        for (UINT k = 0; k < n && r > 0; ++k) Add(small[k]);
    return r;
}
inline BOOL WINAPI HookDeleteObject(HGDIOBJ o) {
    BOOL r = original_DeleteObject(o);
    if (r) Remove(o);
    return r;
}
inline BOOL WINAPI HookDeleteDC(HDC d) {
    BOOL r = original_DeleteDC(d);
    if (r) Remove(d);
    return r;
}
inline BOOL WINAPI HookDestroyIcon(HICON i) {
    BOOL r = original_DestroyIcon(i);
    if (r) Remove(i);
    return r;
}

// One replacement: an import slot that holds the address original gets the address hook.
struct Redirect {
    const char* name;
    void* original;
    void* hook;
};

// Rewrites the module's import entries that point at one of the originals.
inline void RedirectImports(HMODULE module, const Redirect* redirects, size_t count) {
    // A module handle is the address where the image is mapped, and the offsets in its headers
    // count from there.
    auto* base = reinterpret_cast<BYTE*>(module);
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    // Without an import table the address is 0, and the loop below would read the image's own
    // header as descriptors.
    if (dir.VirtualAddress == 0) return;
    for (auto* desc = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); desc->Name; ++desc) {
        // FirstThunk leads to the table that the loader has filled with resolved addresses; a zero
        // entry ends it. Comparing addresses works whichever DLL name the module imported the
        // function under.
        for (auto* thunk = reinterpret_cast<IMAGE_THUNK_DATA*>(base + desc->FirstThunk); thunk->u1.Function; ++thunk) {
            for (size_t i = 0; i < count; ++i) {
                if (reinterpret_cast<void*>(thunk->u1.Function) != redirects[i].original) continue;
                DWORD old;
                // The table's page may be read-only, so it is made writable for the one store and
                // then given back its former protection.
                VirtualProtect(&thunk->u1.Function, sizeof(thunk->u1.Function), PAGE_READWRITE, &old);
                thunk->u1.Function = reinterpret_cast<ULONG_PTR>(redirects[i].hook);
                VirtualProtect(&thunk->u1.Function, sizeof(thunk->u1.Function), old, &old);
            }
        }
    }
}

// Redirects the test program's imports and those of the DLLs in its folder. Call once, before
// the windows under test are made.
inline void Install() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    // The real entry points (not the program's own import stubs).
    HMODULE gdi = GetModuleHandleW(L"gdi32.dll"), user = GetModuleHandleW(L"user32.dll");
    HMODULE shell = LoadLibraryW(L"shell32.dll");
#define GDI_LEDGER_REAL(module, name) \
    original_##name = reinterpret_cast<decltype(original_##name)>(GetProcAddress(module, #name))
    GDI_LEDGER_REAL(gdi, CreateSolidBrush);
    GDI_LEDGER_REAL(gdi, CreatePatternBrush);
    GDI_LEDGER_REAL(gdi, CreatePen);
    GDI_LEDGER_REAL(gdi, CreateFontIndirectW);
    GDI_LEDGER_REAL(gdi, CreateCompatibleDC);
    GDI_LEDGER_REAL(gdi, CreateCompatibleBitmap);
    GDI_LEDGER_REAL(gdi, CreateDIBSection);
    GDI_LEDGER_REAL(gdi, CreateBitmap);
    GDI_LEDGER_REAL(user, CopyImage);
    GDI_LEDGER_REAL(user, CreateIconIndirect);
    GDI_LEDGER_REAL(shell, ExtractIconExW);
    GDI_LEDGER_REAL(gdi, DeleteObject);
    GDI_LEDGER_REAL(gdi, DeleteDC);
    GDI_LEDGER_REAL(user, DestroyIcon);
#undef GDI_LEDGER_REAL
#define GDI_LEDGER_ENTRY(name) \
    { #name, reinterpret_cast < void*>(original_##name), reinterpret_cast < void*>(&Hook##name) }
    const Redirect redirects[] = {
        GDI_LEDGER_ENTRY(CreateSolidBrush),   GDI_LEDGER_ENTRY(CreatePatternBrush),
        GDI_LEDGER_ENTRY(CreatePen),          GDI_LEDGER_ENTRY(CreateFontIndirectW),
        GDI_LEDGER_ENTRY(CreateCompatibleDC), GDI_LEDGER_ENTRY(CreateCompatibleBitmap),
        GDI_LEDGER_ENTRY(CreateDIBSection),   GDI_LEDGER_ENTRY(CreateBitmap),
        GDI_LEDGER_ENTRY(CopyImage),          GDI_LEDGER_ENTRY(CreateIconIndirect),
        GDI_LEDGER_ENTRY(ExtractIconExW),     GDI_LEDGER_ENTRY(DeleteObject),
        GDI_LEDGER_ENTRY(DeleteDC),           GDI_LEDGER_ENTRY(DestroyIcon),
    };
#undef GDI_LEDGER_ENTRY
    const std::wstring dir = ProgramFolder();
    RedirectImports(GetModuleHandleW(nullptr), redirects, sizeof(redirects) / sizeof(redirects[0]));
    for (const wchar_t* dll : {L"skins.dll", L"Mobrelix.dll", L"Kelbrycore.dll"}) {
        HMODULE module = GetModuleHandleW(dll);
        if (module != nullptr) RedirectImports(module, redirects, sizeof(redirects) / sizeof(redirects[0]));
    }
}

}  // namespace gdi_ledger
