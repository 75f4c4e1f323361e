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
    LONG references_ = 1;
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
    LONG references_ = 1;
    std::vector<FORMATETC> formats_;
    ULONG index_;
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
    LONG references_ = 1;
    CDropSource* source_;
    BOOL swappedButtons_;
    std::vector<FORMATETC> formats_;
    std::vector<STGMEDIUM> media_;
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

    void AddSupportedFormat(const FORMATETC& format) { accepted_.push_back(format); }

    // The effect for the key state among the allowed ones (exposed for its own sake: the
    // rules are the same for every target).
    static DWORD SettleEffect(bool accepted, DWORD keyState, DWORD allowed);

protected:
    POINT ClientPoint(POINTL point) const;
    void ForgetCurrent();
    void TakeHelper();

    LONG references_ = 1;
    HWND target_;
    IDropTargetHelper* helper_ = nullptr;
    bool helperAsked_ = false;
    std::vector<FORMATETC> accepted_;
    bool acceptedDrag_ = false;
    bool haveCurrent_ = false;
    FORMATETC format_ = {};
    STGMEDIUM medium_ = {};
};

// Bound to a list: the list renders the header data and judges and takes drops.
template <class TList>
class CDataObjectT : public CDataObject {
public:
    CDataObjectT(TList* list, CDropSource* source) : CDataObject(source), list_(list) {}
    BOOL RenderData(FORMATETC format, STGMEDIUM* medium, BOOL dropped) override {
        return list_->RenderHeaderData(format, medium, dropped);
    }

private:
    TList* list_;
};

template <class TList>
class CDropTargetT : public CDropTarget {
public:
    CDropTargetT(TList* list, HWND target) : CDropTarget(target), list_(list) {}
    DWORD OnDragEnter(FORMATETC& format, STGMEDIUM& medium, DWORD keyState, int x, int y) override {
        return list_->OnHeaderDragOver(format, medium, keyState, x, y);
    }
    DWORD OnDragOver(FORMATETC& format, STGMEDIUM& medium, DWORD keyState, int x, int y) override {
        return list_->OnHeaderDragOver(format, medium, keyState, x, y);
    }
    BOOL OnDrop(FORMATETC& format, STGMEDIUM& medium, DWORD effect, int x, int y) override {
        return list_->OnHeaderDrop(format, medium, effect, x, y);
    }
    void OnDragLeave() override { list_->OnHeaderDragLeave(); }

private:
    TList* list_;
};

template <class TList>
class CDragDrop {
public:
    ~CDragDrop() { Terminate(); }

    // Makes the drop target, the drop source and the data object, which carries the header
    // format (rendered on demand). The target is registered with OLE when a header drag begins
    // (Register): only the list's own header drags drop on it, and registering takes a round of
    // COM set-up that most lists never need.
    void Initialize(TList* list, HWND window, CLIPFORMAT headerFormat) {
        Terminate();
        window_ = window;
        target_ = new CDropTargetT<TList>(list, window);
        source_ = new CDropSource();
        data_ = new CDataObjectT<TList>(list, source_);
        FORMATETC format = {headerFormat, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        target_->AddSupportedFormat(format);
        STGMEDIUM empty = {};
        empty.tymed = TYMED_NULL;
        data_->SetData(&format, &empty, TRUE);
    }

    void Register() {
        if (!registered_ && window_ != nullptr && target_ != nullptr)
            registered_ = SUCCEEDED(::RegisterDragDrop(window_, target_));
    }

    void Terminate() {
        if (registered_ && window_ != nullptr) ::RevokeDragDrop(window_);
        registered_ = false;
        if (target_ != nullptr) target_->Release();
        if (data_ != nullptr) data_->Release();
        if (source_ != nullptr) source_->Release();
        target_ = nullptr;
        data_ = nullptr;
        source_ = nullptr;
        window_ = nullptr;
    }

    HWND window_ = nullptr;
    CDropSource* source_ = nullptr;
    CDataObject* data_ = nullptr;
    CDropTarget* target_ = nullptr;
    bool registered_ = false;
};
