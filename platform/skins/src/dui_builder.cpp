#include <skins/dui_builder.h>
#include <skins/dui_manager.h>

#include "dui_render.h"

#include <mobrelix/mobrelix.h>

#include <cwchar>
#include <string>
#include <vector>

namespace {

// Page files are small; anything larger is not one.
constexpr DWORD kMaxPageFileBytes = 4u << 20;

bool ReadWholeFile(const std::wstring& path, std::string& text) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size = {};
    bool ok = GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart <= kMaxPageFileBytes;
    if (ok) {
        text.resize(static_cast<size_t>(size.QuadPart));
        DWORD read = 0;
        ok = ReadFile(file, &text[0], static_cast<DWORD>(text.size()), &read, nullptr) && read == text.size();
    }
    CloseHandle(file);
    if (ok && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    return ok;
}

CControlUI* CreateBuiltin(const std::wstring& tag) {
    if (tag == L"Control") return new CControlUI;
    if (tag == L"Container") return new CContainerUI;
    if (tag == L"VerticalLayout") return new CVerticalLayoutUI;
    if (tag == L"HorizontalLayout") return new CHorizontalLayoutUI;
    if (tag == L"TabLayout") return new CTabLayoutUI;
    if (tag == L"Label") return new CLabelUI;
    if (tag == L"Text") return new CTextUI;
    if (tag == L"Button") return new CButtonUI;
    if (tag == L"Option" || tag == L"CheckBox") return new COptionUI;
    return nullptr;
}

struct Attribute {
    std::wstring name;
    std::wstring value;
};

std::vector<Attribute> AttributesOf(mxml_node_t* node) {
    std::vector<Attribute> list;
    const int count = mxmlElementGetAttrCount(node);
    for (int i = 0; i < count; ++i) {
        const char* name = nullptr;
        const char* value = mxmlElementGetAttrByIndex(node, i, &name);
        if (name) list.push_back({dui::Utf8ToWide(name), dui::Utf8ToWide(value)});
    }
    return list;
}

const std::wstring* FindAttribute(const std::vector<Attribute>& list, const wchar_t* name) {
    for (const Attribute& a : list)
        if (a.name == name) return &a.value;
    return nullptr;
}

class TreeBuilder {
public:
    TreeBuilder(IDialogBuilderCallback* callback, CPaintManagerUI* manager) : callback_(callback), manager_(manager) {}

    void ReadWindow(mxml_node_t* window) {
        if (!manager_) return;
        for (const Attribute& a : AttributesOf(window)) manager_->SetWindowAttribute(a.name.c_str(), a.value.c_str());
    }

    // Fonts and class defaults: page-wide settings among the Window's children.
    bool ReadSetting(const std::wstring& tag, mxml_node_t* node) {
        if (tag != L"Font" && tag != L"Default") return false;
        if (!manager_) return true;
        const std::vector<Attribute> attrs = AttributesOf(node);
        const std::wstring* name = FindAttribute(attrs, L"name");
        if (tag == L"Default") {
            const std::wstring* value = FindAttribute(attrs, L"value");
            if (name && value) manager_->AddDefaultAttributeList(name->c_str(), value->c_str());
            return true;
        }
        const std::wstring* size = FindAttribute(attrs, L"size");
        auto flag = [&](const wchar_t* key) {
            const std::wstring* v = FindAttribute(attrs, key);
            return v && DuiParseBool(v->c_str());
        };
        const int px = size ? _wtoi(size->c_str()) : 12;
        manager_->AddFont(name ? name->c_str() : nullptr, px, flag(L"bold"), flag(L"underline"), flag(L"italic"));
        if (flag(L"default"))
            manager_->SetDefaultFont(name ? name->c_str() : nullptr, px, flag(L"bold"), flag(L"underline"),
                                     flag(L"italic"));
        return true;
    }

    CControlUI* Build(mxml_node_t* node) {
        const std::wstring tag = dui::Utf8ToWide(mxmlGetElement(node));
        CControlUI* control = CreateBuiltin(tag);
        if (!control && callback_) control = callback_->CreateControl(tag.c_str());
        if (!control) return nullptr;
        // Class defaults first, so the element's own attributes win.
        if (manager_) {
            const std::wstring cls = tag == L"CheckBox" ? L"Option" : tag;
            control->ApplyAttributeList(manager_->GetDefaultAttributeList(cls.c_str()));
        }
        for (const Attribute& a : AttributesOf(node)) control->SetAttribute(a.name.c_str(), a.value.c_str());
        IContainerUI* container = static_cast<IContainerUI*>(control->GetInterface(L"IContainer"));
        for (mxml_node_t* child = mxmlGetFirstChild(node); child; child = mxmlGetNextSibling(child)) {
            if (mxmlGetType(child) != MXML_ELEMENT) continue;
            CControlUI* item = Build(child);
            if (!item) continue;
            if (!container || !container->Add(item)) delete item;
        }
        return control;
    }

private:
    IDialogBuilderCallback* callback_;
    CPaintManagerUI* manager_;
};

}  // namespace

CControlUI* CDialogBuilder::Create(LPCWSTR xmlPath, LPCWSTR /*type*/, IDialogBuilderCallback* callback,
                                   CPaintManagerUI* manager) {
    if (xmlPath == nullptr || *xmlPath == 0) return nullptr;
    std::wstring path(xmlPath);
    const bool absolute = path.size() > 1 && (path[1] == L':' || (path[0] == L'\\' && path[1] == L'\\'));
    if (!absolute) path = CPaintManagerUI::GetResourcePath() + path;
    std::string text;
    if (!ReadWholeFile(path, text)) return nullptr;
    // Everything the file holds goes under one holder node, declarations included.
    mxml_node_t* tree = mxmlNewElement(MXML_NO_PARENT, "pagefile");
    if (!tree) return nullptr;
    if (!mxmlLoadString(tree, text.c_str(), MXML_OPAQUE_CALLBACK)) {
        mxmlDelete(tree);
        return nullptr;
    }

    TreeBuilder builder(callback, manager);
    mxml_node_t* top = nullptr;
    for (mxml_node_t* n = mxmlWalkNext(tree, tree, MXML_DESCEND); n; n = mxmlWalkNext(n, tree, MXML_DESCEND)) {
        const char* name = mxmlGetType(n) == MXML_ELEMENT ? mxmlGetElement(n) : nullptr;
        if (name && name[0] != '?' && name[0] != '!') {
            top = n;
            break;
        }
    }
    CControlUI* root = nullptr;
    if (top) {
        const std::wstring tag = dui::Utf8ToWide(mxmlGetElement(top));
        if (tag == L"Window") {
            builder.ReadWindow(top);
            for (mxml_node_t* child = mxmlGetFirstChild(top); child; child = mxmlGetNextSibling(child)) {
                if (mxmlGetType(child) != MXML_ELEMENT) continue;
                const std::wstring childTag = dui::Utf8ToWide(mxmlGetElement(child));
                if (builder.ReadSetting(childTag, child)) continue;
                if (root) continue;  // one root; later elements are not part of the page
                root = builder.Build(child);
            }
        } else {
            root = builder.Build(top);
        }
    }
    mxmlDelete(tree);
    return root;
}
