/*
 * Builds the skin's bitmaps, icons and image lists in code and hands them out by index.
 * QueryObject asks KindOfObject what the index stands for, then Picture or ImageList draws the
 * object on first use and keeps it in a map guarded by one mutex. Bitmaps and icons are made anew
 * from the kept canvas for each request, while an image list is one shared handle. EngineIconCell
 * picks a cell of the strip that EngineStrip draws, and CreateDialogIcon draws its icon outside
 * the tables and the cache.
 */
#include "skin_objects.h"

#include "skin_canvas.h"
#include "skin_glyphs.h"
#include "skin_theme.h"

#include <skins/skins.h>

#include <commctrl.h>

#include <algorithm>
#include <cwctype>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace skins {
namespace {

using namespace palette;

// Shared by EngineStrip, its hue table and EngineIconCell. Cell 0 is for an engine without a name,
// which leaves 15 for the hash. A larger count needs more hues, since missing array entries would
// be 0, black.
constexpr int kEngineCells = 16;

// ---- Building blocks ------------------------------------------------------------------

// A button face: rounded, with a vertical gradient and a frame.
void ButtonFace(Canvas& c, int x, int y, int w, int h, COLORREF top, COLORREF bottom, COLORREF frame,
                double radius = 4) {
    // The face is filled whole in the frame colour, then the gradient is laid over its inside
    // through a mask, so that a rim of one pixel remains as the frame. It is composed on canvases
    // of its own and drawn onto c at the end.
    Canvas face(w, h);
    face.RoundRect(0, 0, w, h, radius, Solid(frame));
    Canvas fill(w, h);
    fill.GradientV(1, 1, w - 1, h - 1, Solid(top), Solid(bottom));
    // Clip the gradient to the inner rounded area.
    Canvas inner(w, h);
    // Only the alpha of this canvas is read below, as a coverage mask; its colour does not matter.
    inner.FillShape(
        1, 1, w - 1, h - 1,
        [&](double px, double py) {
            // A point is inside when it lies within r of the nearest point of the rectangle left
            // after taking r off each side. For w = 100, h = 30 and radius 4, r is 3 and the
            // centres run from 4 to 96 and 4 to 26: (1.5, 10) is 2.5 away and inside, (1.5, 1.5)
            // is 3.5 away and outside.
            const double r = radius - 1;
            const double cx = std::min(std::max(px, 1 + r), w - 1 - r);
            const double cy = std::min(std::max(py, 1 + r), h - 1 - r);
            const double dx = px - cx, dy = py - cy;
            return dx * dx + dy * dy <= r * r;
        },
        Solid(0));
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px) {
            const double coverage = (inner.Pixel(px, py) >> 24) / 255.0;
            const uint32_t g = fill.Pixel(px, py);
            // Canvas pixels hold red in bits 16 to 23, while a COLORREF holds it in the lowest
            // byte, so the channels are taken apart and rebuilt with RGB. The coverage keeps the
            // inner corners smooth.
            if (coverage > 0) face.Blend(px, py, Solid(RGB((g >> 16) & 0xFF, (g >> 8) & 0xFF, g & 0xFF)), coverage);
        }
    c.Draw(face, x, y);
}

// Four pictures side by side: disabled, normal, hot, pressed.
Canvas FourStates(int w, int h, const std::function<void(Canvas&, int state)>& draw) {
    // Each state is drawn on a cell of its own, so that greying the disabled one leaves its
    // neighbours alone. The callback gets state 0 as well and may draw it like the normal one; the
    // greying follows here.
    Canvas strip(w * 4, h);
    for (int state = 0; state < 4; ++state) {
        Canvas cell(w, h);
        draw(cell, state);
        if (state == 0) {
            cell.Desaturate();
            cell.Fade(0.55);
        }
        strip.Draw(cell, state * w, 0);
    }
    return strip;
}

Canvas GlyphButtonStrip(int size, Glyph glyph) {
    return FourStates(size, size, [=](Canvas& c, int state) {
        if (state == 2) ButtonFace(c, 0, 0, size, size, kWhite, kPaleBlue, kSkyBlue, 5);
        if (state == 3) ButtonFace(c, 0, 0, size, size, kPaleBlue, kSkyBlue, kBlue, 5);
        // For size 28 the inset is 5.04 and the glyph about 17.9 wide. The disabled and normal
        // states have no face, only the glyph; the pressed one moves it down a pixel.
        const double inset = size * 0.18;
        DrawGlyph(c, glyph, inset, inset + (state == 3 ? 1 : 0), size - 2 * inset);
    });
}

