/*
 * Keeps a dialog's controls at the distances its template gives them while the dialog changes
 * size. A reader walks the dialog resource for rectangles in dialog units, and the containers and
 * controls built from it turn these into pixel margins. ApplyLayout then runs a pass down the
 * tree: each container works out its rectangle from its rules, and its children move inside it, in
 * one deferred batch where possible. Deferred moves show up late, so each moved control carries
 * its coming rectangle in window properties, which rules about other controls read. A container
 * that depends on a control must therefore come after the node that moves that control.
 */
#include "controls/dialog_layout.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The atoms live for the whole process, created before the program's entry runs.
struct DialogLayoutAtomTable {
    DialogLayoutAtoms atoms;
    DialogLayoutAtomTable() {
        atoms.batch = ::GlobalAddAtomW(L"DialogLayout_HDWP");
        atoms.topLeft = ::GlobalAddAtomW(L"DialogLayout_TopLeft");
        atoms.bottomRight = ::GlobalAddAtomW(L"DialogLayout_BottomRight");
    }
};
const DialogLayoutAtomTable g_atomTable;

// Stays 0 until GetButtonClassAtom first succeeds.
ATOM g_buttonAtom = 0;

bool IsHorizontal(int side) { return side == kLayoutLeft || side == kLayoutRight; }

// MAKEINTATOM lets an atom stand in for the property's name, so the same atom must be used for
// setting and reading.
HANDLE GetMark(HWND window, ATOM atom) { return ::GetPropW(window, MAKEINTATOM(atom)); }
void SetMark(HWND window, ATOM atom, HANDLE value) { ::SetPropW(window, MAKEINTATOM(atom), value); }

// Packs two coordinates into one property value, 16 bits each, so they must lie between -32768 and
// 32767. The pair (-5, 20) becomes 0x0014FFFB. The pair (0, 0) becomes a null handle, which reads
// back as zeros all the same.
HANDLE PackPair(LONG low, LONG high) {
    const DWORD packed =
        (static_cast<DWORD>(static_cast<WORD>(low))) | (static_cast<DWORD>(static_cast<WORD>(high)) << 16);
    return reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(packed));
}
// The cast through short brings the sign back: 0xFFFB reads as -5 and not as 65531.
LONG LowOf(HANDLE value) { return static_cast<short>(static_cast<WORD>(reinterpret_cast<UINT_PTR>(value) & 0xFFFF)); }
LONG HighOf(HANDLE value) {
    return static_cast<short>(static_cast<WORD>((reinterpret_cast<UINT_PTR>(value) >> 16) & 0xFFFF));
}

RECT WindowRectInParent(HWND window) {
    RECT r = {0, 0, 0, 0};
    if (!::GetWindowRect(window, &r)) return r;
    // Both corners are mapped from the screen to the parent's client area, the coordinates in
    // which child windows are moved. If GetWindowRect fails, the result is an empty rectangle at
    // the origin.
    HWND parent = ::GetParent(window);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

int MapDialogDistance(HWND dialog, int distance, bool horizontal) {
    // MapDialogRect scales x by a quarter and y by an eighth of the dialog's base units, so the
    // distance is put in both fields and the right one picked. With base units of 6 by 13, a
    // distance of 8 is 12 pixels across but 13 down.
    RECT r = {0, 0, distance, distance};
    ::MapDialogRect(dialog, &r);
    return horizontal ? r.right : r.bottom;
}

}  // namespace

const DialogLayoutAtoms& GetDialogLayoutAtoms() { return g_atomTable.atoms; }

ATOM GetButtonClassAtom() {
    if (g_buttonAtom == 0) {
        WNDCLASSW info = {};
        // The nonzero result is used as the class atom, which ApplyLayout compares with the
        // GCW_ATOM of each child. After a failure the value stays 0 and the next call tries again.
        g_buttonAtom = static_cast<ATOM>(::GetClassInfoW(nullptr, L"Button", &info));
    }
    return g_buttonAtom;
}

// ---- Template reader ----------------------------------------------------------------------

