// The dialog layout engine of the detail dialogs. A dialog declares once, in WM_INITDIALOG, a
// tree of containers (whose sides follow rules against their parent container) and controls
// (which keep their template margins to the container sides they are anchored to). Every
// distance comes from the dialog template in dialog units, so the layout follows the
// template's font. On each change of the client size the engine moves every control of the
// tree in one deferred-position batch.
//
// Use: class CMyDialog : public ATL::CDialogImpl<CMyDialog>, public CDialogLayout<CMyDialog>
//   - construct the layout part with the dialog's resource id;
//   - chain the map: CHAIN_MSG_MAP(CDialogLayout<CMyDialog>) (WM_INITDIALOG and WM_SIZE are
//     left unhandled, so the dialog's own handlers for them run too);
//   - provide void BuildLayout() and the two hooks OnBeginLayout / OnEndLayout.
//
// Sides and anchors share one numbering: 1 left, 2 top, 4 right, 8 bottom.
#pragma once

#include <atlwtl/atlwtl.h>

#include <memory>
#include <vector>

enum LayoutSide : int { kLayoutLeft = 1, kLayoutTop = 2, kLayoutRight = 4, kLayoutBottom = 8 };
enum LayoutAnchor : UINT {
    kAnchorNone = 0,
    kAnchorLeft = 1,
    kAnchorTop = 2,
    kAnchorRight = 4,
    kAnchorBottom = 8,
    kAnchorAll = 15
};

// The three window properties of a pass, keyed by process-wide atoms: the batch a window was
// last queued in ("DialogLayout_HDWP", also set on the dialog for the running pass) and the
// queued rectangle ("DialogLayout_TopLeft", "DialogLayout_BottomRight", 16 bits per coordinate).
struct DialogLayoutAtoms {
    ATOM batch;
    ATOM topLeft;
    ATOM bottomRight;
};
const DialogLayoutAtoms& GetDialogLayoutAtoms();

// The atom of the system "Button" class, used to find the group boxes after a pass.
ATOM GetButtonClassAtom();

// Reads a dialog template resource (standard or extended) and converts dialog units to pixels
// with the template's own font.
class CDialogTemplateInfo {
public:
    // Loads the RT_DIALOG resource of that id from the program's resources. A missing resource
    // leaves an empty reader: no controls, an empty rectangle.
    explicit CDialogTemplateInfo(UINT resourceId);
    CDialogTemplateInfo(const CDialogTemplateInfo&) = delete;
    CDialogTemplateInfo& operator=(const CDialogTemplateInfo&) = delete;

    bool IsValid() const { return data_ != nullptr; }
    bool IsExtended() const { return extended_; }
    DWORD GetStyle() const;
    int GetItemCount() const;
    // (0, 0, cx, cy) of the dialog, in dialog units.
    RECT GetTemplateRect() const;
    // (x, y, x + cx, y + cy) of the control with that id, in dialog units; false when the
    // template has no such control.
    bool GetControlRect(UINT id, RECT* rect) const;

    // Converts a rectangle from dialog units to pixels (x for left/right, y for top/bottom).
    void DialogUnitsToPixels(RECT* rect);
    int GetBaseUnitX();
    int GetBaseUnitY();

private:
    struct Cursor;
    bool FirstItemOffset(size_t* offset) const;
    void MeasureBaseUnits();

    const BYTE* data_ = nullptr;
    size_t size_ = 0;
    bool extended_ = false;
    int baseUnitX_ = 0;
    int baseUnitY_ = 0;
};

// A side rule of a container: where one of its sides lies against the parent container.
class CLayoutRule {
public:
    virtual ~CLayoutRule() = default;
    // The pixel coordinate of the side, against the parent's pixel rectangle.
    virtual int GetPosition(HWND dialog, int side, const RECT& parent) = 0;
    // The coordinate in dialog units, against the parent's rectangle in dialog units.
    virtual int GetTemplatePosition(CDialogTemplateInfo* info, int side, const RECT& parent) = 0;
};

// A distance from the parent's near side (0 and positive) or far side (negative).
class CLayoutRuleAbsolute : public CLayoutRule {
public:
    explicit CLayoutRuleAbsolute(int offset) : offset_(offset) {}
    int GetPosition(HWND dialog, int side, const RECT& parent) override;
    int GetTemplatePosition(CDialogTemplateInfo* info, int side, const RECT& parent) override;

private:
    int offset_;
};

// A side of another control plus an offset (outward from that side).
class CLayoutRuleRelativeControl : public CLayoutRule {
public:
    CLayoutRuleRelativeControl(UINT controlId, int controlSide, int offset)
        : controlId_(controlId), controlSide_(controlSide), offset_(offset) {}
    int GetPosition(HWND dialog, int side, const RECT& parent) override;
    int GetTemplatePosition(CDialogTemplateInfo* info, int side, const RECT& parent) override;

private:
    UINT controlId_;
    int controlSide_;
    int offset_;
};

// A share of the parent's width or height, measured from its left or top side.
class CLayoutRuleRatio : public CLayoutRule {
public:
    explicit CLayoutRuleRatio(float ratio = 1.0f) : ratio_(ratio) {}
    int GetPosition(HWND dialog, int side, const RECT& parent) override;
    int GetTemplatePosition(CDialogTemplateInfo* info, int side, const RECT& parent) override;

private:
    float ratio_;
};