Canvas LabelButtonStrip(int w, int h, Glyph glyph, const wchar_t* label) {
    return FourStates(w, h, [=](Canvas& c, int state) {
        // States 0 and 1 share the last pair of colours; FourStates turns state 0 grey afterwards.
        const COLORREF top = state == 2 ? RGB(120, 190, 250) : state == 3 ? RGB(40, 110, 200) : RGB(90, 165, 240);
        const COLORREF bottom = state == 2 ? RGB(50, 140, 230) : state == 3 ? RGB(30, 90, 175) : RGB(36, 118, 210);
        ButtonFace(c, 0, 0, w, h, top, bottom, RGB(22, 84, 160), 6);
        DrawGlyph(c, glyph, 10, (h - 20) / 2.0, 20);
        HFONT font = PictureFont(15, true);
        // The glyph takes x from 10 to 30, so the label is centred in what is left after a gap of
        // 4 pixels.
        RECT r{34, 0, w - 6, h};
        c.Text(label, r, font, Solid(kWhite), DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (font) DeleteObject(font);
    });
}

// Normal look in the upper half, hover look in the lower half.
Canvas TwoHalves(int w, int h, Glyph glyph, bool accent) {
    // The bitmap is twice the height of the button: a button of 80 x 28 gives 80 x 56, with the
    // hover look starting at row 28.
    Canvas c(w, h * 2);
    const COLORREF frame = accent ? kBlue : RGB(150, 182, 222);
    ButtonFace(c, 0, 0, w, h, kWhite, kPaleBlue, frame);
    ButtonFace(c, 0, h, w, h, RGB(232, 244, 255), RGB(176, 212, 250), kBlue);
    if (glyph != Glyph::Blank) {
        DrawGlyph(c, glyph, 3, (h - 16) / 2.0, 16);
        DrawGlyph(c, glyph, 3, h + (h - 16) / 2.0, 16);
    }
    return c;
}

// Hover button: four frames of 20 px, the 16-px image 4 px into each.
Canvas HoverStrip(Glyph glyph) {
    Canvas strip(80, 16);
    for (int frame = 0; frame < 4; ++frame) {
        Canvas cell(16, 16);
        if (frame == 2) cell.RoundRect(0, 0, 16, 16, 3, Solid(kPaleBlue));
        if (frame == 3) cell.RoundRect(0, 0, 16, 16, 3, Solid(kSkyBlue));
        DrawGlyph(cell, glyph, 2, 2, 12);
        // The states come in the order of FourStates. The images start at x = 4, 24, 44 and 64,
        // and the columns between them stay untouched.
        if (frame == 0) {
            cell.Desaturate();
            cell.Fade(0.5);
        }
        strip.Draw(cell, frame * 20 + 4, 0);
    }
    return strip;
}

// A large picture: a soft round badge with a glyph, optionally a second glyph at the corner.
Canvas Badge(int size, COLORREF tint, Glyph glyph, Glyph corner = Glyph::Blank) {
    Canvas c(size, size);
    // The parts scale with the size. At 80 the white disc has a radius of 31.2, the glyph covers
    // 19.2 to 60.8 and the corner glyph 44.8 to 76.8, drawn last so that it lies over both.
    const double r = size / 2.0;
    c.Circle(r, r, r - 1, Faded(tint, 60));
    c.Circle(r, r, r * 0.78, Faded(kWhite, 230));
    c.Ring(r, r, r * 0.78, 1.5, Faded(tint, 160));
    DrawGlyph(c, glyph, size * 0.24, size * 0.24, size * 0.52);
    if (corner != Glyph::Blank) DrawGlyph(c, corner, size * 0.56, size * 0.56, size * 0.40);
    return c;
}

// Ribbon tab pictures: five columns (normal, selected, pressed, hot, spare).
Canvas TabStrip(int w, int h) {
    Canvas strip(w * 5, h);
    for (int col = 0; col < 5; ++col) {
        Canvas cell(w, h);
        switch (col) {
            // The normal tab stays empty, so whatever is behind the strip shows through.
            case 0:
                break;
            case 1:  // selected
                // The shape is 6 pixels taller than the cell, so its lower round corners are cut
                // off and the tab meets the row below with a straight edge.
                cell.RoundRect(0, 0, w, h + 6, 6, Solid(RGB(120, 165, 220)));
                cell.FillShape(
                    1, 1, w - 1, h,
                    [=](double x, double y) {
                        const double r = 5;
                        const double cx = std::min(std::max(x, 1 + r), w - 1 - r);
                        // Without an upper limit on cy only the two top corners are rounded: for y
                        // below 6 the distance counts in both directions, further down only
                        // sideways.
                        const double cy = std::max(y, 1 + r);
                        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
                    },
                    Solid(kWhite));
                cell.GradientV(1, h / 2, w - 1, h, Faded(kIceBlue, 0), Faded(RGB(214, 232, 252), 255));
                break;
            case 2:  // pressed
                cell.RoundRect(0, 0, w, h + 6, 6, Faded(kSkyBlue, 200));
                break;
            default:  // hot and spare
                cell.RoundRect(0, 0, w, h + 6, 6, Faded(kWhite, 150));
                cell.RoundFrame(0, 0, w, h + 6, 6, 1, Faded(kSkyBlue, 200));
                break;
        }
        strip.Draw(cell, col * w, 0);
    }
    return strip;
}

Canvas RibbonRow() {
    Canvas c(40, 40);
    c.GradientV(0, 0, 40, 40, Solid(RGB(214, 232, 252)), Solid(RGB(246, 250, 255)));
    // The last of the 40 rows is a darker line that closes the ribbon at the bottom.
    c.FillRect(0, 39, 40, 40, Solid(RGB(170, 198, 232)));
    return c;
}

Canvas Marker() {
    Canvas c(22, 12);
    c.RoundRect(0, 0, 22, 12, 6, Solid(kRed));
    HFONT font = PictureFont(10, true);
    RECT r{0, 0, 22, 12};
    c.Text(L"new", r, font, Solid(kWhite), DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (font) DeleteObject(font);
    return c;
}

Canvas EngineStrip() {
    static const COLORREF kHues[kEngineCells] = {kBlue,
                                                 RGB(220, 60, 50),
                                                 RGB(240, 140, 30),
                                                 RGB(40, 160, 70),
                                                 RGB(130, 70, 190),
                                                 RGB(0, 150, 170),
                                                 RGB(200, 50, 130),
                                                 RGB(90, 110, 130),
                                                 RGB(30, 90, 200),
                                                 RGB(170, 120, 40),
                                                 RGB(60, 180, 140),
                                                 RGB(230, 90, 90),
                                                 RGB(80, 80, 200),
                                                 RGB(150, 170, 30),
                                                 RGB(20, 120, 120),
                                                 RGB(190, 80, 30)};
    Canvas c(24 * kEngineCells, 24);
    // Cells are 24 pixels wide, so cell 3 starts at x = 72. Cell 0 carries a check mark; the
    // others have the same shield with a white dot and differ only in hue.
    for (int cell = 0; cell < kEngineCells; ++cell) {
        const double x = cell * 24.0;
        const COLORREF hue = kHues[cell];
        c.PolygonF({{x + 12, 1.5}, {x + 21.5, 4.5}, {x + 20.5, 13}, {x + 12, 22.5}, {x + 3.5, 13}, {x + 2.5, 4.5}},
                   Solid(hue));
        c.PolygonF({{x + 12, 4}, {x + 19, 6.2}, {x + 18.3, 12.2}, {x + 12, 19.6}}, Faded(kWhite, 90));
        if (cell > 0) c.Circle(x + 12, 11, 2.6, Solid(kWhite));
        else DrawGlyph(c, Glyph::Check, x + 6, 5, 12);
    }
    return c;
}

Canvas ServiceStates() {
    // Two pictures of 16 pixels, one at each end: 0 to 16 and 51 to 67. The columns between them
    // stay empty.
    Canvas c(67, 16);
    c.Circle(8, 8, 7, Solid(kGreen));
    c.PolygonF({{6, 4.5}, {12, 8}, {6, 11.5}}, Solid(kWhite));
    c.Circle(59, 8, 7, Solid(kGrey));
    c.FillRect(56, 5, 62, 11, Solid(kWhite));
    return c;
}

Canvas ChildrenMarker() {
    Canvas c(9, 9);
    c.RoundRect(0, 0, 9, 9, 1.5, Solid(RGB(120, 160, 210)));
    c.RoundRect(1, 1, 8, 8, 1, Solid(kWhite));
    c.FillRect(2, 4, 7, 5, Solid(kDeepBlue));
    return c;
}

Canvas Watermark() {
    Canvas c(256, 256);
    // The upper half stays empty, and the tint starts from nothing at the middle so that no edge
    // shows there.
    c.GradientV(0, 128, 256, 256, Faded(kSkyBlue, 0), Faded(kSkyBlue, 40));
    return c;
}

Canvas FilePanel() {
    Canvas c(100, 70);
    c.RoundRect(0, 0, 100, 70, 8, Solid(RGB(176, 204, 236)));
    c.RoundRect(1, 1, 99, 69, 7, Solid(kWhite));
    c.GradientV(2, 36, 98, 68, Faded(kIceBlue, 0), Faded(kPaleBlue, 200));
    return c;
}

Canvas TipFrame() {
    Canvas c(30, 30);
    c.RoundRect(0, 0, 30, 30, 6, Solid(RGB(160, 190, 226)));
    c.RoundRect(1, 1, 29, 29, 5, Solid(RGB(246, 250, 255)));
    return c;
}

Canvas PersonIcon(COLORREF tint) {
    Canvas c(14, 18);
    c.Circle(7, 4.5, 3.6, Solid(tint));
    c.PolygonF({{1, 18}, {1.6, 11.5}, {3.5, 9}, {10.5, 9}, {12.4, 11.5}, {13, 18}}, Solid(tint));
    return c;
}

Canvas DriverHeader() {
    // Shown by a static control, which copies it without blending: opaque on the dialog colour.
    Canvas c(32, 32);
    c.FillRect(0, 0, 32, 32, Solid(GetSysColor(COLOR_BTNFACE)));
    DrawGlyph(c, Glyph::Chip, 2, 2, 28);
    return c;
}

Canvas GlyphPicture(int size, Glyph glyph) {
    Canvas c(size, size);
    DrawGlyph(c, glyph, 0, 0, size);
    return c;
}

Canvas TrayMask() {
    Canvas c(16, 16);
    c.RoundRect(0, 0, 16, 16, 1.5, Solid(RGB(20, 40, 70)));
    return c;
}

// ---- The index table -------------------------------------------------------------------

struct PictureEntry {
    // The kind decides whether QueryObject makes a bitmap or an icon from the canvas that build
    // returns. Picture calls build when the index is first asked for.
    ObjectKind kind;
    std::function<Canvas()> build;
};

const std::map<int, PictureEntry>& Pictures() {
    // Built on the first call, which C++ makes thread-safe for a local static, and constant from
    // then on; lookups therefore need no lock.
    static const std::map<int, PictureEntry> table = {
        {SKIN_OBJ_LIST_WATERMARK, {ObjectKind::Bitmap, Watermark}},
        {SKIN_OBJ_RIBBON_ROW, {ObjectKind::Bitmap, RibbonRow}},
        {SKIN_OBJ_RIBBON_ITEM_STRIP, {ObjectKind::Bitmap, [] { return TabStrip(48, 30); }}},
        {SKIN_OBJ_RIBBON_GROUP_STRIP, {ObjectKind::Bitmap, [] { return TabStrip(48, 36); }}},
        {SKIN_OBJ_RIBBON_BUTTON_MENU, {ObjectKind::Bitmap, [] { return GlyphButtonStrip(28, Glyph::Menu); }}},
        {SKIN_OBJ_RIBBON_BUTTON_TASKMGR, {ObjectKind::Bitmap, [] { return GlyphButtonStrip(28, Glyph::System); }}},
        {SKIN_OBJ_RIBBON_MARKER, {ObjectKind::Bitmap, Marker}},
        {SKIN_OBJ_HOVER_DETAILS, {ObjectKind::Bitmap, [] { return HoverStrip(Glyph::Details); }}},
        {SKIN_OBJ_HOVER_WEBSEARCH, {ObjectKind::Bitmap, [] { return HoverStrip(Glyph::Search); }}},
        {SKIN_OBJ_HOVER_TRIM, {ObjectKind::Bitmap, [] { return HoverStrip(Glyph::Trim); }}},
        {SKIN_OBJ_HOVER_CLOUDSCAN, {ObjectKind::Bitmap, [] { return HoverStrip(Glyph::Cloud); }}},
        {SKIN_OBJ_DEFAULT_PROCESS, {ObjectKind::Icon, [] { return GlyphPicture(32, Glyph::ShowWindow); }}},
        {SKIN_OBJ_FILE_PANEL, {ObjectKind::Bitmap, FilePanel}},
        {SKIN_OBJ_SCAN_EMBLEM, {ObjectKind::Bitmap, [] { return Badge(64, kBlue, Glyph::Cloud, Glyph::Shield); }}},
        {SKIN_OBJ_BUTTON_BROWSE, {ObjectKind::Bitmap, [] { return TwoHalves(80, 28, Glyph::Blank, true); }}},
        {SKIN_OBJ_BUTTON_CANCEL, {ObjectKind::Bitmap, [] { return TwoHalves(80, 28, Glyph::Blank, false); }}},
        {SKIN_OBJ_PICTURE_CLEAN, {ObjectKind::Bitmap, [] { return Badge(80, kGreen, Glyph::Shield, Glyph::Check); }}},
        {SKIN_OBJ_PICTURE_CLOUDSCAN, {ObjectKind::Bitmap, [] { return Badge(80, kBlue, Glyph::Cloud); }}},
        {SKIN_OBJ_PICTURE_FOUND, {ObjectKind::Bitmap, [] { return Badge(80, kBlue, Glyph::Shield, Glyph::Search); }}},
        {SKIN_OBJ_PICTURE_DONE, {ObjectKind::Bitmap, [] { return Badge(80, kGreen, Glyph::Shield, Glyph::Check); }}},
        {SKIN_OBJ_PICTURE_COSCAN, {ObjectKind::Bitmap, [] { return Badge(80, kBlue, Glyph::People); }}},
        {SKIN_OBJ_PICTURE_START, {ObjectKind::Bitmap, [] { return Badge(80, kBlue, Glyph::Shield); }}},
        {SKIN_OBJ_FADE_CLOUDSCAN,
         {ObjectKind::Bitmap, [] { return LabelButtonStrip(120, 36, Glyph::Cloud, L"云扫描"); }}},
        {SKIN_OBJ_FADE_COSCAN,
         {ObjectKind::Bitmap, [] { return LabelButtonStrip(120, 36, Glyph::People, L"协同扫描"); }}},
        {SKIN_OBJ_FADE_CLOUDSCAN2,
         {ObjectKind::Bitmap, [] { return LabelButtonStrip(120, 36, Glyph::Cloud, L"云扫描"); }}},
        {SKIN_OBJ_FADE_COSCAN2,
         {ObjectKind::Bitmap, [] { return LabelButtonStrip(120, 36, Glyph::People, L"协同扫描"); }}},
        {SKIN_OBJ_FADE_BACK, {ObjectKind::Bitmap, [] { return LabelButtonStrip(120, 36, Glyph::GoTo, L"返回"); }}},
        {SKIN_OBJ_ENGINE_ICONS, {ObjectKind::Bitmap, EngineStrip}},
        {SKIN_OBJ_PICTURE_NOTICE, {ObjectKind::Bitmap, [] { return Badge(48, kGreen, Glyph::Shield, Glyph::Check); }}},
        {SKIN_OBJ_PICTURE_ALERT, {ObjectKind::Bitmap, [] { return Badge(48, kRed, Glyph::Warning); }}},
        {SKIN_OBJ_PERSON_SAME, {ObjectKind::Bitmap, [] { return PersonIcon(kBlue); }}},
        {SKIN_OBJ_PERSON_DIFFERENT, {ObjectKind::Bitmap, [] { return PersonIcon(kOrange); }}},
        {SKIN_OBJ_REPORT_TITLE, {ObjectKind::Bitmap, [] { return Badge(48, kBlue, Glyph::Details); }}},
        {SKIN_OBJ_REPORT_RISKY, {ObjectKind::Bitmap, [] { return GlyphPicture(32, Glyph::Warning); }}},
        {SKIN_OBJ_TIP_FRAME, {ObjectKind::Bitmap, TipFrame}},
        {SKIN_OBJ_BUTTON_TERMINATE, {ObjectKind::Bitmap, [] { return TwoHalves(90, 28, Glyph::Terminate, false); }}},
        {SKIN_OBJ_BUTTON_WEBSEARCH, {ObjectKind::Bitmap, [] { return TwoHalves(90, 28, Glyph::Search, false); }}},
        {SKIN_OBJ_BUTTON_SUBMIT, {ObjectKind::Bitmap, [] { return TwoHalves(90, 28, Glyph::Cloud, false); }}},
        {SKIN_OBJ_BUTTON_TRIM, {ObjectKind::Bitmap, [] { return TwoHalves(90, 28, Glyph::Trim, false); }}},
        {SKIN_OBJ_CHILDREN_MARKER, {ObjectKind::Bitmap, ChildrenMarker}},
        {SKIN_OBJ_DRIVER_HEADER, {ObjectKind::Bitmap, DriverHeader}},
        {SKIN_OBJ_SERVICE_STATES, {ObjectKind::Bitmap, ServiceStates}},
        {SKIN_OBJ_TRAY_MASK, {ObjectKind::Icon, TrayMask}},
    };
    return table;
}

const std::map<int, std::vector<Glyph>>& ImageLists() {
    // The position in a vector is the image's index in the list: in the menu images Blank is 0 and
    // Details is 9. Inserting or moving an entry changes the index of those after it.
    static const std::map<int, std::vector<Glyph>> table = {
        {SKIN_OBJ_RIBBON_GROUP_ICONS, {Glyph::System, Glyph::Cloud, Glyph::Gear, Glyph::People}},
        {SKIN_OBJ_MENU_IMAGES,
         {Glyph::Blank, Glyph::ShowWindow, Glyph::HideWindow, Glyph::Lock, Glyph::LogOff, Glyph::Standby,
          Glyph::Hibernate, Glyph::Restart, Glyph::ShutDown, Glyph::Details, Glyph::Cloud, Glyph::Trim,
          Glyph::Terminate, Glyph::TerminateTree, Glyph::Search, Glyph::Folder, Glyph::GoTo}},
        // 0 and 1: the header's sort marks (ascending and reversed in the process list's cycle).
        {SKIN_OBJ_LIST_IMAGES,
         {Glyph::SortUp, Glyph::SortDown, Glyph::Gear, Glyph::Shield, Glyph::Details, Glyph::Cloud, Glyph::Check,
          Glyph::Warning, Glyph::Stop, Glyph::Info}},
    };
    return table;
}

// Guards both maps below. It is not recursive, so a build function, which runs while it is held,
// must not come back to Picture or ImageList.
std::mutex g_lock;
std::map<int, std::unique_ptr<Canvas>> g_pictures;  // drawn once, copied per request
std::map<int, HIMAGELIST> g_image_lists;            // shared for the process's life

// Returns null for an index outside the picture table. The pointer stays good after the lock is
// released, because the map owns the canvas through a unique_ptr and no entry is removed or
// replaced.
const Canvas* Picture(int index) {
    const auto& table = Pictures();
    const auto entry = table.find(index);
    if (entry == table.end()) return nullptr;
    std::lock_guard<std::mutex> guard(g_lock);
    auto& slot = g_pictures[index];
    // Drawing happens under the lock, so two threads asking for the same picture at once do not
    // both draw it.
    if (!slot) slot = std::make_unique<Canvas>(entry->second.build());
    return slot.get();
}

// Every caller gets the same handle and must not destroy it. On failure null is returned and
// nothing is kept, so the next request tries again.
HIMAGELIST ImageList(int index) {
    const auto& table = ImageLists();
    const auto entry = table.find(index);
    if (entry == table.end()) return nullptr;
    std::lock_guard<std::mutex> guard(g_lock);
    HIMAGELIST& list = g_image_lists[index];
    if (list != nullptr) return list;
    const int count = static_cast<int>(entry->second.size());
    HIMAGELIST made = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, count, 4);
    if (made == nullptr) return nullptr;
    // One strip for the whole list: an icon per image costs a system object each.
    Canvas strip(16 * count, 16);
    for (int i = 0; i < count; ++i) {
        Canvas cell(16, 16);
        DrawGlyph(cell, entry->second[static_cast<size_t>(i)], 0, 0, 16);
        strip.Draw(cell, 16 * i, 0);
    }
    HBITMAP colour = strip.CreateStraightBitmap();
    HBITMAP mask = strip.CreateMask();
    // ImageList_Add cuts the strip into images by the list's width of 16 and returns the index of
    // the first, or -1. It copies the pixels, so both bitmaps can be deleted right after.
    const int added = colour && mask ? ImageList_Add(made, colour, mask) : -1;
    if (colour) DeleteObject(colour);
    if (mask) DeleteObject(mask);
    // A list with fewer images than the table would give wrong pictures for some indices, so it is
    // thrown away and not cached.
    if (added < 0 || ImageList_GetImageCount(made) != count) {
        ImageList_Destroy(made);
        return nullptr;
    }
    list = made;
    return list;
}

// A 16 x 16 canvas without alpha: GDI drawing on it keeps the picture opaque.
HBITMAP TrayCanvas() {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = 16;
    // A negative height makes the rows run from top to bottom.
    info.bmiHeader.biHeight = -16;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    // Each call makes a new bitmap. The pointer to its pixels is not kept, as the drawing goes
    // through GDI.
    return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
}

}  // namespace