// Reads words from the template without ever passing its end; a read past the end fails the
// cursor, and every later read yields 0.
struct CDialogTemplateInfo::Cursor {
    const BYTE* data;
    size_t size;
    // Counted from the start of the template, as is the alignment of the items.
    size_t offset;
    bool ok = true;

    // AlignDword can push the offset past the end, from 9 to 12 in a template of 9 bytes, so
    // offset <= size must be tested before the subtraction, which would otherwise wrap to a huge
    // number.
    bool Has(size_t bytes) const { return ok && offset <= size && size - offset >= bytes; }
    WORD Word() {
        if (!Has(2)) {
            ok = false;
            return 0;
        }
        WORD w;
        // Creation data of odd length can leave the offset odd, so the word is copied rather than
        // read through a WORD pointer.
        std::memcpy(&w, data + offset, 2);
        offset += 2;
        return w;
    }
    DWORD Dword() {
        // The low word comes first and is read in a statement of its own; inside one expression
        // the order of the two reads would not be fixed.
        const DWORD low = Word();
        return low | (static_cast<DWORD>(Word()) << 16);
    }
    void Skip(size_t bytes) {
        if (!Has(bytes)) ok = false;
        else offset += bytes;
    }
    // A menu, class or title entry: 0, 0xFFFF plus an ordinal, or a NUL-terminated string.
    void SkipSzOrOrd() {
        // A failed cursor yields 0 here and so returns at once.
        const WORD first = Word();
        if (first == 0) return;
        if (first == 0xFFFF) {
            Word();
            return;
        }
        while (ok && Word() != 0) {
        }
    }
    std::wstring String() {
        std::wstring s;
        // Text cut off by the end of the template comes back as far as it was read, with ok false;
        // callers have to look at ok before they rely on it.
        for (WORD c = Word(); ok && c != 0; c = Word()) s.push_back(static_cast<wchar_t>(c));
        return s;
    }
    // Rounds up to a multiple of 4: 42 becomes 44, and 44 stays.
    void AlignDword() { offset = (offset + 3) & ~static_cast<size_t>(3); }
};

CDialogTemplateInfo::CDialogTemplateInfo(UINT resourceId) {
    HINSTANCE module = ATL::AtlGetResourceInstance();
    HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(resourceId), MAKEINTRESOURCEW(5) /* RT_DIALOG */);
    if (found == nullptr) return;
    HGLOBAL loaded = ::LoadResource(module, found);
    const BYTE* data = loaded ? static_cast<const BYTE*>(::LockResource(loaded)) : nullptr;
    const size_t size = ::SizeofResource(module, found);
    // The fixed part of a standard template is 18 bytes, that of an extended one 26. Each failure
    // leaves data_ null, and the getters then return zeros or false.
    if (data == nullptr || size < 18) return;
    // Points into the module's resource without a copy, so the module must stay loaded as long as
    // this object is used.
    data_ = data;
    size_ = size;
    WORD second;
    std::memcpy(&second, data + 2, 2);
    // An extended template has 0xFFFF as its second word; in a standard one that place holds the
    // upper half of the style.
    extended_ = second == 0xFFFF;
    if (extended_ && size < 26) {
        data_ = nullptr;
        size_ = 0;
    }
}

DWORD CDialogTemplateInfo::GetStyle() const {
    if (data_ == nullptr) return 0;
    // The style follows version, signature, help id and extended style in an extended template (2
    // + 2 + 4 + 4 = 12) and comes first in a standard one.
    Cursor c{data_, size_, extended_ ? 12u : 0u};
    return c.Dword();
}

int CDialogTemplateInfo::GetItemCount() const {
    if (data_ == nullptr) return 0;
    Cursor c{data_, size_, extended_ ? 16u : 8u};
    return c.Word();
}

// Gives the dialog's size in dialog units with the corner at 0, 0; the position in the template is
// left out, since controls are placed relative to the dialog.
RECT CDialogTemplateInfo::GetTemplateRect() const {
    RECT r = {0, 0, 0, 0};
    if (data_ == nullptr) return r;
    Cursor c{data_, size_, extended_ ? 22u : 14u};  // cx, cy follow x and y
    r.right = static_cast<short>(c.Word());
    r.bottom = static_cast<short>(c.Word());
    return r;
}

