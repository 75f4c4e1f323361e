/*
 * Shows how a cloud scan or co-scan is going and how it ended. The state number drives it all: 1
 * and 2 are the cloud scan running and finished, 3 and 4 the same for the co-scan. SetStatus looks
 * up the row for state, count and coverage in kStateLooks, sets picture and texts, shows that
 * row's children and lays them out. While a scan runs, the progress, tip, file and current-file
 * setters refresh single children. UpdateLayout and DoPaint read the stored state, so it must be
 * set before either runs. Button clicks go to the parent as commands.
 */
#include "cloud/global_status_page.h"

#include "app/commands.h"
#include "app/verdict.h"
#include "cloud/global_format.h"
#include "cloud/phase_coverage.h"
#include "controls/drawing_helpers.h"
#include "res/global_scan_ids.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <vector>

namespace {

constexpr size_t kLongestShownPath = 80;
constexpr COLORREF kBarText = RGB(102, 102, 102);
constexpr COLORREF kCoScanBackground = RGB(239, 243, 244);
constexpr COLORREF kCoScanLine = RGB(209, 213, 214);

#define GREY L"<FONT FACE=\"Tahoma\" COLOR=\"#0x666666\">"
#define GREEN L"<FONT FACE=\"Tahoma\" COLOR=\"#0x059900\">"
#define RED L"<FONT FACE=\"Tahoma\" COLOR=\"#0xFF0000\">"

const wchar_t kStartHeadline[] = L"<B>电脑体检可以全面了解系统状况</B>";
const wchar_t kMinimiseHint[] = L"您可以将Torvane进程管家最小化到后台进行扫描,扫描结束后会自动通知您的结果!";
const wchar_t kCloudRunning[] = L"<B>云扫描将通过14家国际著名杀毒引擎来确保您的进程文件安全</B>";
const wchar_t kCoRunning[] = L"<B>协同扫描将通过海量用户互相之间的文件比较，来判断进程文件是否安全</B>";
const wchar_t kS2A[] = L"<B>" GREEN L"恭喜您，您的电脑没有扫描到病毒</FONT></B>";
const wchar_t kB2A[] = GREY L"在经过14家杀毒引擎的扫描后，您的电脑均未发现病毒。希望您再接再励，不要随意</FONT><BR>" GREY
    L"打开未知文件，或者在执行前用Torvane进程管家进行扫描，以保证您的电脑安全。</FONT><BR>" GREEN
    L"再次感谢您对Torvane进程管家的支持！</FONT><BR>";
const wchar_t kS2B[] = L"<B>" RED L"警告！您的电脑已经发现病毒</FONT</B>";
// The space flag puts a blank before a positive number, so 3 prints as " 3" and 12 as " 12".
const wchar_t kB2B[] = GREY L"在经过十四家杀毒引擎的扫描后，您的电脑发现了</FONT>" RED L"% 2d</FONT>" GREY
    L"个病毒。您可以双击发现病毒的文件</FONT><BR>" GREY
    L"来查看具体情况，如果可疑度较低，也可能为误报。您可以下载相关杀毒软件来清理这些</FONT><BR>" GREY
    L"病毒，也可以用Torvane进程管家来关闭这些可能有问题的文件，或者请有经验的电脑专业人</FONT><BR>" GREY
    L"员来判断是否可以直接删除。</FONT><BR>" RED L"注：随意删除文件，可能会导致电脑问题，请谨慎操作。</FONT><BR>";
const wchar_t kS4A[] = L"<B>" GREEN L"恭喜您，您的电脑没有发现可能有风险的文件</FONT></B>";
const wchar_t kB4A[] = GREY
    L"在经过Torvane进程管家扫描后，您的电脑均未发现可能有风险的文件。希望您再接再励，不要随意</FONT><BR>" GREY
    L"下载未知文件，或者在执行前用Torvane进程管家进行扫描，以保证您的电脑安全。</FONT>";
const wchar_t kS4B[] = L"<B><FONT COLOR=\"#0xFF0000\">警告！您的电脑已经发现可能有风险的文件</FONT</B>";
const wchar_t kB4B[] = GREY L"您的电脑发现了</FONT>" RED L"% 2d</FONT>" GREY
    L"个可能有风险的文件，这些文件与大部分人的同样文件有区别，或者是拥有</FONT><BR>" GREY
    L"人数过少，可能会有安全隐患，建议将这些文件提交云扫描做进一步安全检测。</FONT>";
// Takes the file name and then its description, both as wide strings; ShowCurrentFile fills them
// in.
const wchar_t kCurrentFile[] =
    L"<B><FONT FACE=\"Tahoma\" COLOR=\"#0x666666\">%ls</FONT></B><br><FONT FACE=\"Tahoma\" "
    L"COLOR=\"#0x666699\">%ls</FONT>";

// A phase that left files out says so, in the pages' style, and never claims the whole machine
// clean: the partial texts keep what the scanned files showed and add the missed-files line
// (MissedFilesLine) between their head and tail; a phase that covered nothing says that it could
// not complete, with the missed-files line as its body.
const wchar_t kP2AHead[] = GREY L"在经过14家杀毒引擎的扫描后，已扫描的文件均未发现病毒。希望您再接再励，不要随意</FONT><BR>" GREY
    L"打开未知文件，或者在执行前用Torvane进程管家进行扫描，以保证您的电脑安全。</FONT><BR>";
const wchar_t kP2ATail[] = GREEN L"再次感谢您对Torvane进程管家的支持！</FONT><BR>";
const wchar_t kP2BHead[] = GREY L"在经过十四家杀毒引擎的扫描后，您的电脑发现了</FONT>" RED L"% 2d</FONT>" GREY
    L"个病毒。您可以双击发现病毒的文件</FONT><BR>" GREY L"来查看具体情况，如果可疑度较低，也可能为误报。</FONT><BR>";
const wchar_t kP2BTail[] = RED L"注：随意删除文件，可能会导致电脑问题，请谨慎操作。</FONT><BR>";
const wchar_t kN2[] = L"<B>" RED L"云扫描未能完成，请检查网络后重试！</FONT></B>";
const wchar_t kP4AHead[] = GREY L"在经过Torvane进程管家扫描后，已比对的文件均未发现可能有风险的文件。</FONT><BR>";
const wchar_t kP4BHead[] = GREY L"您的电脑发现了</FONT>" RED L"% 2d</FONT>" GREY
    L"个可能有风险的文件，建议将这些文件提交云扫描做进一步安全检测。</FONT><BR>";
const wchar_t kN4[] = L"<B>" RED L"协同扫描未能完成，请检查网络后重试！</FONT></B>";

typedef CCloudGlobalStatusPage Page;
// Gives each child its own bit in an unsigned mask, so the Child values have to stay below 32.
constexpr unsigned Bit(Page::Child child) { return 1u << child; }
constexpr unsigned kRunningChildren =
    Bit(Page::kTipLabel) | Bit(Page::kProgressBar) | Bit(Page::kFileLabel) | Bit(Page::kCancelButton);
// Shown both while the co-scan runs and after it ends, so the last compared file stays in view
// with the result.
constexpr unsigned kCoScanChildren = Bit(Page::kSameBar) | Bit(Page::kDifferBar) | Bit(Page::kCurrentFileLabel);
// Hidden at every switch; the picture and the headline always show.
constexpr unsigned kSwitchedChildren = kRunningChildren | kCoScanChildren | Bit(Page::kHintLabel) |
                                       Bit(Page::kCoScanButton) | Bit(Page::kCloudScanButton) | Bit(Page::kBackButton);
// A finished cloud scan offers the co-scan, and a finished co-scan offers the cloud scan. The two
// buttons are never shown together, which lets UpdateLayout give them the same place.
constexpr unsigned kCloudDoneChildren = Bit(Page::kHintLabel) | Bit(Page::kCoScanButton) | Bit(Page::kBackButton);
constexpr unsigned kCoDoneChildren =
    kCoScanChildren | Bit(Page::kHintLabel) | Bit(Page::kCloudScanButton) | Bit(Page::kBackButton);

// What each state shows, by what the phase covered and whether the count is above 0 (found: 0
// no, 1 yes, -1 either; the running states cover everything).
struct StateLook {
    int state;
    CoverageExtent extent;
    int found;
    int picture;
    const wchar_t* headline;
    const wchar_t* hint;      // formatted with the count; nullptr: the running states' tip line
    const wchar_t* hintTail;  // after the missed-files line
    unsigned shown;
};
// A finished state needs a row for every extent and, where found is not -1, one for 0 and one for
// 1. State 2 with count 3 and partial coverage picks the found picture with kP2BHead and kP2BTail.
// A combination without a row would leave the page with just its old picture and headline.
const StateLook kStateLooks[] = {
    {1, CoverageExtent::kWhole, -1, SKIN_OBJ_PICTURE_CLOUDSCAN, kCloudRunning, nullptr, L"", kRunningChildren},
    {2, CoverageExtent::kWhole, 0, SKIN_OBJ_PICTURE_CLEAN, kS2A, kB2A, L"", kCloudDoneChildren},
    {2, CoverageExtent::kWhole, 1, SKIN_OBJ_PICTURE_FOUND, kS2B, kB2B, L"", kCloudDoneChildren},
    {2, CoverageExtent::kPartial, 0, SKIN_OBJ_PICTURE_CLEAN, kS2A, kP2AHead, kP2ATail, kCloudDoneChildren},
    {2, CoverageExtent::kPartial, 1, SKIN_OBJ_PICTURE_FOUND, kS2B, kP2BHead, kP2BTail, kCloudDoneChildren},
    {2, CoverageExtent::kNothing, -1, SKIN_OBJ_PICTURE_FOUND, kN2, L"", L"", kCloudDoneChildren},
    {3, CoverageExtent::kWhole, -1, SKIN_OBJ_PICTURE_COSCAN, kCoRunning, nullptr, L"",
     kRunningChildren | kCoScanChildren},
    {4, CoverageExtent::kWhole, 0, SKIN_OBJ_PICTURE_DONE, kS4A, kB4A, L"", kCoDoneChildren},
    {4, CoverageExtent::kWhole, 1, SKIN_OBJ_PICTURE_START, kS4B, kB4B, L"", kCoDoneChildren},
    {4, CoverageExtent::kPartial, 0, SKIN_OBJ_PICTURE_DONE, kS4A, kP4AHead, L"", kCoDoneChildren},
    {4, CoverageExtent::kPartial, 1, SKIN_OBJ_PICTURE_START, kS4B, kP4BHead, L"", kCoDoneChildren},
    {4, CoverageExtent::kNothing, -1, SKIN_OBJ_PICTURE_START, kN4, L"", L"", kCoDoneChildren},
};

// Returns the first row that fits. The running states ignore the coverage passed in, and a count
// of 0 or less looks for the rows with found 0.
const StateLook* FindStateLook(int state, int count, const PhaseCoverage& coverage) {
    bool running = state == 1 || state == 3;
    CoverageExtent extent = running ? CoverageExtent::kWhole : coverage.Extent();
    for (const StateLook& look : kStateLooks)
        if (look.state == state && look.extent == extent && (look.found < 0 || look.found == (count > 0 ? 1 : 0)))
            return &look;
    // Reached for any state outside 1 to 4; SetStatus has to cope with the null.
    return nullptr;
}

// Buttons and the commands they stand for at the view.
const struct {
    UINT button;
    UINT command;
} kForwardedCommands[] = {
    {IDC_GLOBAL_CANCEL, ID_CLOUDGLOBAL_BACK},
    {IDC_GLOBAL_BACK, ID_CLOUDGLOBAL_BACK},
    {IDC_GLOBAL_CO_SCAN, ID_CLOUDGLOBAL_CO_SCAN},
    {IDC_GLOBAL_CLOUD_SCAN, ID_CLOUDGLOBAL_CLOUD_SCAN},
};

void CreateFadeButton(CFadeStateButtonCtrl& button, HWND parent, UINT id, int skinObject) {
    RECT none = {0, 0, 0, 0};
    button.Create(parent, none, nullptr, 0x50000000, 0, id);
    button.SetButtonStyle(kFadeDoubleBuffered);
    button.SetImage(QuerySkinBitmap(skinObject));  // the button keeps it
    button.SizeToImage();
}

// The label only uses the font. The page keeps ownership and deletes it in its destructor.
void CreateFormattedLabel(CCloudsecAssistLabelCtrl& label, HWND parent, HFONT font) {
    label.Create(parent, RECT{0, 0, 0, 0});
    label.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

void CreateBar(CPersonStatic& bar, HWND parent, int icon, HFONT font, LPCWSTR name) {
    bar.SetIcon(QuerySkinBitmap(icon));
    RECT none = {0, 0, 0, 0};
    bar.Create(parent, none, nullptr, 0x50000000);
    // Both bars stand at 100 until ShowCurrentFile brings the first figures.
    bar.SetValue(100);
    bar.SetFont(font);
    bar.SetTextColour(kBarText);
    bar.SetName(name);
}

// Removes every ampersand and closes the gap, so "R&D.exe" becomes "RD.exe".
std::wstring RemoveAmpersands(std::wstring text) {
    text.erase(std::remove(text.begin(), text.end(), L'&'), text.end());
    return text;
}

// Reads one named string from a version block for one language and code page; a string that is not
// there gives an empty text.
std::wstring VersionString(const std::vector<BYTE>& block, WORD language, WORD codePage, const wchar_t* name) {
    wchar_t query[128];
    // Language and code page are each written as four hex digits: 0x0409 and 0x04b0 with
    // CompanyName give \StringFileInfo\040904b0\CompanyName.
    swprintf(query, 128, L"\\StringFileInfo\\%04x%04x\\%ls", language, codePage, name);
    void* value = nullptr;
    UINT length = 0;
    if (!::VerQueryValueW(block.data(), query, &value, &length) || value == nullptr) return std::wstring();
    // The value points into the block, so it is copied out before the block goes away.
    return std::wstring(static_cast<const wchar_t*>(value));
}

}  // namespace

CCloudGlobalStatusPage::CCloudGlobalStatusPage()
    : picture_(CCloudsecAssistLabelCtrl::kPicture),
      headline_(CCloudsecAssistLabelCtrl::kFormattedText),
      hint_(CCloudsecAssistLabelCtrl::kFormattedText),
      tip_(CCloudsecAssistLabelCtrl::kFormattedText),
      file_(CCloudsecAssistLabelCtrl::kFormattedText),
      currentFile_(CCloudsecAssistLabelCtrl::kFormattedText) {}

CCloudGlobalStatusPage::~CCloudGlobalStatusPage() {
    if (font_) ::DeleteObject(font_);
    if (boldFont_) ::DeleteObject(boldFont_);
}

// Gives null for a child that is not a label. A new label needs a case here, since GetLabel and
// GetChild both rely on this switch.
CCloudsecAssistLabelCtrl* CCloudGlobalStatusPage::LabelOf(Child child) {
    switch (child) {
        case kPictureLabel:
            return &picture_;
        case kHeadlineLabel:
            return &headline_;
        case kHintLabel:
            return &hint_;
        case kTipLabel:
            return &tip_;
        case kFileLabel:
            return &file_;
        case kCurrentFileLabel:
            return &currentFile_;
        default:
            return nullptr;
    }
}

// Only for label children: the pointer is dereferenced without a check. The cast lets one switch
// serve const and non-const callers, and nothing is changed through it.
const CCloudsecAssistLabelCtrl& CCloudGlobalStatusPage::GetLabel(Child child) const {
    return *const_cast<CCloudGlobalStatusPage*>(this)->LabelOf(child);
}

HWND CCloudGlobalStatusPage::GetChild(Child child) const {
    switch (child) {
        case kProgressBar:
            return progress_;
        case kCancelButton:
            return cancel_;
        case kCoScanButton:
            return coScan_.m_hWnd;
        case kCloudScanButton:
            return cloudScan_.m_hWnd;
        case kBackButton:
            return back_.m_hWnd;
        case kSameBar:
            return sameBar_.m_hWnd;
        case kDifferBar:
            return differBar_.m_hWnd;
        default:
            // Whatever has no case above is taken for a label, so a new child of another kind must
            // get its own case or GetLabel would dereference null.
            return GetLabel(child).m_hWnd;
    }
}

void CCloudGlobalStatusPage::ShowChild(Child child, bool show) {
    HWND window = GetChild(child);
    // The progress bar and the buttons have no window before OnCreate, so a missing one is passed
    // over.
    if (window) ::ShowWindow(window, show ? SW_SHOW : SW_HIDE);
}

void CCloudGlobalStatusPage::SetPicture(int object) {
    OwnedBitmap picture(QuerySkinBitmap(object));
    picture_.SetBitmap(picture.Get());  // the label keeps a copy
    pictureObject_ = object;
}

// Creates every child once; later states only show, hide and move them. The rectangles are empty
// because UpdateLayout works out the real ones.
LRESULT CCloudGlobalStatusPage::OnCreate(UINT, WPARAM, LPARAM, BOOL& handled) {
    LOGFONTW lf;
    GetMessageBoxLogFont(&lf);
    font_ = ::CreateFontIndirectW(&lf);
    picture_.Create(m_hWnd, RECT{0, 0, 0, 0});
    SetPicture(SKIN_OBJ_PICTURE_FOUND);
    CreateFormattedLabel(headline_, m_hWnd, font_);
    CreateFormattedLabel(hint_, m_hWnd, font_);
    CreateFormattedLabel(tip_, m_hWnd, font_);
    HINSTANCE instance = ATL::AtlGetResourceInstance();
    progress_ =
        ::CreateWindowExW(0, PROGRESS_CLASSW, nullptr, 0x56000000, 0, 0, 0, 0, m_hWnd, nullptr, instance, nullptr);
    ::SendMessageW(progress_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    CreateFormattedLabel(file_, m_hWnd, font_);
    cancel_ = ::CreateWindowExW(0, L"BUTTON", L"", 0x56010000, 0, 0, 0, 0, m_hWnd,
                                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(IDC_GLOBAL_CANCEL)), instance, nullptr);
    ::SendMessageW(cancel_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    CreateFadeButton(coScan_, m_hWnd, IDC_GLOBAL_CO_SCAN, SKIN_OBJ_FADE_COSCAN2);
    CreateFadeButton(cloudScan_, m_hWnd, IDC_GLOBAL_CLOUD_SCAN, SKIN_OBJ_FADE_CLOUDSCAN2);
    CreateFadeButton(back_, m_hWnd, IDC_GLOBAL_BACK, SKIN_OBJ_FADE_BACK);
    CreateFormattedLabel(currentFile_, m_hWnd, font_);
    // Changed only after font_ was made from the same structure, so just the two bars get the bold
    // face.
    lf.lfWeight = FW_BOLD;
    boldFont_ = ::CreateFontIndirectW(&lf);
    CreateBar(sameBar_, m_hWnd, SKIN_OBJ_PERSON_SAME, boldFont_, L"相同人数");
    CreateBar(differBar_, m_hWnd, SKIN_OBJ_PERSON_DIFFERENT, boldFont_, L"不同人数");
    headline_.SetLabelText(kStartHeadline);
    hint_.SetLabelText(kMinimiseHint);
    ::SetWindowTextW(cancel_, L"取消");
    // Picture and headline are shown here because SetStatus never switches them on or off.
    picture_.ShowWindow(SW_SHOW);
    headline_.ShowWindow(SW_SHOW);
    // Leaves WM_CREATE unhandled so that it can travel on to further handlers.
    handled = FALSE;
    return 0;
}

LRESULT CCloudGlobalStatusPage::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL&) {
    // The fading buttons also report every press (code 2); only the click is a command.
    if (HIWORD(wParam) != BN_CLICKED) return 0;
    // Cancel and back both reach the parent as ID_CLOUDGLOBAL_BACK. An id that is not in the table
    // is dropped.
    for (const auto& forward : kForwardedCommands)
        if (forward.button == LOWORD(wParam)) ::SendMessageW(GetParent(), WM_COMMAND, forward.command, 0);
    return 0;
}

// Switches the page to a state. The switchable children are all hidden first and those of the new
// state shown afterwards, so nothing remains from the state before. The count matters only for the
// finished states.
void CCloudGlobalStatusPage::SetStatus(int state, int count, const PhaseCoverage& coverage) {
    state_ = state;
    for (int child = 0; child < kChildCount; ++child)
        if (kSwitchedChildren & (1u << child)) ShowChild(static_cast<Child>(child), false);
    if (const StateLook* look = FindStateLook(state, count, coverage)) {
        SetPicture(look->picture);
        headline_.SetLabelText(look->headline);
        // A null hint marks a running state. An empty hint is different: it still takes this
        // branch, and the missed-files line then becomes the whole body.
        if (look->hint != nullptr) {
            std::wstring missed = MissedFilesLine(coverage, state == 2, GREY);
            if (!missed.empty()) missed += L"<BR>";
            // Only the hint is a format string; the missed-files line and the tail are appended
            // afterwards, so a percent sign in them stays plain text. Hints without a number
            // ignore the count.
            hint_.SetLabelText((FormatWide(look->hint, count) + missed + look->hintTail).c_str());
        } else {
            tip_.SetLabelText(kMinimiseHint);
            // Clears the path that an earlier scan may have left behind.
            file_.SetLabelText(L"");
        }
        for (int child = 0; child < kChildCount; ++child)
            if (look->shown & (1u << child)) ShowChild(static_cast<Child>(child), true);
    }
    // Comes after state_ is set, because each state has its own positions, and before the page is
    // shown, so that the children do not appear in their old places.
    UpdateLayout();
    ShowWindow(SW_SHOW);
}

// The 32-bit message is used because PBM_SETRANGE carries only 16 bits per bound and could not
// hold a count above 65,535.
void CCloudGlobalStatusPage::SetProgressRange(int count) { ::SendMessageW(progress_, PBM_SETRANGE32, 0, count); }

void CCloudGlobalStatusPage::SetProgressPos(int pos) { ::SendMessageW(progress_, PBM_SETPOS, pos, 0); }

void CCloudGlobalStatusPage::SetTipText(LPCWSTR text) { tip_.SetLabelText(text, L""); }

// Keeps the file name whole and cuts the folder part. A path of 100 characters with a name of 11
// keeps a head of 80 - 12 = 68, which gives 68 + 4 + 11 = 83 characters: the three dots come on
// top of the 80.
std::wstring CCloudGlobalStatusPage::ShortenPath(const std::wstring& path) {
    if (path.size() <= kLongestShownPath) return path;
    size_t slash = path.rfind(L'\\');
    // Without a backslash there is no name to keep, so the first 80 characters are shown.
    if (slash == std::wstring::npos) return path.substr(0, kLongestShownPath);
    std::wstring name = path.substr(slash + 1);
    // A name of 80 characters or more leaves no room for a head: the head is then empty.
    long long head = static_cast<long long>(kLongestShownPath) - static_cast<long long>(name.size() + 1);
    // The subtraction is done in signed numbers so that a long name gives a negative head.
    // Unsigned, it would wrap to a huge value and substr would return the whole path.
    if (head < 0) head = 0;
    return FormatWide(L"%ls...\\%ls", path.substr(0, static_cast<size_t>(head)).c_str(), name.c_str());
}

void CCloudGlobalStatusPage::SetFileText(LPCWSTR path) { file_.SetLabelText(ShortenPath(path ? path : L"").c_str()); }

// Looks up the description in the file's version data. Every failure on the way, from a file
// without version data to a missing translation table, gives an empty text.
std::wstring CCloudGlobalStatusPage::FileDescription(LPCWSTR path) {
    DWORD ignored = 0;
    DWORD size = ::GetFileVersionInfoSizeW(path, &ignored);
    if (size == 0) return std::wstring();
    std::vector<BYTE> block(size);
    if (!::GetFileVersionInfoW(path, 0, size, block.data())) return std::wstring();
    struct Translation {
        WORD language, codePage;
    }* translation = nullptr;
    UINT length = 0;
    // The length check makes sure that one whole entry is there before it is read. Only the first
    // entry of the table is used, even if the file lists more languages.
    if (!::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                          &length) ||
        translation == nullptr || length < sizeof(Translation))
        return std::wstring();
    std::wstring company = VersionString(block, translation->language, translation->codePage, L"CompanyName");
    std::wstring description = VersionString(block, translation->language, translation->codePage, L"FileDescription");
    // The description counts only together with a company name; a file that has one without the
    // other shows neither.
    return company.empty() || description.empty() ? std::wstring() : description;
}

