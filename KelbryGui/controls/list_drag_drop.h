// The OLE pieces of moving a list column by dragging its header cell: a drop source, a data
// object that renders its formats on demand, a format enumerator and a drop target that works
// with the shell's drag-image helper when it exists. CDataObjectT and CDropTargetT bind the
// data object and the drop target to a list; CDragDrop holds the three for one list window.
#pragma once
#include <windows.h>
#include <ole2.h>
#include <shlobj.h>

#include <vector>

class CDropSource : public IDropSource {
public:
    CDropSource() = default;
    virtual ~CDropSource() = default;

    STDMETHODIMP QueryInterface(REFIID riid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP QueryContinueDrag(BOOL escapePressed, DWORD keyState) override;
    STDMETHODIMP GiveFeedback(DWORD effect) override;

private:
    LONG m_references = 1;
};

class CEnumFormatEtc : public IEnumFORMATETC {
public:
    CEnumFormatEtc(const std::vector<FORMATETC>& formats, ULONG index = 0);
    virtual ~CEnumFormatEtc() = default;

    STDMETHODIMP QueryInterface(REFIID riid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP Next(ULONG count, FORMATETC* formats, ULONG* fetched) override;
    STDMETHODIMP Skip(ULONG count) override;
    STDMETHODIMP Reset() override;
    STDMETHODIMP Clone(IEnumFORMATETC** clone) override;

private:
    LONG m_references = 1;
    std::vector<FORMATETC> m_formats;
    ULONG m_index;
};

class CDataObject : public IDataObject {
public:
    explicit CDataObject(CDropSource* source);
    virtual ~CDataObject();

    STDMETHODIMP QueryInterface(REFIID riid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP GetData(FORMATETC* format, STGMEDIUM* medium) override;
    STDMETHODIMP GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    STDMETHODIMP QueryGetData(FORMATETC* format) override;
    STDMETHODIMP GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) override;
    STDMETHODIMP SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override;
    STDMETHODIMP EnumFormatEtc(DWORD direction, IEnumFORMATETC** enumerator) override;
    STDMETHODIMP DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    STDMETHODIMP DUnadvise(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

    // Fills the medium of an entry stored without one; dropped = the primary button is up.
    virtual BOOL RenderData(FORMATETC format, STGMEDIUM* medium, BOOL dropped);

private:
    LONG m_references = 1;
    CDropSource* m_source;
    BOOL m_swappedButtons;
    std::vector<FORMATETC> m_formats;
    std::vector<STGMEDIUM> m_media;
};

class CDropTarget : public IDropTarget {
public:
    explicit CDropTarget(HWND target);
    virtual ~CDropTarget();

    STDMETHODIMP QueryInterface(REFIID riid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;
    STDMETHODIMP DragOver(DWORD keyState, POINTL point, DWORD* effect) override;
    STDMETHODIMP DragLeave() override;
    STDMETHODIMP Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;

    virtual DWORD OnDragEnter(FORMATETC& format, STGMEDIUM& medium, DWORD keyState, int x, int y);
    virtual DWORD OnDragOver(FORMATETC& format, STGMEDIUM& medium, DWORD keyState, int x, int y);
    virtual BOOL OnDrop(FORMATETC& format, STGMEDIUM& medium, DWORD effect, int x, int y);
    virtual void OnDragLeave() {}

    void AddSupportedFormat(const FORMATETC& format) { m_accepted.push_back(format); }

    // The effect for the key state among the allowed ones (exposed for its own sake: the
    // rules are the same for every target).
    static DWORD SettleEffect(bool accepted, DWORD keyState, DWORD allowed);

protected:
    POINT ClientPoint(POINTL point) const;
    void ForgetCurrent();
    void TakeHelper();

    LONG m_references = 1;
    HWND m_target;
    IDropTargetHelper* m_helper = nullptr;
    bool m_helperAsked = false;
    std::vector<FORMATETC> m_accepted;
    bool m_acceptedDrag = false;
    bool m_haveCurrent = false;
    FORMATETC m_format = {};
    STGMEDIUM m_medium = {};
};

// Bound to a list: the list renders the header data and judges and takes drops.
template <class TList>
class CDataObjectT : public CDataObject {
public:
    CDataObjectT(TList* list, CDropSource* source) : CDataObject(source), m_list(list) {}
    BOOL RenderData(FORMATETC format, STGMEDIUM* medium, BOOL dropped) override
    {
        return m_list->RenderHeaderData(format, medium, dropped);
    }

private:
    TList* m_list;
};

template <class TList>
class CDropTargetT : public CDropTarget {
public:
    CDropTargetT(TList* list, HWND target) : CDropTarget(target), m_list(list) {}
    DWORD OnDragEnter(FORMATETC& format, STGMEDIUM& medium, DWORD keyState, int x, int y) override
    {
        return m_list->OnHeaderDragOver(format, medium, keyState, x, y);
    }
    DWORD OnDragOver(FORMATETC& format, STGMEDIUM& medium, DWORD keyState, int x, int y) override
    {
        return m_list->OnHeaderDragOver(format, medium, keyState, x, y);
    }
    BOOL OnDrop(FORMATETC& format, STGMEDIUM& medium, DWORD effect, int x, int y) override
    {
        return m_list->OnHeaderDrop(format, medium, effect, x, y);
    }
    void OnDragLeave() override { m_list->OnHeaderDragLeave(); }

private:
    TList* m_list;
};

template <class TList>
class CDragDrop {
public:
    ~CDragDrop() { Terminate(); }

    // Makes the drop target, the drop source and the data object, which carries the header
    // format (rendered on demand). The target is registered with OLE when a header drag begins
    // (Register): only the list's own header drags drop on it, and registering takes a round of
    // COM set-up that most lists never need.
    void Initialize(TList* list, HWND window, CLIPFORMAT headerFormat)
    {
        Terminate();
        m_window = window;
        m_target = new CDropTargetT<TList>(list, window);
        m_source = new CDropSource();
        m_data = new CDataObjectT<TList>(list, m_source);
        FORMATETC format = {headerFormat, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        m_target->AddSupportedFormat(format);
        STGMEDIUM empty = {};
        empty.tymed = TYMED_NULL;
        m_data->SetData(&format, &empty, TRUE);
    }

    void Register()
    {
        if (!m_registered && m_window != nullptr && m_target != nullptr)
            m_registered = SUCCEEDED(::RegisterDragDrop(m_window, m_target));
    }

    void Terminate()
    {
        if (m_registered && m_window != nullptr) ::RevokeDragDrop(m_window);
        m_registered = false;
        if (m_target != nullptr) m_target->Release();
        if (m_data != nullptr) m_data->Release();
        if (m_source != nullptr) m_source->Release();
        m_target = nullptr;
        m_data = nullptr;
        m_source = nullptr;
        m_window = nullptr;
    }

    HWND m_window = nullptr;
    CDropSource* m_source = nullptr;
    CDataObject* m_data = nullptr;
    CDropTarget* m_target = nullptr;
    bool m_registered = false;
};