// The header's length varies with its strings, so it has to be read through to find the first
// control. A standard template with no menu or class, the title "Hi" and the font "Arial" runs 18
// + 2 + 2 + 6 + 2 + 12 = 42 bytes, so the first item starts at 44.
bool CDialogTemplateInfo::FirstItemOffset(size_t* offset) const {
    Cursor c{data_, size_, extended_ ? 26u : 18u};
    c.SkipSzOrOrd();  // menu
    c.SkipSzOrOrd();  // window class
    c.String();       // title
    // The font fields exist only with this style bit; reading them without it would swallow the
    // start of the first item.
    if (GetStyle() & DS_SETFONT) {
        c.Word();                  // point size
        if (extended_) c.Skip(4);  // weight, italic, character set
        c.String();                // face name
    }
    c.AlignDword();
    *offset = c.offset;
    return c.ok;
}

// Walks the items one after another, because their lengths differ, and stops at the first match,
// so of several controls with the same id the first one counts. The rectangle is in dialog units
// and stays untouched when the result is false.
bool CDialogTemplateInfo::GetControlRect(UINT id, RECT* rect) const {
    if (data_ == nullptr || rect == nullptr) return false;
    size_t offset = 0;
    if (!FirstItemOffset(&offset)) return false;
    Cursor c{data_, size_, offset};
    const int count = GetItemCount();
    for (int i = 0; i < count && c.ok; ++i) {
        c.AlignDword();
        short x, y, cx, cy;
        DWORD itemId;
        if (extended_) {
            c.Skip(12);  // help id, extended style, style
            x = static_cast<short>(c.Word());
            y = static_cast<short>(c.Word());
            cx = static_cast<short>(c.Word());
            cy = static_cast<short>(c.Word());
            itemId = c.Dword();
        } else {
            c.Skip(8);  // style, extended style
            x = static_cast<short>(c.Word());
            y = static_cast<short>(c.Word());
            cx = static_cast<short>(c.Word());
            cy = static_cast<short>(c.Word());
            itemId = c.Word();
        }
        if (!c.ok) return false;
        // A standard template stores ids in 16 bits, so an id of 0xFFFFFFFF is found there as
        // 0xFFFF, while an extended one compares all 32 bits.
        if (itemId == (extended_ ? id : (id & 0xFFFF))) {
            *rect = RECT{x, y, x + cx, y + cy};
            return true;
        }
        c.SkipSzOrOrd();  // class
        c.SkipSzOrOrd();  // title
        const WORD extra = c.Word();
        // A standard template's creation-data size counts its own word.
        c.Skip(extended_ ? extra : (extra >= 2 ? extra - 2u : 0u));
    }
    return false;
}

