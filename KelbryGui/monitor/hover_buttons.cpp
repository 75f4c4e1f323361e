#include "monitor/hover_buttons.h"

#include <skins/skins.h>

namespace {

constexpr int kButtonSize = 16;
constexpr int kFrameWidth = 20;
constexpr int kImageOffset = 4;
constexpr int kFirstFromRight = 120;
constexpr int kTopInset = 4;
constexpr int kGap = 4;

const wchar_t* const kTipTexts[CHoverButtons::kCount] = {L"百度一下此进程", L"进程详细信息", L"进程内存优化",
                                                         L"提交云扫描"};

}  // namespace

void CHoverButtons::Load() {
    for (Button& button : buttons_)
        if (!button.bitmap) button.bitmap = static_cast<HBITMAP>(skins_Queryobject(button.bitmapIndex));
}

void CHoverButtons::Release() {
    for (Button& button : buttons_) {
        if (button.bitmap) DeleteObject(button.bitmap);
        // Lets the destructor call Release again without a second delete, and a later Load fetch
        // the strip anew.
        button.bitmap = nullptr;
    }
}

UINT CHoverButtons::Command(int index) const { return index >= 0 && index < kCount ? buttons_[index].command : 0; }

const wchar_t* CHoverButtons::TipText(int index) const { return index >= 0 && index < kCount ? kTipTexts[index] : L""; }

void CHoverButtons::Layout(int cellRight, int rowTop) {
    // With cellRight 500 and rowTop 40 the first button covers x 380 to 396 and y 44 to 60, and
    // the others start at 400, 420 and 440.
    int left = cellRight - kFirstFromRight;
    for (Button& button : buttons_) {
        button.rect = {left, rowTop + kTopInset, left + kButtonSize, rowTop + kTopInset + kButtonSize};
        left = button.rect.right + kGap;
    }
    shown_ = true;
}

void CHoverButtons::Hide() {
    for (Button& button : buttons_) button.rect = {};
    shown_ = false;
}

int CHoverButtons::HitTest(POINT point) const {
    if (!shown_) return -1;
    for (int i = 0; i < kCount; ++i)
        if (PtInRect(&buttons_[i].rect, point)) return i;
    return -1;
}

bool CHoverButtons::SetHot(int index, DWORD now) {
    bool changed = false;
    for (int i = 0; i < kCount; ++i) {
        Button& button = buttons_[i];
        bool hot = (button.state & kStateHot) != 0;
        // Skips a button whose hot bit is already right, so repeated mouse moves over one button
        // do not restart a fade.
        if ((i == index) == hot) continue;
        button.previousState = button.state;
        if (i == index) {
            button.state |= kStateHot;
            button.fadeStart = button.fadeEnd = now;  // turns hot at once
        } else {
            button.state &= ~kStateHot;
            button.fadeStart = now;
            button.fadeEnd = now + kFadeOutMs;
        }
        changed = true;
    }
    return changed;
}

bool CHoverButtons::Fading(DWORD now) const {
    // Unsigned subtraction keeps this right when the tick count wraps: a start of 0xFFFFFFF0 and a
    // now of 0x10 give 32 ms elapsed.
    for (const Button& button : buttons_)
        if (button.fadeStart != button.fadeEnd && now - button.fadeStart < button.fadeEnd - button.fadeStart)
            return true;
    return false;
}

int CHoverButtons::FrameOf(UINT state) {
    if (state & kStatePressed) return 3;
    if (state & kStateDisabled) return 0;
    if (state & kStateHot) return 2;
    return 1;
}

void CHoverButtons::DrawFrame(HDC dc, HDC memory, const Button& button, UINT state, BYTE alpha) const {
    int sourceLeft = FrameOf(state) * kFrameWidth + kImageOffset;
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, alpha, AC_SRC_ALPHA};
    AlphaBlend(dc, button.rect.left, button.rect.top, kButtonSize, kButtonSize, memory, sourceLeft, 0, kButtonSize,
               kButtonSize, blend);
}

void CHoverButtons::Draw(HDC dc, DWORD now) const {
    if (!shown_) return;
    HDC memory = CreateCompatibleDC(dc);
    if (!memory) return;
    for (const Button& button : buttons_) {
        if (!button.bitmap) continue;
        HGDIOBJ old = SelectObject(memory, button.bitmap);
        DWORD length = button.fadeEnd - button.fadeStart;
        DWORD elapsed = now - button.fadeStart;
        if (length != 0 && elapsed < length) {
            // At 50 of 200 ms this is 63, so the old look is drawn at 192 and the new one over it
            // at 63.
            BYTE current = static_cast<BYTE>(elapsed * 255 / length);
            DrawFrame(dc, memory, button, button.previousState, static_cast<BYTE>(255 - current));
            DrawFrame(dc, memory, button, button.state, current);
        } else {
            DrawFrame(dc, memory, button, button.state, 255);
        }
        SelectObject(memory, old);
    }
    DeleteDC(memory);
}

RECT CHoverButtons::Bounds() const {
    RECT bounds = {};
    if (!shown_) return bounds;
    // UnionRect ignores an empty rectangle, so the empty start value does not stretch the result
    // to the origin.
    for (const Button& button : buttons_) UnionRect(&bounds, &bounds, &button.rect);
    return bounds;
}
