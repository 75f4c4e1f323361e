// The four small buttons on the process list's selected row: web search, details, trim memory
// and cloud scan. Each is a 16 x 16 picture from a skin strip of four 20-px frames (disabled,
// normal, hot, pressed); leaving a button fades its hot look out. The list owns the object,
// lays the buttons out while it draws the selected row and forwards the mouse to it.
#pragma once
#include <windows.h>

class CHoverButtons {
public:
    static constexpr int kCount = 4;
    static constexpr UINT kStateDisabled = 4;
    static constexpr UINT kStatePressed = 8;
    static constexpr UINT kStateHot = 0x40;
    static constexpr DWORD kFadeOutMs = 200;

    CHoverButtons() = default;
    ~CHoverButtons() { Release(); }
    CHoverButtons(const CHoverButtons&) = delete;
    CHoverButtons& operator=(const CHoverButtons&) = delete;

    // Takes the skin's strips (copies that this object owns) and releases them.
    void Load();
    void Release();

    UINT Command(int index) const;
    const wchar_t* TipText(int index) const;

    // Places the buttons for a selected row: the first at cellRight - 120, rowTop + 4, each next
    // one 4 px right of the previous one. Hide() removes them until the next Layout.
    void Layout(int cellRight, int rowTop);
    void Hide();
    bool Shown() const { return shown_; }
    RECT Rect(int index) const { return buttons_[index].rect; }

    // The button under the point, or -1.
    int HitTest(POINT point) const;
    // Makes the button (or none, -1) the hot one: it turns hot at once, the others fade out.
    // True when a look changed.
    bool SetHot(int index, DWORD now);
    UINT State(int index) const { return buttons_[index].state; }
    // True while a fade is running at that time.
    bool Fading(DWORD now) const;

    // Draws every shown button with alpha into the dc.
    void Draw(HDC dc, DWORD now) const;
    // The union of the buttons' rectangles (empty when hidden).
    RECT Bounds() const;

    // The frame of a state: pressed before disabled before hot, else normal.
    static int FrameOf(UINT state);

private:
    struct Button {
        UINT command;
        int bitmapIndex;
        HBITMAP bitmap;
        UINT state;
        UINT previousState;
        RECT rect;
        DWORD fadeStart;
        DWORD fadeEnd;
    };
    void DrawFrame(HDC dc, HDC memory, const Button& button, UINT state, BYTE alpha) const;

    Button buttons_[kCount] = {
        {1002, 12, nullptr, 0, 0, {}, 0, 0},
        {1001, 11, nullptr, 0, 0, {}, 0, 0},
        {1003, 13, nullptr, 0, 0, {}, 0, 0},
        {1004, 14, nullptr, 0, 0, {}, 0, 0},
    };
    bool shown_ = false;
};