// Shows the file being compared: its icon, name and description, and how many users have the same
// or a different file. A null path is treated as empty and gets the default icon.
void CCloudGlobalStatusPage::ShowCurrentFile(LPCWSTR path, int same, int differ) {
    std::wstring file = path ? path : L"";
    HICON large = nullptr;
    // The handle is checked as well as the count, because ExtractIconExW reports failure as
    // UINT_MAX, which is also above 0.
    if (!file.empty() && ::ExtractIconExW(file.c_str(), 0, &large, nullptr, 1) > 0 && large != nullptr) {
        currentIcon_.Reset(large);
        currentIconIsDefault_ = false;
    } else {
        currentIcon_.Reset(static_cast<HICON>(skins_Queryobject(SKIN_OBJ_DEFAULT_PROCESS)));
        currentIconIsDefault_ = true;
    }
    // A file without a description leaves the second line blank.
    std::wstring text = FormatWide(kCurrentFile, GetFileNamePart(file.c_str()), FileDescription(file.c_str()).c_str());
    currentFile_.SetLabelText(RemoveAmpersands(text).c_str());
    sameBar_.SetValue(same);
    differBar_.SetValue(differ);
    // The icon is no child window but is drawn by DoPaint, so it changes only when the page
    // repaints.
    if (m_hWnd) InvalidateRect(nullptr, TRUE);
}