void CDialogTemplateInfo::MeasureBaseUnits() {
    // The units are measured once and kept; later calls cost nothing.
    if (baseUnitX_ != 0 && baseUnitY_ != 0) return;
    if (data_ != nullptr && (GetStyle() & DS_SETFONT)) {
        // Repeats the walk of FirstItemOffset up to the font fields, so the two must read the
        // header in the same order.
        Cursor c{data_, size_, extended_ ? 26u : 18u};
        c.SkipSzOrOrd();
        c.SkipSzOrOrd();
        c.String();
        LOGFONTW lf = {};
        const int points = c.Word();
        lf.lfHeight = points;
        if (extended_) {
            lf.lfWeight = c.Word();
            const WORD italicAndCharset = c.Word();
            lf.lfItalic = static_cast<BYTE>(italicAndCharset & 0xFF);
        }
        const std::wstring face = c.String();
        // Copies at most 31 characters; lf was zeroed, so the name is terminated even when it is
        // cut.
        wcsncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
        HDC screen = ::GetDC(nullptr);
        // Points become pixels at the screen's resolution: 9 points at 96 dpi give 9 * 96 / 72 =
        // 12. The minus sign asks for that character height rather than a cell height.
        POINT height = {0, -std::abs(::MulDiv(points, ::GetDeviceCaps(screen, LOGPIXELSY), 72))};
        ::DPtoLP(screen, &height, 1);
        lf.lfHeight = height.y;
        // A header that ended too early gives no font, and the system's base units below take
        // over.
        HFONT font = c.ok ? ::CreateFontIndirectW(&lf) : nullptr;
        if (font != nullptr) {
            HGDIOBJ old = ::SelectObject(screen, font);
            TEXTMETRICW tm = {};
            ::GetTextMetricsW(screen, &tm);
            static const wchar_t kLetters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
            SIZE extent = {0, 0};
            ::GetTextExtentPoint32W(screen, kLetters, 52, &extent);
            baseUnitY_ = tm.tmHeight;
            // The average letter width, rounded: 52 letters 312 pixels wide give 312 / 26 = 12 and
            // (12 + 1) / 2 = 6, while 338 pixels give 13 and then 7.
            baseUnitX_ = (extent.cx / 26 + 1) / 2;
            ::SelectObject(screen, old);
            ::DeleteObject(font);
        }
        ::ReleaseDC(nullptr, screen);
    }
    // One missing unit replaces both, so that width and height come from the same font.
    if (baseUnitX_ == 0 || baseUnitY_ == 0) {
        const LONG units = ::GetDialogBaseUnits();
        baseUnitX_ = LOWORD(units);
        baseUnitY_ = HIWORD(units);
    }
}

int CDialogTemplateInfo::GetBaseUnitX() {
    MeasureBaseUnits();
    return baseUnitX_;
}

int CDialogTemplateInfo::GetBaseUnitY() {
    MeasureBaseUnits();
    return baseUnitY_;
}

// Scales each field on its own, so it works for a set of four margins as well as for a rectangle.
// MulDiv rounds to the nearest pixel: 7 units at a base width of 6 are 10.5, which becomes 11.
void CDialogTemplateInfo::DialogUnitsToPixels(RECT* rect) {
    if (rect == nullptr) return;
    MeasureBaseUnits();
    rect->left = ::MulDiv(rect->left, baseUnitX_, 4);
    rect->top = ::MulDiv(rect->top, baseUnitY_, 8);
    rect->right = ::MulDiv(rect->right, baseUnitX_, 4);
    rect->bottom = ::MulDiv(rect->bottom, baseUnitY_, 8);
}

// ---- Rules --------------------------------------------------------------------------------

namespace {

// The sign of the offset picks the edge to measure from, and distance is its size in the parent's
// own units. In a parent from 0 to 300, a distance of 15 gives 15 for a positive offset and 285
// for a negative one. Zero counts as positive.
int AbsolutePosition(int offset, int side, const RECT& parent, int distance) {
    if (IsHorizontal(side)) return offset >= 0 ? parent.left + distance : parent.right - distance;
    return offset >= 0 ? parent.top + distance : parent.bottom - distance;
}

int RatioPosition(float ratio, int side, const RECT& parent) {
    if (IsHorizontal(side))
        return parent.left + static_cast<int>(static_cast<float>(parent.right - parent.left) * ratio);
    return parent.top + static_cast<int>(static_cast<float>(parent.bottom - parent.top) * ratio);
}

}  // namespace

// During a pass the parent is in pixels, so the offset is converted first; GetTemplatePosition
// stays in dialog units and uses it as it is.
int CLayoutRuleAbsolute::GetPosition(HWND dialog, int side, const RECT& parent) {
    return AbsolutePosition(offset_, side, parent, MapDialogDistance(dialog, std::abs(offset_), IsHorizontal(side)));
}

int CLayoutRuleAbsolute::GetTemplatePosition(CDialogTemplateInfo*, int side, const RECT& parent) {
    return AbsolutePosition(offset_, side, parent, std::abs(offset_));
}

int CLayoutRuleRatio::GetPosition(HWND, int side, const RECT& parent) { return RatioPosition(ratio_, side, parent); }

// A ratio has no unit, so the same sum serves for pixels and dialog units.
int CLayoutRuleRatio::GetTemplatePosition(CDialogTemplateInfo*, int side, const RECT& parent) {
    return RatioPosition(ratio_, side, parent);
}