class CLayoutNode {
public:
    virtual ~CLayoutNode() = default;
    // Queues the node's moves into the batch and returns the batch to go on with (NULL once the
    // batch has failed: the remaining windows are then moved at once).
    virtual HDWP DoLayout(HWND dialog, HDWP batch, const RECT& parent) = 0;
    // Clears the pass marks of the node's windows after the pass.
    virtual void EndPass() {}
};

class CLayoutContainer;

// A control that keeps its template margins to the container sides it is anchored to.
class CLayoutControl : public CLayoutNode {
public:
    CLayoutControl(CDialogTemplateInfo* info, CLayoutContainer* container, UINT controlId, UINT anchors);
    HDWP DoLayout(HWND dialog, HDWP batch, const RECT& parent) override;
    void EndPass() override;

    UINT GetControlId() const { return controlId_; }
    const RECT& GetMargins() const { return margins_; }

private:
    UINT controlId_;
    UINT anchors_;
    RECT margins_ = {0, 0, 0, 0};
    bool inTemplate_ = false;
    HWND lastWindow_ = nullptr;
};

// A container: its sides follow its rules (none: the parent's rectangle; one: that rule for
// all four sides; four: left, top, right, bottom). It owns its rules and its children.
class CLayoutContainer : public CLayoutNode {
public:
    CLayoutContainer(CDialogTemplateInfo* info, CLayoutContainer* parent, CLayoutRule* left = nullptr,
                     CLayoutRule* top = nullptr, CLayoutRule* right = nullptr, CLayoutRule* bottom = nullptr);
    HDWP DoLayout(HWND dialog, HDWP batch, const RECT& parent) override;
    void EndPass() override;
    // The container owns the node from now on.
    virtual void AddChild(CLayoutNode* node);

    // In dialog units until the first pass, in pixels afterwards.
    const RECT& GetRect() const { return rect_; }
    int GetChildCount() const { return static_cast<int>(children_.size()); }

private:
    CLayoutRule* RuleFor(int side) const;

    CDialogTemplateInfo* info_;
    RECT rect_ = {0, 0, 0, 0};
    std::vector<std::unique_ptr<CLayoutRule>> rules_;
    std::vector<std::unique_ptr<CLayoutNode>> children_;
};

// Queued-rectangle bookkeeping of a pass (shared by the rules and the controls).
namespace dialog_layout {
// The control's rectangle as queued in the running pass, or else as the window now is, in the
// client coordinates of its parent.
RECT GetQueuedWindowRect(HWND dialog, HWND control);
void SetQueuedWindowRect(HWND control, HANDLE pass, const RECT& rect);
// One pass over a tree on the dialog's client rectangle (cx x cy).
void ApplyLayout(HWND dialog, CLayoutContainer* root, int cx, int cy);
}  // namespace dialog_layout

template <class T>
class CDialogLayout {
public:
    explicit CDialogLayout(UINT resourceId) : template_(resourceId) { GetButtonClassAtom(); }
    virtual ~CDialogLayout() = default;
    CDialogLayout(const CDialogLayout&) = delete;
    CDialogLayout& operator=(const CDialogLayout&) = delete;

    // Run before and after every pass.
    virtual void OnBeginLayout() = 0;
    virtual void OnEndLayout() = 0;

    BEGIN_MSG_MAP(CDialogLayout)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(WM_SIZE, OnSize)
    END_MSG_MAP()

    CDialogTemplateInfo& GetTemplateInfo() { return template_; }
    CLayoutContainer* GetRootContainer() const { return root_.get(); }
    const RECT& GetLastLayoutSize() const { return lastSize_; }

    // One pass over the whole tree on the client rectangle (0, 0, cx, cy).
    void ApplyLayout(const RECT& client) {
        dialog_layout::ApplyLayout(static_cast<T*>(this)->m_hWnd, root_.get(), client.right - client.left,
                                   client.bottom - client.top);
    }

protected:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL& bHandled) {
        root_ = std::make_unique<CLayoutContainer>(&template_, nullptr);
        static_cast<T*>(this)->BuildLayout();
        bHandled = FALSE;
        return 0;
    }

    LRESULT OnSize(UINT, WPARAM, LPARAM lParam, BOOL& bHandled) {
        bHandled = FALSE;
        // The dialog manager sizes the window before WM_INITDIALOG: nothing to lay out yet, and
        // the size is not taken as laid out.
        if (!root_) return 0;
        const int cx = static_cast<short>(LOWORD(lParam));
        const int cy = static_cast<short>(HIWORD(lParam));
        if (cx == lastSize_.right && cy == lastSize_.bottom) return 0;
        lastSize_ = RECT{0, 0, cx, cy};
        OnBeginLayout();
        ApplyLayout(lastSize_);
        OnEndLayout();
        return 0;
    }

private:
    CDialogTemplateInfo template_;
    std::unique_ptr<CLayoutContainer> root_;
    RECT lastSize_ = {0, 0, 0, 0};
};