// Takes the four edges and turns them into the width and height that SetWindowPos expects.
void CCloudGlobalStatusPage::Place(Child child, int left, int top, int right, int bottom) {
    HWND window = GetChild(child);
    if (window && ::IsWindow(window))
        ::SetWindowPos(window, nullptr, left, top, right - left, bottom - top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CCloudGlobalStatusPage::UpdateLayout() {
    RECT c;
    GetClientRect(&c);
    const int L = c.left, T = c.top, R = c.right, B = c.bottom;
    // Every child first gets the whole client area, and the branch for the state then moves those
    // it uses. A child left out of its branch must stay hidden in that state, or it would cover
    // the page.
    for (int child = 0; child < kChildCount; ++child) Place(static_cast<Child>(child), L, T, R, B);
    if (state_ == 3 || state_ == 4) {
        // The finished co-scan starts this row 20 pixels lower, which gives its hint 40 pixels of
        // height instead of 20.
        int y = state_ == 3 ? T + 48 : T + 68;
        // The lower part is split into thirds for the current file and the two bars. At a width of
        // 900 they run from 70 to 300, 330 to 600 and 630 to 900.
        int t = (R - L) / 3;
        Place(kPictureLabel, L + 10, T + 8, L + 90, T + 88);
        Place(kHeadlineLabel, L + 110, T + 8, R, T + 26);
        Place(kTipLabel, L + 110, T + 28, R, T + 46);
        // The hint starts where the tip does; running states show the tip and finished ones the
        // hint, so they do not collide.
        Place(kHintLabel, L + 110, T + 28, R, y);
        Place(kProgressBar, L + 110, y, R - 100, y + 24);
        Place(kCancelButton, R - 95, y, R - 15, y + 24);
        Place(kFileLabel, L + 110, y + 29, R, y + 47);
        Place(kCoScanButton, L + 200, T + 70, L + 300, T + 100);
        Place(kCloudScanButton, L + 200, T + 70, L + 300, T + 100);
        Place(kBackButton, L + 350, T + 70, L + 450, T + 100);
        Place(kCurrentFileLabel, L + 70, T + 110, L + t, B + 10);
        Place(kSameBar, L + t + 30, T + 112, L + 2 * t, B - 1);
        Place(kDifferBar, L + 2 * t + 30, T + 112, L + 3 * t, B - 1);
    } else if (state_ == 2) {
        Place(kPictureLabel, L + 20, T + 15, L + 140, T + 135);
        Place(kHeadlineLabel, L + 160, T + 15, R, T + 35);
        Place(kHintLabel, L + 160, T + 35, R, T + 110);
        Place(kCoScanButton, L + 200, T + 110, L + 300, T + 140);
        Place(kCloudScanButton, L + 200, T + 110, L + 300, T + 140);
        Place(kBackButton, L + 350, T + 110, L + 450, T + 140);
    } else {
        Place(kPictureLabel, L + 20, T + 15, L + 140, T + 135);
        Place(kHeadlineLabel, L + 160, T + 15, R, T + 31);
        Place(kTipLabel, L + 160, T + 34, R, T + 52);
        Place(kProgressBar, L + 160, T + 52, R - 100, T + 76);
        Place(kCancelButton, R - 95, T + 52, R - 15, T + 76);
        Place(kFileLabel, L + 160, T + 81, R, T + 121);
    }
}

// Paints only the background, the co-scan's lines and the file icon; the other parts are child
// windows.
void CCloudGlobalStatusPage::DoPaint(WTL::CDCHandle dcHandle) {
    HDC dc = dcHandle.m_hDC;
    RECT c;
    GetClientRect(&c);
    bool coScan = state_ == 3 || state_ == 4;
    HBRUSH fill = ::CreateSolidBrush(coScan ? kCoScanBackground : RGB(255, 255, 255));
    ::FillRect(dc, &c, fill);
    ::DeleteObject(fill);
    // In the cloud states the white fill is all there is to paint.
    if (!coScan) return;
    HBRUSH line = ::CreateSolidBrush(kCoScanLine);
    RECT middle = {c.left, c.top + 105, c.right, c.top + 106};
    RECT bottom = {c.left, c.bottom - 1, c.right, c.bottom};
    ::FillRect(dc, &middle, line);
    ::FillRect(dc, &bottom, line);
    ::DeleteObject(line);
    // The icon is scaled to 32 by 32 and ends at 52, clear of the current-file label, which starts
    // at 70.
    if (currentIcon_) ::DrawIconEx(dc, c.left + 20, c.top + 115, currentIcon_.Get(), 32, 32, 0, nullptr, DI_NORMAL);
}