// The side of the other control decides, whatever side of the container is asked for.
int CLayoutRuleRelativeControl::GetPosition(HWND dialog, int, const RECT&) {
    RECT distance = {0, 0, offset_, offset_};
    ::MapDialogRect(dialog, &distance);
    HWND control = ::GetDlgItem(dialog, static_cast<int>(controlId_));
    // Takes the rectangle queued in this pass if there is one, because the window itself may not
    // have moved yet. A missing control counts as an empty rectangle at the origin.
    const RECT r = control ? dialog_layout::GetQueuedWindowRect(dialog, control) : RECT{0, 0, 0, 0};
    switch (controlSide_) {
        case kLayoutLeft:
            // A positive offset leads away from the control: with 12 pixels, a left side at 100
            // gives 88 and a right side at 180 gives 192.
            return r.left - distance.right;
        case kLayoutTop:
            return r.top - distance.bottom;
        case kLayoutRight:
            return r.right + distance.right;
        case kLayoutBottom:
            return r.bottom + distance.bottom;
        default:
            return 0;
    }
}

int CLayoutRuleRelativeControl::GetTemplatePosition(CDialogTemplateInfo* info, int, const RECT&) {
    RECT r = {0, 0, 0, 0};
    // r keeps its zeros when the template does not hold the control.
    if (info != nullptr) info->GetControlRect(controlId_, &r);
    switch (controlSide_) {
        case kLayoutLeft:
            return r.left - offset_;
        case kLayoutTop:
            return r.top - offset_;
        case kLayoutRight:
            return r.right + offset_;
        case kLayoutBottom:
            return r.bottom + offset_;
        default:
            return 0;
    }
}

// ---- Nodes --------------------------------------------------------------------------------

CLayoutControl::CLayoutControl(CDialogTemplateInfo* info, CLayoutContainer* container, UINT controlId, UINT anchors)
    : controlId_(controlId), anchors_(anchors) {
    RECT item = {0, 0, 0, 0};
    inTemplate_ = info != nullptr && container != nullptr && info->GetControlRect(controlId, &item);
    if (!inTemplate_) return;
    // This rectangle must still be in dialog units, so controls have to be built before the first
    // pass, when DoLayout replaces it with pixels.
    const RECT& c = container->GetRect();
    // Distances from each side of the container. An item at (150, 80, 190, 94) in a container of
    // 200 by 100 has margins 150, 80, 10 and 6; base units of 6 by 13 make them 225, 130, 15 and
    // 10 pixels.
    margins_ = RECT{item.left - c.left, item.top - c.top, c.right - item.right, c.bottom - item.bottom};
    info->DialogUnitsToPixels(&margins_);
}

HDWP CLayoutControl::DoLayout(HWND dialog, HDWP batch, const RECT& c) {
    // A control the template does not know has no margins to keep: it stays where it is.
    if (!inTemplate_) return batch;
    HWND control = ::GetDlgItem(dialog, static_cast<int>(controlId_));
    if (control == nullptr) return batch;
    const RECT r = WindowRectInParent(control);
    const LONG w = r.right - r.left, h = r.bottom - r.top;
    // Starts from the present rectangle, so a direction without anchors keeps its position and
    // size.
    RECT n = r;
    // One anchor moves the control at its present width, two opposite anchors stretch it. In a
    // container from 0 to 400 with margins of 20 and 15, both anchors give 20 to 385; the right
    // one alone, with a width of 80, gives 305 to 385.
    if (anchors_ & kAnchorLeft) {
        n.left = c.left + margins_.left;
        if (!(anchors_ & kAnchorRight)) n.right = n.left + w;
    }
    if (anchors_ & kAnchorTop) {
        n.top = c.top + margins_.top;
        if (!(anchors_ & kAnchorBottom)) n.bottom = n.top + h;
    }
    if (anchors_ & kAnchorRight) {
        n.right = c.right - margins_.right;
        if (!(anchors_ & kAnchorLeft)) n.left = n.right - w;
    }
    if (anchors_ & kAnchorBottom) {
        n.bottom = c.bottom - margins_.bottom;
        if (!(anchors_ & kAnchorTop)) n.top = n.bottom - h;
    }
    // Marks the control with the dialog's own pass mark, which is how GetQueuedWindowRect tells
    // that the rectangle belongs to this pass.
    dialog_layout::SetQueuedWindowRect(control, GetMark(dialog, GetDialogLayoutAtoms().batch), n);
    lastWindow_ = control;
    const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    if (batch != nullptr) {
        // A failed DeferWindowPos has dropped the whole batch; the rest of the pass then moves
        // its windows at once, and the pass marks keep the rules right either way.
        batch = ::DeferWindowPos(batch, control, nullptr, n.left, n.top, n.right - n.left, n.bottom - n.top, flags);
        if (batch != nullptr) return batch;
    }
    ::SetWindowPos(control, nullptr, n.left, n.top, n.right - n.left, n.bottom - n.top, flags);
    // Null tells the nodes that follow to move their windows directly as well.
    return nullptr;
}

