/*
 * skins.dll: Torvane's skin library.
 *
 * The skin answers colours, GDI objects, fonts and texts by index, applies its own look to
 * scroll bars and shows the skinned message box TaskCommonDialogDef. The only theme is "blue",
 * a light-blue look; every picture is drawn by the library at run time.
 *
 * Ownership, one rule per kind of object:
 *   - Bitmaps (HBITMAP): every call hands out a NEW bitmap that belongs to the caller, who
 *     deletes it with DeleteObject when done. Asking again gives another copy, so a caller may
 *     ask per paint and delete right after drawing, or ask once and keep it.
 *   - Icons (HICON): every call hands out a NEW icon that belongs to the caller, who destroys
 *     it with DestroyIcon.
 *   - Image lists (HIMAGELIST): shared and owned by the skin for the life of the process;
 *     callers never destroy them and must not add, remove or replace images in them.
 *   - Fonts (HFONT from skins_QueryFont): shared and owned by the skin; callers select them
 *     but never delete them. A caller that wants its own font copies it
 *     (GetObjectW + CreateFontIndirectW).
 *   - Texts (skins_QueryLangString): static, owned by the skin, never freed.
 *
 * Bitmaps are 32-bit top-down DIB sections with premultiplied per-pixel alpha, ready for
 * AlphaBlend with AC_SRC_ALPHA (the table below tells the few exceptions). Icons are 32-bit
 * with alpha and a matching mask.
 *
 * Failure values: skins_Querycolor answers CLR_INVALID, skins_Queryobject and skins_QueryFont
 * answer NULL, skins_QueryLangString answers NULL for an index the skin does not know.
 *
 * The queries (colour, object, font, text, engine cell) may be called before skins_InitModule;
 * the skin then starts with "blue". They are safe to call from any thread. skins_EnableScrollbar
 * and TaskCommonDialogDef belong to the thread of the windows they work with.
 */
#ifndef TORVANE_SKINS_SKINS_H
#define TORVANE_SKINS_SKINS_H

#include <windows.h>
#include <commctrl.h>

