#include "skin_canvas.h"

#include <algorithm>
#include <cmath>

namespace skins {
namespace {

uint32_t Premultiplied(COLORREF rgb, double alpha) {
    const double a = std::clamp(alpha, 0.0, 1.0);
    const uint32_t r = static_cast<uint32_t>(GetRValue(rgb) * a + 0.5);
    const uint32_t g = static_cast<uint32_t>(GetGValue(rgb) * a + 0.5);
    const uint32_t b = static_cast<uint32_t>(GetBValue(rgb) * a + 0.5);
    const uint32_t al = static_cast<uint32_t>(255 * a + 0.5);
    return (al << 24) | (r << 16) | (g << 8) | b;
}

double DistanceToSegment(double px, double py, double x0, double y0, double x1, double y1) {
    const double dx = x1 - x0, dy = y1 - y0;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((px - x0) * dx + (py - y0) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double qx = x0 + t * dx - px, qy = y0 + t * dy - py;
    return std::sqrt(qx * qx + qy * qy);
}

bool InsideRoundRect(double x, double y, double l, double t, double r, double b, double radius) {
    if (x < l || x > r || y < t || y > b) return false;
    const double cx = std::clamp(x, l + radius, r - radius);
    const double cy = std::clamp(y, t + radius, b - radius);
    const double dx = x - cx, dy = y - cy;
    return dx * dx + dy * dy <= radius * radius;
}

}  // namespace

COLORREF MixColor(COLORREF a, COLORREF b, double t) {
    auto mix = [t](int x, int y) { return static_cast<BYTE>(std::lround(x + (y - x) * t)); };
    return RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)), mix(GetBValue(a), GetBValue(b)));
}

Canvas::Canvas(int width, int height)
    : width_(std::max(width, 1)), height_(std::max(height, 1)), pixels_(static_cast<size_t>(width_) * height_, 0) {}

uint32_t Canvas::CoverageSource(Paint paint, double coverage) {
    return Premultiplied(paint.rgb, paint.alpha / 255.0 * std::min(coverage, 1.0));
}

void Canvas::Blend(int x, int y, Paint paint, double coverage) {
    if (coverage <= 0) return;
    Composite(x, y, CoverageSource(paint, coverage));
}

void Canvas::Composite(int x, int y, uint32_t src) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint32_t& dst = pixels_[static_cast<size_t>(y) * width_ + x];
    const uint32_t sa = src >> 24;
    const uint32_t inv = 255 - sa;
    auto channel = [&](int shift) {
        const uint32_t s = (src >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
        return std::min<uint32_t>(255, s + (d * inv + 127) / 255);
    };
    dst = (channel(24) << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
}

void Canvas::FillRect(int left, int top, int right, int bottom, Paint paint) {
    for (int y = std::max(0, top); y < std::min(height_, bottom); ++y)
        for (int x = std::max(0, left); x < std::min(width_, right); ++x) Blend(x, y, paint, 1.0);
}

void Canvas::GradientV(int left, int top, int right, int bottom, Paint top_paint, Paint bottom_paint) {
    const int span = std::max(1, bottom - top - 1);
    for (int y = std::max(0, top); y < std::min(height_, bottom); ++y) {
        const double t = static_cast<double>(y - top) / span;
        const Paint p{MixColor(top_paint.rgb, bottom_paint.rgb, t),
                      static_cast<BYTE>(std::lround(top_paint.alpha + (bottom_paint.alpha - top_paint.alpha) * t))};
        for (int x = std::max(0, left); x < std::min(width_, right); ++x) Blend(x, y, p, 1.0);
    }
}

void Canvas::RoundRect(double l, double t, double r, double b, double radius, Paint paint) {
    FillShape(
        l, t, r, b, [=](double x, double y) { return InsideRoundRect(x, y, l, t, r, b, radius); }, paint);
}

void Canvas::RoundFrame(double l, double t, double r, double b, double radius, double w, Paint paint) {
    const double ir = std::max(0.0, radius - w);
    FillShape(
        l, t, r, b,
        [=](double x, double y) {
            return InsideRoundRect(x, y, l, t, r, b, radius) && !InsideRoundRect(x, y, l + w, t + w, r - w, b - w, ir);
        },
        paint);
}

void Canvas::Circle(double cx, double cy, double r, Paint paint) {
    FillShape(
        cx - r, cy - r, cx + r, cy + r,
        [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; }, paint);
}

void Canvas::Ring(double cx, double cy, double r, double w, Paint paint) {
    const double ri = r - w;
    FillShape(
        cx - r, cy - r, cx + r, cy + r,
        [=](double x, double y) {
            const double d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            return d <= r * r && d >= ri * ri;
        },
        paint);
}

void Canvas::Arc(double cx, double cy, double r, double w, double from_deg, double to_deg, Paint paint) {
    const double ri = r - w;
    FillShape(
        cx - r, cy - r, cx + r, cy + r,
        [=](double x, double y) {
            const double d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            if (d > r * r || d < ri * ri) return false;
            double a = std::atan2(cy - y, x - cx) * 180.0 / 3.14159265358979;
            if (a < 0) a += 360.0;
            double from = std::fmod(from_deg + 720.0, 360.0), to = std::fmod(to_deg + 720.0, 360.0);
            return from <= to ? (a >= from && a <= to) : (a >= from || a <= to);
        },
        paint);
}

void Canvas::Line(double x0, double y0, double x1, double y1, double w, Paint paint) {
    const double h = w / 2;
    FillShape(
        std::min(x0, x1) - h, std::min(y0, y1) - h, std::max(x0, x1) + h, std::max(y0, y1) + h,
        [=](double x, double y) { return DistanceToSegment(x, y, x0, y0, x1, y1) <= h; }, paint);
}

void Canvas::PolygonF(const std::vector<std::pair<double, double>>& pts, Paint paint) {
    if (pts.size() < 3) return;
    double l = pts[0].first, r = l, t = pts[0].second, b = t;
    for (const auto& p : pts) {
        l = std::min(l, p.first);
        r = std::max(r, p.first);
        t = std::min(t, p.second);
        b = std::max(b, p.second);
    }
    FillShape(
        l, t, r, b,
        [&pts](double x, double y) {
            bool in = false;
            for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
                const auto& a = pts[i];
                const auto& c = pts[j];
                if ((a.second > y) != (c.second > y) &&
                    x < (c.first - a.first) * (y - a.second) / (c.second - a.second) + a.first)
                    in = !in;
            }
            return in;
        },
        paint);
}