void CLayoutControl::EndPass() {
    // Clearing the batch mark is enough: the two corner values are not read without it. The window
    // may have been destroyed since, hence the IsWindow test.
    if (lastWindow_ != nullptr && ::IsWindow(lastWindow_)) SetMark(lastWindow_, GetDialogLayoutAtoms().batch, nullptr);
}

CLayoutContainer::CLayoutContainer(CDialogTemplateInfo* info, CLayoutContainer* parent, CLayoutRule* left,
                                   CLayoutRule* top, CLayoutRule* right, CLayoutRule* bottom)
    : info_(info) {
    // The container owns whatever rules it is given, even those it does not use.
    std::unique_ptr<CLayoutRule> given[4] = {std::unique_ptr<CLayoutRule>(left), std::unique_ptr<CLayoutRule>(top),
                                             std::unique_ptr<CLayoutRule>(right), std::unique_ptr<CLayoutRule>(bottom)};
    // The root takes the template's size and drops any rules; ApplyLayout later hands it the
    // client area.
    if (parent == nullptr) {
        if (info_ != nullptr) rect_ = info_->GetTemplateRect();
        return;
    }
    // Without a left rule the container covers its parent, and the other rules are freed on
    // return.
    if (given[0] == nullptr) {
        rect_ = parent->GetRect();
        return;
    }
    // A left rule without a top rule serves all four sides. When both are given, right and bottom
    // must be given too, because RuleFor's result is used unchecked.
    if (given[1] == nullptr) {
        rules_.push_back(std::move(given[0]));
    } else {
        for (auto& rule : given) rules_.push_back(std::move(rule));
    }
    const RECT& p = parent->GetRect();
    // Works out the rectangle in dialog units first, since the controls added later take their
    // margins from it.
    rect_ = RECT{RuleFor(kLayoutLeft)->GetTemplatePosition(info_, kLayoutLeft, p),
                 RuleFor(kLayoutTop)->GetTemplatePosition(info_, kLayoutTop, p),
                 RuleFor(kLayoutRight)->GetTemplatePosition(info_, kLayoutRight, p),
                 RuleFor(kLayoutBottom)->GetTemplatePosition(info_, kLayoutBottom, p)};
}

CLayoutRule* CLayoutContainer::RuleFor(int side) const {
    if (rules_.size() == 1) return rules_[0].get();
    switch (side) {
        case kLayoutLeft:
            return rules_[0].get();
        case kLayoutTop:
            return rules_[1].get();
        case kLayoutRight:
            return rules_[2].get();
        default:
            return rules_[3].get();
    }
}