ObjectKind KindOfObject(int index) {
    // The tray graph is in neither table, because it has no canvas and is made by TrayCanvas.
    if (index == SKIN_OBJ_TRAY_GRAPH) return ObjectKind::Bitmap;
    const auto picture = Pictures().find(index);
    if (picture != Pictures().end()) return picture->second.kind;
    if (ImageLists().count(index)) return ObjectKind::ImageList;
    return ObjectKind::None;
}

// An unknown index gives null. The caller owns a bitmap or icon it receives, a fresh one for each
// call, but not an image list, which is shared.
HANDLE QueryObject(int index) {
    switch (KindOfObject(index)) {
        case ObjectKind::None:
            return nullptr;
        case ObjectKind::ImageList:
            return reinterpret_cast<HANDLE>(ImageList(index));
        case ObjectKind::Bitmap:
            // Must come before the lookup in Picture, which does not know this index and would
            // give null.
            if (index == SKIN_OBJ_TRAY_GRAPH) return TrayCanvas();
            if (const Canvas* c = Picture(index)) return c->CreateBitmap();
            return nullptr;
        case ObjectKind::Icon:
            if (const Canvas* c = Picture(index)) return c->CreateIcon();
            return nullptr;
    }
    return nullptr;
}

// Maps a name to a cell of EngineStrip: 0 for null or empty, otherwise 1 to 15. Different names
// can share a cell, so the cell does not identify an engine.
int EngineIconCell(const wchar_t* name) {
    if (name == nullptr || *name == 0) return 0;
    // FNV-1a over the upper-cased name: each engine keeps its cell from run to run.
    uint32_t hash = 2166136261u;
    for (const wchar_t* p = name; *p; ++p) {
        // Upper-casing makes the case of the name irrelevant: "a" and "A" both hash to 0xC40BF6CC.
        // The multiplication wraps at 32 bits, which unsigned arithmetic allows and the hash
        // relies on.
        hash ^= static_cast<uint32_t>(towupper(*p));
        hash *= 16777619u;
    }
    // The remainder runs from 0 to 14, and adding 1 keeps cell 0 free for the nameless case. For
    // "A" the remainder is 12, so the cell is 13.
    return 1 + static_cast<int>(hash % (kEngineCells - 1));
}

// Makes a new icon on each call, without the cache, and the caller must destroy it, as
// ShowTaskDialog does. A code not listed here gives null, which the dialog takes as having no
// icon.
HICON CreateDialogIcon(int code, int size) {
    Glyph glyph;
    switch (code) {
        case SKIN_DLGICON_STOP:
            glyph = Glyph::Stop;
            break;
        case SKIN_DLGICON_QUESTION:
            glyph = Glyph::Question;
            break;
        case SKIN_DLGICON_WARNING:
            glyph = Glyph::Warning;
            break;
        case SKIN_DLGICON_INFORMATION:
            glyph = Glyph::Info;
            break;
        default:
            return nullptr;
    }
    Canvas c(size, size);
    DrawGlyph(c, glyph, 0, 0, size);
    return c.CreateIcon();
}

}  // namespace skins
