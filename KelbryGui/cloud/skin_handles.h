// Owners of the GDI handles that the global scan windows take from the skin and the shell:
// each deletes its handle when it goes, so drawing code cannot leak one on any path.
#pragma once
#include <windows.h>

#include <skins/skins.h>

template <class Handle, BOOL(WINAPI* Release)(Handle)>
class OwnedHandle {
public:
    explicit OwnedHandle(Handle handle = nullptr) : handle_(handle) {}
    ~OwnedHandle() { Reset(); }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;

    void Reset(Handle handle = nullptr) {
        if (handle_ && handle_ != handle) Release(handle_);
        handle_ = handle;
    }
    Handle Get() const { return handle_; }
    Handle Detach() {
        Handle handle = handle_;
        handle_ = nullptr;
        return handle;
    }
    explicit operator bool() const { return handle_ != nullptr; }

private:
    Handle handle_;
};

inline BOOL WINAPI DeleteBitmapHandle(HBITMAP bitmap) { return ::DeleteObject(bitmap); }
typedef OwnedHandle<HBITMAP, DeleteBitmapHandle> OwnedBitmap;
typedef OwnedHandle<HICON, ::DestroyIcon> OwnedIcon;

// A new copy of a skin bitmap, owned by the caller.
inline HBITMAP QuerySkinBitmap(int object) { return static_cast<HBITMAP>(skins_Queryobject(object)); }

// The engine's cell in the skin's engine strip, within the strip's 16 cells whatever the text.
inline int ClampEngineIconCell(int cell) { return cell < 0 ? 0 : cell > 15 ? 15 : cell; }
