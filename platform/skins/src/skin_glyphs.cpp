/*
 * Draws each pictogram as a stack of simple shapes, later ones painted over earlier ones.
 * DrawGlyph wraps the canvas and the target square in a Grid, and its switch calls the Grid's
 * helpers, which turn 16-unit coordinates into canvas coordinates and pass them on. The order
 * within a case therefore matters: marks and holes come after the body they sit on. Nothing is
 * cleared first, so a glyph lands on whatever the canvas already holds, and no state is kept
 * between calls.
 */
#include "skin_glyphs.h"

#include "skin_theme.h"

#include <cmath>

namespace skins {
namespace {

using namespace palette;

// Maps the 16-unit grid of a glyph into the target square.
struct Grid {
    Canvas& c;
    double x, y, s;
    // X and Y shift and scale a position, L only scales a length. For a square at x = 10 with side
    // 32, X(8) is 10 + 8 * 32 / 16 = 26 and L(8) is 16.
    double X(double u) const { return x + u * s / 16.0; }
    double Y(double u) const { return y + u * s / 16.0; }
    double L(double u) const { return u * s / 16.0; }

    void Rect(double l, double t, double r, double b, double radius, Paint p) const {
        c.RoundRect(X(l), Y(t), X(r), Y(b), L(radius), p);
    }
    void Frame(double l, double t, double r, double b, double radius, double w, Paint p) const {
        c.RoundFrame(X(l), Y(t), X(r), Y(b), L(radius), L(w), p);
    }
    void Dot(double cx, double cy, double r, Paint p) const { c.Circle(X(cx), Y(cy), L(r), p); }
    void Ring(double cx, double cy, double r, double w, Paint p) const { c.Ring(X(cx), Y(cy), L(r), L(w), p); }
    // The angles are in degrees and pass through unscaled. They may run past 360 so that one sweep
    // can cross 0: 120 to 420 is a sweep of 300.
    void Arc(double cx, double cy, double r, double w, double a0, double a1, Paint p) const {
        c.Arc(X(cx), Y(cy), L(r), L(w), a0, a1, p);
    }
    void Line(double x0, double y0, double x1, double y1, double w, Paint p) const {
        c.Line(X(x0), Y(y0), X(x1), Y(y1), L(w), p);
    }
    void Poly(std::initializer_list<std::pair<double, double>> pts, Paint p) const {
        std::vector<std::pair<double, double>> v;
        for (const auto& q : pts) v.emplace_back(X(q.first), Y(q.second));
        c.PolygonF(v, p);
    }
};

void DrawWindow(const Grid& g) {
    g.Rect(1, 2, 15, 14, 1.5, Solid(kDeepBlue));
    g.Rect(2, 5, 14, 13, 0.5, Solid(kWhite));
    g.Rect(2, 5, 14, 7, 0, Solid(kPaleBlue));
}

void DrawCloud(const Grid& g, Paint p) {
    g.Dot(5.5, 9.5, 3.5, p);
    g.Dot(9.5, 7, 4.5, p);
    g.Dot(12.5, 10, 3, p);
    g.Rect(4, 9, 13, 13, 2, p);
}

// The figure spans 0.8 to 9.2 units before dx moves it; dx = 3 gives 3.8 to 12.2, centred on 8.
void DrawPerson(const Grid& g, double dx, Paint p) {
    g.Dot(5 + dx, 4.5, 2.7, p);
    g.Poly({{0.8 + dx, 15}, {1.4 + dx, 10.5}, {3 + dx, 8.6}, {7 + dx, 8.6}, {8.6 + dx, 10.5}, {9.2 + dx, 15}}, p);
}

}  // namespace

void DrawGlyph(Canvas& canvas, Glyph glyph, double x, double y, double size) {
    const Grid g{canvas, x, y, size};
    switch (glyph) {
        case Glyph::Blank:
            break;
        case Glyph::ShowWindow:
            DrawWindow(g);
            g.Poly({{6, 8}, {11, 10.5}, {6, 13}}, Solid(kGreen));
            break;
        case Glyph::HideWindow:
            DrawWindow(g);
            g.Rect(5, 10, 11, 12, 0.5, Solid(kBlue));
            break;
        case Glyph::Lock:
            // The arc of radius 4.5 about x = 8 ends at 3.5 and 12.5, where the two legs take
            // over. The body comes later and covers the legs' lower ends.
            g.Arc(8, 7, 4.5, 1.6, 0, 180, Solid(kGrey));
            g.Line(3.5, 7, 3.5, 8, 1.6, Solid(kGrey));
            g.Line(12.5, 7, 12.5, 8, 1.6, Solid(kGrey));
            g.Rect(2, 7.5, 14, 15, 1.5, Solid(kOrange));
            g.Dot(8, 11, 1.3, Solid(kInk));
            break;
        case Glyph::LogOff:
            DrawPerson(g, 0, Solid(kBlue));
            g.Line(9, 9, 15, 9, 1.8, Solid(kGreen));
            g.Poly({{12, 6}, {15.5, 9}, {12, 12}}, Solid(kGreen));
            break;
        case Glyph::Standby: {
            // A crescent: the disc less a second disc moved up and right.
            const double cx = g.X(8), cy = g.Y(8), r = g.L(6.5);
            const double ox = g.X(11), oy = g.Y(5.5), orr = g.L(5.2);
            canvas.FillShape(
                cx - r, cy - r, cx + r, cy + r,
                [=](double px, double py) {
                    return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= r * r &&
                           (px - ox) * (px - ox) + (py - oy) * (py - oy) > orr * orr;
                },
                Solid(kOrange));
            break;
        }
        case Glyph::Hibernate:
            g.Line(2, 3, 8, 3, 1.6, Solid(kBlue));
            g.Line(8, 3, 2, 9, 1.6, Solid(kBlue));
            g.Line(2, 9, 8, 9, 1.6, Solid(kBlue));
            g.Line(9, 8, 14, 8, 1.4, Solid(kSkyBlue));
            g.Line(14, 8, 9, 13.5, 1.4, Solid(kSkyBlue));
            g.Line(9, 13.5, 14, 13.5, 1.4, Solid(kSkyBlue));
            break;
        case Glyph::Restart:
            // The sweep leaves 60 to 120 degrees open at the top. Its end at 120, about (5, 3.3),
            // lies under the arrowhead drawn next.
            g.Arc(8, 8.5, 6, 2, 120, 420, Solid(kGreen));
            g.Poly({{1.5, 1.5}, {7.5, 2.5}, {3, 7}}, Solid(kGreen));
            break;
        case Glyph::ShutDown:
            // The same 300-degree sweep as for Restart; here the upright stroke stands in the gap
            // at the top.
            g.Arc(8, 9, 6.5, 2, 120, 420, Solid(kRed));
            g.Line(8, 1.5, 8, 8, 2.2, Solid(kRed));
            break;
        case Glyph::Details:
            g.Rect(2.5, 1, 13.5, 15, 1.5, Solid(kBlue));
            g.Rect(3.7, 2.2, 12.3, 13.8, 0.8, Solid(kWhite));
            // Rows at 5, 7.6, 10.2 and 12.8: four lines, inside the white page that ends at 13.8.
            for (double row = 5; row < 13; row += 2.6) g.Line(5.5, row, 10.5, row, 1.2, Solid(kBlue));
            break;
        case Glyph::Cloud:
            DrawCloud(g, Solid(kSkyBlue));
            g.Line(8.5, 14.5, 8.5, 9, 1.6, Solid(kDeepBlue));
            g.Poly({{6, 10.5}, {8.5, 7.5}, {11, 10.5}}, Solid(kDeepBlue));
            break;
        case Glyph::Trim:
        case Glyph::Chip:
            g.Rect(3.5, 3.5, 12.5, 12.5, 1, Solid(kDeepBlue));
            // Pins at 5, 8 and 11 on each of the four sides. The body is shared by both glyphs and
            // only the mark in its middle differs.
            for (double p = 5; p <= 11; p += 3) {
                g.Line(p, 1, p, 3.5, 1.2, Solid(kGrey));
                g.Line(p, 12.5, p, 15, 1.2, Solid(kGrey));
                g.Line(1, p, 3.5, p, 1.2, Solid(kGrey));
                g.Line(12.5, p, 15, p, 1.2, Solid(kGrey));
            }
            if (glyph == Glyph::Trim)
                g.Poly({{9, 4.5}, {6, 8.5}, {8, 8.5}, {7, 11.5}, {10, 7.5}, {8, 7.5}}, Solid(kOrange));
            else g.Rect(6, 6, 10, 10, 0.5, Solid(kSkyBlue));
            break;
        case Glyph::Terminate:
            g.Dot(8, 8, 7, Solid(kRed));
            g.Line(5, 5, 11, 11, 2, Solid(kWhite));
            g.Line(11, 5, 5, 11, 2, Solid(kWhite));
            break;
        case Glyph::TerminateTree:
            g.Rect(1, 1, 7, 5, 1, Solid(kBlue));
            g.Line(4, 5, 4, 12.5, 1.2, Solid(kBlue));
            g.Line(4, 8.5, 8, 8.5, 1.2, Solid(kBlue));
            g.Line(4, 12.5, 8, 12.5, 1.2, Solid(kBlue));
            // Drawn after the branches, so the disc covers the end of the lower one.
            g.Dot(11.5, 11.5, 4.5, Solid(kRed));
            g.Line(9.5, 9.5, 13.5, 13.5, 1.5, Solid(kWhite));
            g.Line(13.5, 9.5, 9.5, 13.5, 1.5, Solid(kWhite));
            break;
        case Glyph::Search:
            g.Dot(6.5, 6.5, 4.2, Solid(kIceBlue));
            g.Ring(6.5, 6.5, 5.2, 1.8, Solid(kBlue));
            g.Line(10.2, 10.2, 14.5, 14.5, 2.6, Solid(kDeepBlue));
            break;
        case Glyph::Folder:
            g.Poly({{1, 3}, {6, 3}, {7.5, 5}, {15, 5}, {15, 14}, {1, 14}}, Solid(kOrange));
            g.Poly({{1, 14}, {3, 7.5}, {16, 7.5}, {14.5, 14}}, Solid(RGB(252, 200, 90)));
            break;
        case Glyph::GoTo:
            g.Line(2, 8, 11, 8, 2.4, Solid(kBlue));
            g.Poly({{9, 3}, {15, 8}, {9, 13}}, Solid(kBlue));
            break;
        case Glyph::System:
            g.Rect(1, 1.5, 15, 11.5, 1.2, Solid(kDeepBlue));
            g.Rect(2.3, 2.8, 13.7, 10.2, 0.5, Solid(kSkyBlue));
            g.Rect(6.5, 11.5, 9.5, 13.5, 0, Solid(kGrey));
            g.Rect(4, 13.5, 12, 15, 0.7, Solid(kGrey));
            break;
        case Glyph::Gear:
            // Eight teeth, 45 degrees apart, run from radius 4 to 7; the disc of radius 5 hides
            // their inner ends. The hole is white paint, so it stays white on a coloured
            // background.
            for (int i = 0; i < 8; ++i) {
                const double a = i * 3.14159265358979 / 4;
                g.Line(8 + 4 * cos(a), 8 + 4 * sin(a), 8 + 7 * cos(a), 8 + 7 * sin(a), 2.6, Solid(kGrey));
            }
            g.Dot(8, 8, 5, Solid(kGrey));
            g.Dot(8, 8, 2.2, Solid(kWhite));
            break;
        case Glyph::People:
            // The lighter figure comes first so that the darker one stands in front where they
            // overlap.
            DrawPerson(g, 5.5, Solid(kSkyBlue));
            DrawPerson(g, 0, Solid(kBlue));
            break;
        case Glyph::Shield:
            g.Poly({{8, 0.8}, {14.5, 3}, {14, 9}, {8, 15.2}, {2, 9}, {1.5, 3}}, Solid(kBlue));
            g.Poly({{8, 2.5}, {13, 4.2}, {12.6, 8.6}, {8, 13.4}}, Solid(kSkyBlue));
            break;
        case Glyph::Person:
            DrawPerson(g, 3, Solid(kBlue));
            break;
        case Glyph::Menu:
            for (double row = 4; row <= 12; row += 4) g.Line(3, row, 13, row, 2, Solid(kDeepBlue));
            break;
        case Glyph::Check:
            g.Line(3, 8.5, 6.5, 12, 2.4, Solid(kGreen));
            g.Line(6.5, 12, 13, 4, 2.4, Solid(kGreen));
            break;
        case Glyph::Info:
            g.Dot(8, 8, 7.5, Solid(kBlue));
            g.Dot(8, 4.3, 1.3, Solid(kWhite));
            g.Rect(6.9, 6.5, 9.1, 12.8, 0.6, Solid(kWhite));
            break;
        case Glyph::Warning:
            g.Poly({{8, 0.8}, {15.6, 14.6}, {0.4, 14.6}}, Solid(kOrange));
            g.Rect(7, 5, 9, 10.5, 0.7, Solid(kWhite));
            g.Dot(8, 12.6, 1.1, Solid(kWhite));
            break;
        case Glyph::Question:
            g.Dot(8, 8, 7.5, Solid(kBlue));
            // A hook of 240 degrees, from 300 to 540, which leaves 180 to 300 open at the lower
            // left.
            g.Arc(8, 6, 2.8, 1.7, 300, 540, Solid(kWhite));
            g.Line(8.2, 8.6, 8, 10.2, 1.7, Solid(kWhite));
            g.Dot(8, 12.4, 1.1, Solid(kWhite));
            break;
        case Glyph::Stop:
            g.Dot(8, 8, 7.5, Solid(kRed));
            g.Line(5, 5, 11, 11, 2.2, Solid(kWhite));
            g.Line(11, 5, 5, 11, 2.2, Solid(kWhite));
            break;
        // A header draws its sort mark from 3 pixels above its middle: the arrows keep to the top
        // rows of the square, so that they sit on the middle of the header.
        case Glyph::SortUp:
            g.Poly({{1, 6}, {10, 6}, {5.5, 1}}, Solid(kDeepBlue));
            break;
        case Glyph::SortDown:
            // The same rows and width as SortUp, so the mark keeps its place when the order flips.
            g.Poly({{1, 1}, {10, 1}, {5.5, 6}}, Solid(kDeepBlue));
            break;
    }
}

}  // namespace skins
