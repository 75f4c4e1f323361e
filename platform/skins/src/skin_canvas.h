// An in-memory 32-bit picture with premultiplied alpha and a few anti-aliased drawing
// operations: the skin draws all of its pictures with it and hands them out as DIB sections.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace skins {

// A colour with its opacity (0 transparent .. 255 opaque); rgb is a COLORREF.
struct Paint {
    COLORREF rgb;
    BYTE alpha;
};

inline Paint Solid(COLORREF rgb) { return Paint{rgb, 255}; }
inline Paint Faded(COLORREF rgb, BYTE alpha) { return Paint{rgb, alpha}; }

// Mixes two colours: t = 0 gives a, t = 1 gives b.
COLORREF MixColor(COLORREF a, COLORREF b, double t);

class Canvas {
public:
    Canvas(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::vector<uint32_t>& Pixels() const { return pixels_; }
    uint32_t Pixel(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }

    // Composites a colour over one pixel with a coverage of 0..1.
    void Blend(int x, int y, Paint paint, double coverage);
    // Fills every pixel of the rectangle whose area lies inside the shape; four by four samples
    // per pixel give the soft edges. A template, so that the shape's test is inlined: the skin
    // draws its pictures at start-up, and a call through std::function per sample was most of it.
    template <class Inside>
    void FillShape(double left, double top, double right, double bottom, const Inside& inside, Paint paint) {
        constexpr int kSamples = 4;  // per axis
        uint32_t sources[kSamples * kSamples + 1];
        for (int hits = 0; hits <= kSamples * kSamples; ++hits)
            sources[hits] = CoverageSource(paint, static_cast<double>(hits) / (kSamples * kSamples));
        const int x0 = std::max(0, static_cast<int>(std::floor(left)));
        const int y0 = std::max(0, static_cast<int>(std::floor(top)));
        const int x1 = std::min(width_, static_cast<int>(std::ceil(right)));
        const int y1 = std::min(height_, static_cast<int>(std::ceil(bottom)));
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                int hits = 0;
                for (int sy = 0; sy < kSamples; ++sy)
                    for (int sx = 0; sx < kSamples; ++sx)
                        if (inside(x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples)) ++hits;
                if (hits > 0) Composite(x, y, sources[hits]);
            }
        }
    }

    void FillRect(int left, int top, int right, int bottom, Paint paint);
    void GradientV(int left, int top, int right, int bottom, Paint top_paint, Paint bottom_paint);
    void RoundRect(double left, double top, double right, double bottom, double radius, Paint paint);
    // A rounded frame of the given width drawn inside the rectangle.
    void RoundFrame(double left, double top, double right, double bottom, double radius, double width, Paint paint);
    void Circle(double cx, double cy, double r, Paint paint);
    void Ring(double cx, double cy, double r, double width, Paint paint);
    // A piece of a ring between two angles in degrees (0 = right, counter-clockwise, y up).
    void Arc(double cx, double cy, double r, double width, double from_deg, double to_deg, Paint paint);
    void Line(double x0, double y0, double x1, double y1, double width, Paint paint);
    void Polygon(const std::vector<POINT>& points, Paint paint);
    void PolygonF(const std::vector<std::pair<double, double>>& points, Paint paint);
    // Text in the given font, anti-aliased, aligned with DrawText flags inside the rectangle.
    void Text(const wchar_t* text, const RECT& rect, HFONT font, Paint paint, UINT format);
    // Copies another canvas with its alpha onto this one at (x, y).
    void Draw(const Canvas& source, int x, int y);
    // Multiplies the opacity of every pixel (for disabled looks).
    void Fade(double factor);
    // Turns every pixel grey, keeping its opacity.
    void Desaturate();

    // A new 32-bit top-down DIB section holding the pixels (premultiplied alpha).
    HBITMAP CreateBitmap() const;
    // A new 32-bit DIB section with straight (not premultiplied) alpha, as icons and image
    // lists take it.
    HBITMAP CreateStraightBitmap() const;
    // A new monochrome bitmap: 1 where the picture is transparent.
    HBITMAP CreateMask() const;
    // A new 32-bit icon (straight alpha colour, mask from the alpha).
    HICON CreateIcon() const;

private:
    // The premultiplied colour of a paint at a coverage of 0..1.
    static uint32_t CoverageSource(Paint paint, double coverage);
    // Composites a premultiplied colour over one pixel.
    void Composite(int x, int y, uint32_t source);

    int width_;
    int height_;
    std::vector<uint32_t> pixels_;
};

}  // namespace skins