#ifdef SKINS_BUILD
#define SKINS_API __declspec(dllexport)
#else
#define SKINS_API __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Colour indices (skins_Querycolor) ------------------------------------------------ */
enum SkinColorIndex {
    SKIN_CLR_PAGE_BACKGROUND = 0, /* services/drivers page background */
    SKIN_CLR_FILLER = 1,          /* filler strip above the service lists */
    SKIN_CLR_FRAME_BAND1_TOP = 2, /* main window background: band 1 from 2 to 3, */
    SKIN_CLR_FRAME_BAND2_TOP = 3, /*   band 2 from 3 to 4, */
    SKIN_CLR_FRAME_BAND3_TOP = 4, /*   band 3 from 4 to 5 */
    SKIN_CLR_FRAME_BOTTOM = 5,
    SKIN_CLR_STATUS_TOP = 6,            /* status panel gradient top */
    SKIN_CLR_STATUS_MIDDLE = 7,         /* status panel gradient end at the middle */
    SKIN_CLR_STATUS_BOTTOM = 8,         /* status panel lower part */
    SKIN_CLR_STATUS_TEXT = 11,          /* status panel text; bitmap-button text */
    SKIN_CLR_HEADER_TOP = 12,           /* list header gradient top; row separator start */
    SKIN_CLR_HEADER_SPLIT = 13,         /* list header gradient at the split line */
    SKIN_CLR_HEADER_LOWER = 14,         /* list header below the split line */
    SKIN_CLR_ROW_SEPARATOR_END = 15,    /* process list row separator gradient end */
    SKIN_CLR_HEADER_SEP_DARK = 17,      /* header right separator, frame bottom-right */
    SKIN_CLR_HEADER_TEXT = 18,          /* header text */
    SKIN_CLR_HEADER_SEP_LIGHT = 19,     /* header left separator, frame top-left, list border */
    SKIN_CLR_HEADER_PRESSED = 20,       /* pressed header column */
    SKIN_CLR_TAB_BACKGROUND = 32,       /* tab strip lower half; tab host background */
    SKIN_CLR_TAB_OUTLINE = 33,          /* outline of strip and host */
    SKIN_CLR_TAB_GRIP = 34,             /* grip dots */
    SKIN_CLR_TAB_TEXT_EXTRA = 35,       /* spare tab text colour (custom-draw record) */
    SKIN_CLR_TAB_TEXT = 36,             /* text of an unselected tab */
    SKIN_CLR_TAB_TEXT_SELECTED = 37,    /* text of the selected tab */
    SKIN_CLR_TAB_EXTRA1 = 38,           /* spare (custom-draw record) */
    SKIN_CLR_TAB_SEPARATOR = 39,        /* separator at the right of unselected tabs */
    SKIN_CLR_TAB_SELECTED_OUTLINE = 40, /* outline of the selected tab; bottom bar */
    SKIN_CLR_TAB_EXTRA2 = 41,           /* spare (custom-draw record) */
    SKIN_CLR_TAB_HOT_FILL = 42,         /* fill of a highlighted tab */
    SKIN_CLR_TAB_EXTRA3 = 43,           /* spare (custom-draw record) */
    SKIN_CLR_TAB_HOT_TEXT = 44,         /* text of a highlighted tab */
    SKIN_CLR_CAPTION_EDGE = 45,         /* caption capsule gradient, outer */
    SKIN_CLR_CAPTION_MIDDLE = 46,       /* caption capsule gradient, middle */
    SKIN_CLR_CAPTION_OUTLINE = 47,      /* caption capsule outline */
    SKIN_CLR_TAB_EXTRA4 = 48,           /* spare (custom-draw record) */
    SKIN_CLR_TAB_SELECTED_TOP = 49,     /* selected tab gradient band top */
    SKIN_CLR_TAB_SELECTED_BODY = 50,    /* selected tab gradient band end and body */
    SKIN_CLR_GRAPH_LINE1 = 51,          /* tray graph line 1 */
    SKIN_CLR_GRAPH_LINE2 = 52,          /* tray graph line 2 */
    SKIN_CLR_GRAPH_FILL1 = 53,          /* tray graph fill 1 (shown at half brightness) */
    SKIN_CLR_GRAPH_FILL2 = 54,          /* tray graph fill 2 (shown at half brightness) */
    SKIN_CLR_GROUP_BAND_TOP = 55,       /* history group row band gradient top */
    SKIN_CLR_GROUP_BAND_BOTTOM = 56,    /* history group row band gradient bottom */
    SKIN_CLR_GROUP_BOX_UPPER = 57,      /* history group name box upper half */
    SKIN_CLR_GROUP_BOX_LOWER = 58,      /* history group name box lower half */
    SKIN_CLR_GROUP_BOX_OUTLINE = 59,    /* history group name box outline */
    SKIN_CLR_GROUP_BOX_TEXT = 60,       /* history group name text */
    SKIN_CLR_LEVEL_SAFE = 61,           /* verdict "安全"; "no virus found" */
    SKIN_CLR_LEVEL_NORMAL = 62,         /* verdict "一般" */
    SKIN_CLR_LEVEL_REMIND = 63,         /* verdict "提醒" */
    SKIN_CLR_LEVEL_WARNING = 64,        /* verdict "警告" */
    SKIN_CLR_LEVEL_DANGER = 65,         /* verdict "危险"; a virus name */
    SKIN_CLR_LEVEL_OTHER = 66,          /* any other verdict text (e.g. pending) */
    SKIN_CLR_SCAN_PROGRESS = 67,        /* scan in progress / uploading status */
    SKIN_COLOR_COUNT = 68               /* valid indices are 0 .. SKIN_COLOR_COUNT - 1 */
};

