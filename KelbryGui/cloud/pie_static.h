// The pie of the system report: up to ten slices, the first from twelve o'clock, the others
// following counter-clockwise, each labelled with its value in percent.
#pragma once
#include "controls/text_automation.h"
#include "controls/window_bases.h"

class CPieStatic : public CDoubleBufferWindowImplSafe<CPieStatic> {
public:
    DECLARE_WND_CLASS_EX(L"WTL_PieStatic", CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, COLOR_WINDOW)
    enum { kMaxSlices = 10 };

    CPieStatic() = default;
    ~CPieStatic() override = default;

    // Copies count values and colours (fill and outline alike); counts above ten are cut. No
    // redraw: the caller invalidates.
    void SetData(const int values[], const COLORREF colours[], int count);
    void SetFont(HFONT font) { font_ = font; }  // not owned

    int GetCount() const { return count_; }
    int GetValue(int i) const { return values_[i]; }
    COLORREF GetFillColour(int i) const { return fill_[i]; }

    // The point of the ellipse with centre (P.left + a, P.top + b) and half axes a, b at the
    // angle d in degrees, counted counter-clockwise from twelve o'clock.
    static void GetEllipsePoint(const RECT& P, double a, double b, double d, double* x, double* y);
    // Where the label of slice i starts (its top left) in the pie rectangle P.
    POINT LabelOrigin(const RECT& P, int i) const;

    void DoPaint(WTL::CDCHandle dc);
    // The slices' labels as drawn, in slice order, one blank apart ("" while nothing is drawn).
    std::wstring AutomationText() const;

    BEGIN_MSG_MAP_EX(CPieStatic)
        TEXT_AUTOMATION_HANDLERS()
        CHAIN_MSG_MAP(CDoubleBufferWindowImplSafe<CPieStatic>)
    END_MSG_MAP()
    TEXT_AUTOMATION_METHODS()

private:
    void DrawSlices(HDC dc, const RECT& P);
    double Sum() const;
    std::wstring LabelText(int i) const;  // "N%"

    HFONT font_ = nullptr;
    int values_[kMaxSlices] = {};
    COLORREF fill_[kMaxSlices] = {};
    COLORREF outline_[kMaxSlices] = {};
    int count_ = 0;
};
