// Writes the tests' screenshots and pictures as .bmp files: the bitmap header the caller fills
// in, then the pixels it describes (rows padded to four bytes, as a DIB section keeps them).
#pragma once
#include <windows.h>

#include <string>
#include <vector>

// The bytes of pixels that a DIB with this header holds.
inline DWORD BmpImageBytes(const BITMAPINFOHEADER& info) {
    const DWORD stride = (static_cast<DWORD>(info.biWidth) * info.biBitCount + 31) / 32 * 4;
    return stride * static_cast<DWORD>(info.biHeight < 0 ? -info.biHeight : info.biHeight);
}

// False when the file cannot be made or not every byte reaches it.
inline bool WriteBmpFile(const std::wstring& path, const BITMAPINFOHEADER& info, const void* pixels) {
    if (info.biWidth <= 0 || info.biHeight == 0 || !pixels) return false;
    const DWORD bytes = BmpImageBytes(info);
    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = file.bfOffBits + bytes;
    HANDLE out = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) return false;
    auto write = [out](const void* data, DWORD size) {
        DWORD written = 0;
        return WriteFile(out, data, size, &written, nullptr) && written == size;
    };
    const bool written = write(&file, sizeof(file)) && write(&info, sizeof(info)) && write(pixels, bytes);
    return CloseHandle(out) && written;
}

// Top-down 32-bit pixels (width x height), made opaque on the way: GDI leaves the alpha byte 0,
// and viewers would show such pixels as transparent.
inline bool WriteOpaqueBmp32(const std::wstring& path, int width, int height, const DWORD* pixels) {
    if (width <= 0 || height <= 0 || !pixels) return false;
    std::vector<DWORD> opaque(pixels, pixels + static_cast<size_t>(width) * height);
    for (DWORD& pixel : opaque) pixel |= 0xFF000000;
    BITMAPINFOHEADER info = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB};
    return WriteBmpFile(path, info, opaque.data());
}

// Build-tree paths come as narrow texts from the build; they are plain ASCII.
inline std::wstring WidePath(const std::string& path) { return std::wstring(path.begin(), path.end()); }