/* ---- Object indices (skins_Queryobject) ----------------------------------------------- */
/* Kinds: B = bitmap (caller owns), I = icon (caller owns), L = image list (skin owns).     */
enum SkinObjectIndex {
    SKIN_OBJ_LIST_WATERMARK = 0,        /* B 256x256 list background, blended under the rows */
    SKIN_OBJ_RIBBON_ROW = 1,            /* B 40x40 opaque, ribbon item row, nine-grid 10 */
    SKIN_OBJ_RIBBON_ITEM_STRIP = 2,     /* B 5 columns of 48x30, item tabs, nine-grid 14,4 */
    SKIN_OBJ_RIBBON_GROUP_STRIP = 3,    /* B 5 columns of 48x36, group tabs, nine-grid 14,6 */
    SKIN_OBJ_RIBBON_GROUP_ICONS = 4,    /* L 16x16: 0 system, 1 cloud, 2 settings, 3 interaction */
    SKIN_OBJ_RIBBON_BUTTON_MENU = 5,    /* B 4 pictures of 28x28 (disabled, normal, hot, pressed) */
    SKIN_OBJ_RIBBON_BUTTON_TASKMGR = 6, /* B 4 pictures of 28x28, system task manager */
    SKIN_OBJ_RIBBON_MARKER = 7,         /* B 22x12 "new" marker */
    SKIN_OBJ_TRAY_GRAPH = 8,            /* B 16x16 24-bit DIB, black, no alpha: tray graph canvas */
    SKIN_OBJ_MENU_IMAGES = 9,           /* L 16x16, 17 menu images (0 blank; 1-16 commands) */
    SKIN_OBJ_HOVER_DETAILS = 11,        /* B 80x16: 4 frames of 20 px (16 px image at +4) */
    SKIN_OBJ_HOVER_WEBSEARCH = 12,      /* B 80x16 hover button, web search */
    SKIN_OBJ_HOVER_TRIM = 13,           /* B 80x16 hover button, trim memory */
    SKIN_OBJ_HOVER_CLOUDSCAN = 14,      /* B 80x16 hover button, submit to cloud scan */
    SKIN_OBJ_DEFAULT_PROCESS = 15,      /* I 32x32 default program icon */
    SKIN_OBJ_FILE_PANEL = 16,           /* B 100x70 file panel background, nine-grid 30 */
    SKIN_OBJ_SCAN_EMBLEM = 17,          /* B 64x64 single-file scan emblem */
    SKIN_OBJ_BUTTON_BROWSE = 18,        /* B 80x56: normal upper half, hover lower half */
    SKIN_OBJ_BUTTON_CANCEL = 19,        /* B 80x56: normal upper half, hover lower half */
    SKIN_OBJ_PICTURE_CLEAN = 20,        /* B 80x80 result picture: nothing found */
    SKIN_OBJ_PICTURE_CLOUDSCAN = 21,    /* B 80x80 cloud scan running */
    SKIN_OBJ_PICTURE_FOUND = 22,        /* B 80x80 something found / examination */
    SKIN_OBJ_PICTURE_DONE = 23,         /* B 80x80 all files done / nothing risky */
    SKIN_OBJ_PICTURE_COSCAN = 24,       /* B 80x80 co-scan running */
    SKIN_OBJ_PICTURE_START = 25,        /* B 80x80 start / risky files found */
    SKIN_OBJ_FADE_CLOUDSCAN = 26,       /* B 4 pictures of 120x36 "云扫描" (start page) */
    SKIN_OBJ_FADE_COSCAN = 27,          /* B 4 pictures of 120x36 "协同扫描" (start page) */
    SKIN_OBJ_FADE_CLOUDSCAN2 = 28,      /* B 4 pictures of 120x36 "云扫描" (status page) */
    SKIN_OBJ_FADE_COSCAN2 = 29,         /* B 4 pictures of 120x36 "协同扫描" (status page) */
    SKIN_OBJ_FADE_BACK = 30,            /* B 4 pictures of 120x36 "返回" */
    SKIN_OBJ_ENGINE_ICONS = 31,         /* B 16 cells of 24x24, see skins_QuerySoftIcon */
    SKIN_OBJ_PICTURE_NOTICE = 32,       /* B 48x48 notice / all clear */
    SKIN_OBJ_PICTURE_ALERT = 33,        /* B 48x48 alert / danger */
    SKIN_OBJ_PERSON_SAME = 34,          /* B 14x18 person icon of the "same" bar */
    SKIN_OBJ_PERSON_DIFFERENT = 35,     /* B 14x18 person icon of the "different" bar */
    SKIN_OBJ_REPORT_TITLE = 36,         /* B 48x48 report page title picture */
    SKIN_OBJ_REPORT_RISKY = 37,         /* B 32x32 report page risky-files picture */
    SKIN_OBJ_TIP_FRAME = 38,            /* B 30x30 tip line frame (drawn in thirds) */
    SKIN_OBJ_BUTTON_TERMINATE = 41,     /* B 90x56 detail button "关闭程序" (upper/lower half) */
    SKIN_OBJ_BUTTON_WEBSEARCH = 42,     /* B 90x56 detail button "百度一下" */
    SKIN_OBJ_BUTTON_SUBMIT = 43,        /* B 90x56 detail button "提交扫描" */
    SKIN_OBJ_BUTTON_TRIM = 44,          /* B 90x56 detail button "内存优化" */
    SKIN_OBJ_CHILDREN_MARKER = 45,      /* B 9x9 tree marker of a process with children */
    SKIN_OBJ_DRIVER_HEADER = 47,        /* B 32x32 opaque driver picture (static control) */
    SKIN_OBJ_SERVICE_STATES = 48,       /* B 67x16: running at x 0, other states at x 51 */
    SKIN_OBJ_LIST_IMAGES = 52,          /* L 16x16 list header and cell images; 0 up, 1 down sort mark */
    SKIN_OBJ_TRAY_MASK = 54,            /* I 16x16 mask for the tray graph icon */
    SKIN_OBJECT_LIMIT = 55              /* indices are below this; gaps answer NULL */
};