HDWP CLayoutContainer::DoLayout(HWND dialog, HDWP batch, const RECT& parent) {
    if (rules_.empty()) {
        rect_ = parent;
    } else {
        // The sides are evaluated in the order written, and all of them before the children move.
        rect_ = RECT{RuleFor(kLayoutLeft)->GetPosition(dialog, kLayoutLeft, parent),
                     RuleFor(kLayoutTop)->GetPosition(dialog, kLayoutTop, parent),
                     RuleFor(kLayoutRight)->GetPosition(dialog, kLayoutRight, parent),
                     RuleFor(kLayoutBottom)->GetPosition(dialog, kLayoutBottom, parent)};
    }
    // Children run in the order they were added, and the batch passes through each because a
    // deferred move can return a new handle or null.
    for (auto& child : children_) batch = child->DoLayout(dialog, batch, rect_);
    return batch;
}

void CLayoutContainer::EndPass() {
    for (auto& child : children_) child->EndPass();
}

// Takes ownership of the node, so the caller must not delete it; null is ignored.
void CLayoutContainer::AddChild(CLayoutNode* node) {
    if (node != nullptr) children_.emplace_back(node);
}

// ---- Passes -------------------------------------------------------------------------------

namespace dialog_layout {

RECT GetQueuedWindowRect(HWND dialog, HWND control) {
    const DialogLayoutAtoms& atoms = GetDialogLayoutAtoms();
    HANDLE pass = GetMark(dialog, atoms.batch);
    // Both marks must match. A control not yet reached in this pass has no matching mark, and its
    // present window rectangle is used.
    if (pass != nullptr && GetMark(control, atoms.batch) == pass) {
        HANDLE topLeft = GetMark(control, atoms.topLeft), bottomRight = GetMark(control, atoms.bottomRight);
        return RECT{LowOf(topLeft), HighOf(topLeft), LowOf(bottomRight), HighOf(bottomRight)};
    }
    return WindowRectInParent(control);
}

void SetQueuedWindowRect(HWND control, HANDLE pass, const RECT& rect) {
    const DialogLayoutAtoms& atoms = GetDialogLayoutAtoms();
    SetMark(control, atoms.batch, pass);
    SetMark(control, atoms.topLeft, PackPair(rect.left, rect.top));
    SetMark(control, atoms.bottomRight, PackPair(rect.right, rect.bottom));
}

void ApplyLayout(HWND dialog, CLayoutContainer* root, int cx, int cy) {
    if (dialog == nullptr || root == nullptr) return;
    // The number is a first size for the batch, which grows when nested containers hold more
    // controls; it is kept at 1 or more.
    HDWP batch = ::BeginDeferWindowPos(root->GetChildCount() > 0 ? root->GetChildCount() : 1);
    // The handle the pass began with marks the pass, even when a move gives a new handle; a
    // pass without a batch moves every window at once and marks itself by the dialog's handle.
    HANDLE pass = batch != nullptr ? static_cast<HANDLE>(batch) : static_cast<HANDLE>(dialog);
    // Must come before DoLayout, because the nodes copy this mark onto the controls they move.
    SetMark(dialog, GetDialogLayoutAtoms().batch, pass);
    const RECT client = {0, 0, cx, cy};
    batch = root->DoLayout(dialog, batch, client);
    if (batch != nullptr) ::EndDeferWindowPos(batch);
    // The marks go once the windows have moved, so that a later pass that happens to get the
    // same batch handle never takes a stale rectangle for a queued one.
    root->EndPass();

    // Group boxes repaint their frames only when told (and come to the top of the z-order).
    std::vector<HWND> groups;
    const ATOM button = GetButtonClassAtom();
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        // 7 is the button type of a group box, so other buttons with the same class atom are
        // passed over.
        if (static_cast<ATOM>(::GetClassLongW(child, GCW_ATOM)) == button &&
            (::GetWindowLongW(child, GWL_STYLE) & 7) == 7)
            groups.push_back(child);
    }
    // Done after the walk, since raising a window while stepping through GW_HWNDNEXT would change
    // the order being followed. The last group raised ends up on top.
    for (HWND group : groups) ::SetWindowPos(group, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_FRAMECHANGED);

    // The dialog does not clip its children. While the frame is dragged, a control often moves
    // into a part of the dialog that is still waiting to be painted; the dialog's background then
    // covers the control's copied pixels, and nothing tells the control to paint them again. So
    // the whole dialog, controls included, paints anew after each pass.
    ::RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

}  // namespace dialog_layout