void Canvas::Polygon(const std::vector<POINT>& points, Paint paint) {
    std::vector<std::pair<double, double>> pts;
    for (const POINT& p : points) pts.emplace_back(p.x, p.y);
    PolygonF(pts, paint);
}

void Canvas::Text(const wchar_t* text, const RECT& rect, HFONT font, Paint paint, UINT format) {
    if (text == nullptr || *text == 0) return;
    // GDI draws white text on black into a scratch DIB; its grey levels are the coverage.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width_;
    info.bmiHeader.biHeight = -height_;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP scratch = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (dc == nullptr || scratch == nullptr) {
        if (scratch) DeleteObject(scratch);
        if (dc) DeleteDC(dc);
        return;
    }
    HGDIOBJ old_bitmap = SelectObject(dc, scratch);
    HGDIOBJ old_font = font ? SelectObject(dc, font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    RECT r = rect;
    DrawTextW(dc, text, -1, &r, format | DT_NOPREFIX);
    GdiFlush();
    const uint32_t* src = static_cast<const uint32_t*>(bits);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            const uint32_t v = src[static_cast<size_t>(y) * width_ + x];
            const int level = std::max({(v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF});
            if (level > 0) Blend(x, y, paint, level / 255.0);
        }
    if (old_font) SelectObject(dc, old_font);
    SelectObject(dc, old_bitmap);
    DeleteObject(scratch);
    DeleteDC(dc);
}

void Canvas::Draw(const Canvas& source, int dx, int dy) {
    for (int y = 0; y < source.height_; ++y)
        for (int x = 0; x < source.width_; ++x) {
            const int tx = x + dx, ty = y + dy;
            if (tx < 0 || ty < 0 || tx >= width_ || ty >= height_) continue;
            const uint32_t s = source.Pixel(x, y);
            const uint32_t sa = s >> 24;
            if (sa == 0) continue;
            uint32_t& d = pixels_[static_cast<size_t>(ty) * width_ + tx];
            const uint32_t inv = 255 - sa;
            auto ch = [&](int shift) {
                return std::min<uint32_t>(255, ((s >> shift) & 0xFF) + ((((d >> shift) & 0xFF) * inv + 127) / 255));
            };
            d = (ch(24) << 24) | (ch(16) << 16) | (ch(8) << 8) | ch(0);
        }
}

void Canvas::Fade(double factor) {
    for (uint32_t& p : pixels_) {
        auto ch = [&](int shift) { return static_cast<uint32_t>(((p >> shift) & 0xFF) * factor + 0.5) & 0xFF; };
        p = (ch(24) << 24) | (ch(16) << 16) | (ch(8) << 8) | ch(0);
    }
}

void Canvas::Desaturate() {
    for (uint32_t& p : pixels_) {
        const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        const uint32_t grey = (r * 30 + g * 59 + b * 11) / 100;
        p = (p & 0xFF000000u) | (grey << 16) | (grey << 8) | grey;
    }
}

HBITMAP Canvas::CreateBitmap() const {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width_;
    info.bmiHeader.biHeight = -height_;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr || bits == nullptr) return nullptr;
    std::copy(pixels_.begin(), pixels_.end(), static_cast<uint32_t*>(bits));
    GdiFlush();
    return bitmap;
}

HBITMAP Canvas::CreateStraightBitmap() const {
    Canvas straight(width_, height_);
    for (size_t i = 0; i < pixels_.size(); ++i) {
        const uint32_t p = pixels_[i];
        const uint32_t a = p >> 24;
        if (a == 0) continue;
        auto ch = [&](int shift) { return std::min<uint32_t>(255, (((p >> shift) & 0xFF) * 255 + a / 2) / a); };
        straight.pixels_[i] = (a << 24) | (ch(16) << 16) | (ch(8) << 8) | ch(0);
    }
    return straight.CreateBitmap();
}

HBITMAP Canvas::CreateMask() const {
    // Rows padded to 16 bits.
    const int stride = ((width_ + 15) / 16) * 2;
    std::vector<BYTE> mask_bits(static_cast<size_t>(stride) * height_, 0);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            if ((Pixel(x, y) >> 24) == 0)
                mask_bits[static_cast<size_t>(y) * stride + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
    return ::CreateBitmap(width_, height_, 1, 1, mask_bits.data());
}

HICON Canvas::CreateIcon() const {
    HBITMAP color = CreateStraightBitmap();
    HBITMAP mask = CreateMask();
    HICON icon = nullptr;
    if (color != nullptr && mask != nullptr) {
        ICONINFO ii{};
        ii.fIcon = TRUE;
        ii.hbmColor = color;
        ii.hbmMask = mask;
        icon = CreateIconIndirect(&ii);
    }
    if (color) DeleteObject(color);
    if (mask) DeleteObject(mask);
    return icon;
}

}  // namespace skins
