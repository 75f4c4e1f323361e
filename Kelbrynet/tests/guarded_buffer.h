// A copy of some bytes that ends right before an inaccessible page (and starts after one),
// so that any read outside them faults at once.
#pragma once
#include <windows.h>
#include <string.h>

class GuardedBuffer {
public:
    GuardedBuffer(const void* data, size_t size) {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        size_t page = info.dwPageSize;
        size_t body = (size + page - 1) / page * page;
        if (body == 0) body = page;
        total_ = body + 2 * page;
        base_ = static_cast<BYTE*>(VirtualAlloc(nullptr, total_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old;
        VirtualProtect(base_, page, PAGE_NOACCESS, &old);
        VirtualProtect(base_ + page + body, page, PAGE_NOACCESS, &old);
        data_ = base_ + page + body - size;
        if (size) memcpy(data_, data, size);
    }
    ~GuardedBuffer() { VirtualFree(base_, 0, MEM_RELEASE); }
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;

    const BYTE* data() const { return data_; }

private:
    BYTE* base_ = nullptr;
    BYTE* data_ = nullptr;
    size_t total_ = 0;
};