/* ---- Font indices (skins_QueryFont) --------------------------------------------------- */
enum SkinFontIndex {
    SKIN_FONT_NORMAL = 0, /* the message font at 12 px */
    SKIN_FONT_BOLD = 1,   /* the same, bold */
    SKIN_FONT_TITLE = 2,  /* headings: 16 px bold */
    SKIN_FONT_NAME = 3,   /* program names in the process list: 13 px bold */
    SKIN_FONT_COUNT = 4
};

/* ---- Text indices (skins_QueryLangString) --------------------------------------------- */
enum SkinTextIndex {
    SKIN_TEXT_PENDING = 0, /* first status of a file submitted for scanning */
    SKIN_TEXT_COUNT = 1
};

/* Icon codes of TaskCommonDialogDef: the MB_ICON values. */
enum SkinDialogIcon {
    SKIN_DLGICON_NONE = 0,
    SKIN_DLGICON_STOP = 0x10,       /* MB_ICONHAND */
    SKIN_DLGICON_QUESTION = 0x20,   /* MB_ICONQUESTION */
    SKIN_DLGICON_WARNING = 0x30,    /* MB_ICONEXCLAMATION */
    SKIN_DLGICON_INFORMATION = 0x40 /* MB_ICONASTERISK */
};

/* One button of TaskCommonDialogDef: the id reported when it is pressed, and its text. */
typedef struct TaskCommonButton {
    int id;
    LPCWSTR text;
} TaskCommonButton;

/* Starts the skin with a theme name (compared without regard to case). Returns TRUE when the
 * theme is known; an unknown or NULL name returns FALSE and the skin uses "blue". The instance
 * is the caller's module; the skin keeps it as the owner of its dialogs. Calling it again
 * switches the theme: objects handed out earlier stay valid. */
SKINS_API BOOL WINAPI skins_InitModule(HINSTANCE instance, LPCWSTR theme);

/* Colour of an index (SkinColorIndex); CLR_INVALID for an unknown index. */
SKINS_API COLORREF WINAPI skins_Querycolor(int index);

/* Object of an index (SkinObjectIndex): a new HBITMAP or HICON the caller owns, or the skin's
 * shared HIMAGELIST; NULL for an unknown index or when GDI could not make it. */
SKINS_API HANDLE WINAPI skins_Queryobject(int index);

/* Shared font of an index (SkinFontIndex), owned by the skin; NULL for an unknown index. */
SKINS_API HFONT WINAPI skins_QueryFont(int index);

/* Static text of an index (SkinTextIndex); NULL for an unknown index. */
SKINS_API LPCWSTR WINAPI skins_QueryLangString(int index);

/* Cell of an antivirus engine in SKIN_OBJ_ENGINE_ICONS (x = cell * 24). A name (compared
 * without regard to case) always gets the same badge, 1 .. 15; an empty or NULL name gets 0,
 * the generic shield. Always in 0 .. 15. */
SKINS_API int WINAPI skins_QuerySoftIcon(LPCWSTR engineName);

/* Draws the window's scroll bars in the skin's look from now on (until it is destroyed).
 * Returns FALSE when the window does not exist; calling it twice is harmless. */
SKINS_API BOOL WINAPI skins_EnableScrollbar(HWND window);

/* The skinned message box. Shows a modal dialog owned by `owner` (which is disabled meanwhile)
 * with the title, a bold heading, the content, an icon (SkinDialogIcon) and the buttons in
 * array order; the button whose id is defaultId is the default (Enter). Texts may be
 * MAKEINTRESOURCE ids of strings in `instance`; NULL or empty heading or content are left out.
 * `pressed` (may be NULL) receives the id of the pressed button, or 0 when the dialog was
 * closed without one (close box, Escape). Returns S_OK when the dialog was shown,
 * E_INVALIDARG for no buttons, too many (more than 8), a NULL button text or a button id of 0,
 * E_FAIL when the dialog could not be created. */
SKINS_API HRESULT WINAPI TaskCommonDialogDef(HWND owner, HINSTANCE instance, LPCWSTR title, LPCWSTR heading,
                                             LPCWSTR content, const TaskCommonButton* buttons, UINT buttonCount,
                                             int defaultId, int icon, int* pressed);

#ifdef __cplusplus
}
#endif

#endif
