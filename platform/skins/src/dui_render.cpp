#include "dui_render.h"

#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <cwchar>
#include <mutex>

namespace dui {

namespace {

// The value of one key='value' pair, or an empty text.
bool FindQuoted(const std::wstring& text, const wchar_t* key, std::wstring& value) {
    const std::wstring pattern = std::wstring(key) + L"='";
    const size_t at = text.find(pattern);
    if (at == std::wstring::npos) return false;
    const size_t start = at + pattern.size();
    const size_t end = text.find(L'\'', start);
    if (end == std::wstring::npos) return false;
    value = text.substr(start, end - start);
    return true;
}

bool ParseRectText(const std::wstring& text, RECT& rc) {
    long v[4] = {};
    if (swscanf(text.c_str(), L"%ld,%ld,%ld,%ld", &v[0], &v[1], &v[2], &v[3]) != 4) return false;
    rc = {v[0], v[1], v[2], v[3]};
    return true;
}

void StartGdiplusOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Kept for the life of the process: images may be loaded until the end.
        ULONG_PTR token = 0;
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&token, &input, nullptr);
    });
}

}  // namespace

bool ParseImageDescription(const std::wstring& text, ImageDescription& image) {
    image = ImageDescription();
    if (text.empty()) return false;
    if (text.find(L'\'') == std::wstring::npos) {
        image.file = text;
        return true;
    }
    if (!FindQuoted(text, L"file", image.file) || image.file.empty()) return false;
    std::wstring part;
    if (FindQuoted(text, L"source", part)) image.hasSource = ParseRectText(part, image.source);
    if (FindQuoted(text, L"dest", part)) image.hasDest = ParseRectText(part, image.dest);
    return true;
}

void FillArgb(HDC dc, const RECT& rc, DWORD argb) {
    const BYTE alpha = static_cast<BYTE>(argb >> 24);
    if (alpha == 0 || rc.right <= rc.left || rc.bottom <= rc.top) return;
    if (alpha == 255) {
        HBRUSH brush = CreateSolidBrush(ToColorRef(argb));
        FillRect(dc, &rc, brush);
        DeleteObject(brush);
        return;
    }
    // One premultiplied pixel stretched over the rectangle.
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = 1;
    info.bmiHeader.biHeight = 1;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP pixel = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!pixel) return;
    const DWORD r = ((argb >> 16) & 0xFF) * alpha / 255, g = ((argb >> 8) & 0xFF) * alpha / 255,
                b = (argb & 0xFF) * alpha / 255;
    *static_cast<DWORD*>(bits) = (static_cast<DWORD>(alpha) << 24) | (r << 16) | (g << 8) | b;
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, pixel);
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(dc, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, memory, 0, 0, 1, 1, blend);
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(pixel);
}

void FrameArgb(HDC dc, const RECT& rc, DWORD argb, int width) {
    if (width <= 0) return;
    FillArgb(dc, {rc.left, rc.top, rc.right, rc.top + width}, argb);
    FillArgb(dc, {rc.left, rc.bottom - width, rc.right, rc.bottom}, argb);
    FillArgb(dc, {rc.left, rc.top + width, rc.left + width, rc.bottom - width}, argb);
    FillArgb(dc, {rc.right - width, rc.top + width, rc.right, rc.bottom - width}, argb);
}

bool DrawImageDescription(HDC dc, CPaintManagerUI* manager, const RECT& rc, const std::wstring& text) {
    ImageDescription image;
    if (manager == nullptr || !ParseImageDescription(text, image)) return false;
    SIZE size = {};
    HBITMAP bitmap = manager->GetImage(image.file, &size);
    if (!bitmap) return false;
    RECT source = image.hasSource ? image.source : RECT{0, 0, size.cx, size.cy};
    source.right = std::min<LONG>(source.right, size.cx);
    source.bottom = std::min<LONG>(source.bottom, size.cy);
    if (source.right <= source.left || source.bottom <= source.top) return false;
    RECT dest = rc;
    if (image.hasDest)
        dest = {rc.left + image.dest.left, rc.top + image.dest.top, rc.left + image.dest.right,
                rc.top + image.dest.bottom};
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    const BOOL ok = AlphaBlend(dc, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, memory,
                               source.left, source.top, source.right - source.left, source.bottom - source.top, blend);
    SelectObject(memory, old);
    DeleteDC(memory);
    return ok != FALSE;
}

HBITMAP LoadImageFile(const std::wstring& path, SIZE* size) {
    StartGdiplusOnce();
    Gdiplus::Bitmap* image = Gdiplus::Bitmap::FromFile(path.c_str());
    if (image == nullptr) return nullptr;
    HBITMAP result = nullptr;
    if (image->GetLastStatus() == Gdiplus::Ok) {
        const UINT w = image->GetWidth(), h = image->GetHeight();
        Gdiplus::Rect all(0, 0, static_cast<INT>(w), static_cast<INT>(h));
        Gdiplus::BitmapData data;
        if (w > 0 && h > 0 &&
            image->LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppPARGB, &data) == Gdiplus::Ok) {
            BITMAPINFO info = {};
            info.bmiHeader.biSize = sizeof(info.bmiHeader);
            info.bmiHeader.biWidth = static_cast<LONG>(w);
            info.bmiHeader.biHeight = -static_cast<LONG>(h);
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 32;
            void* bits = nullptr;
            result = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
            if (result) {
                for (UINT y = 0; y < h; ++y)
                    memcpy(static_cast<BYTE*>(bits) + y * w * 4, static_cast<const BYTE*>(data.Scan0) + y * data.Stride,
                           w * 4);
                if (size) *size = {static_cast<LONG>(w), static_cast<LONG>(h)};
            }
            image->UnlockBits(&data);
        }
    }
    delete image;
    return result;
}

std::wstring Utf8ToWide(const char* text) {
    if (text == nullptr || *text == 0) return std::wstring();
    const int count = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (count <= 0) return std::wstring();
    std::wstring wide(static_cast<size_t>(count), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, &wide[0], count);
    wide.resize(static_cast<size_t>(count - 1));
    return wide;
}

}  // namespace dui
