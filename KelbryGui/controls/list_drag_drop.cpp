#include "controls/list_drag_drop.h"

namespace {

// A copy of a medium that the caller may release on its own.
HRESULT CopyMedium(const FORMATETC& format, const STGMEDIUM& source, STGMEDIUM* copy) {
    *copy = {};
    switch (source.tymed) {
        case TYMED_HGLOBAL:
        case TYMED_FILE:
        case TYMED_GDI:
        case TYMED_MFPICT:
        case TYMED_ENHMF:
            copy->hGlobal = static_cast<HGLOBAL>(::OleDuplicateData(source.hGlobal, format.cfFormat, 0));
            if (copy->hGlobal == nullptr) return E_OUTOFMEMORY;
            break;
        case TYMED_ISTREAM:
            copy->pstm = source.pstm;
            if (copy->pstm != nullptr) copy->pstm->AddRef();
            break;
        case TYMED_ISTORAGE:
            copy->pstg = source.pstg;
            if (copy->pstg != nullptr) copy->pstg->AddRef();
            break;
        case TYMED_NULL:
            break;
        default:
            return DV_E_TYMED;
    }
    copy->tymed = source.tymed;
    copy->pUnkForRelease = source.pUnkForRelease;
    if (copy->pUnkForRelease != nullptr) copy->pUnkForRelease->AddRef();
    return S_OK;
}

}  // namespace

// ---- CDropSource -------------------------------------------------------------------------

STDMETHODIMP CDropSource::QueryInterface(REFIID riid, void** object) {
    if (object == nullptr) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDropSource) {
        *object = static_cast<IDropSource*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}
STDMETHODIMP_(ULONG) CDropSource::AddRef() { return static_cast<ULONG>(::InterlockedIncrement(&references_)); }
STDMETHODIMP_(ULONG) CDropSource::Release() {
    LONG left = ::InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}
STDMETHODIMP CDropSource::QueryContinueDrag(BOOL escapePressed, DWORD keyState) {
    if (escapePressed) return DRAGDROP_S_CANCEL;
    if ((keyState & (MK_LBUTTON | MK_RBUTTON)) == 0) return DRAGDROP_S_DROP;
    return S_OK;
}
STDMETHODIMP CDropSource::GiveFeedback(DWORD) { return DRAGDROP_S_USEDEFAULTCURSORS; }

// ---- CEnumFormatEtc ----------------------------------------------------------------------

CEnumFormatEtc::CEnumFormatEtc(const std::vector<FORMATETC>& formats, ULONG index) : formats_(formats), index_(index) {}

STDMETHODIMP CEnumFormatEtc::QueryInterface(REFIID riid, void** object) {
    if (object == nullptr) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IEnumFORMATETC) {
        *object = static_cast<IEnumFORMATETC*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}
STDMETHODIMP_(ULONG) CEnumFormatEtc::AddRef() { return static_cast<ULONG>(::InterlockedIncrement(&references_)); }
STDMETHODIMP_(ULONG) CEnumFormatEtc::Release() {
    LONG left = ::InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}
STDMETHODIMP CEnumFormatEtc::Next(ULONG count, FORMATETC* formats, ULONG* fetched) {
    if (count == 0 || formats == nullptr || index_ >= formats_.size()) return S_FALSE;
    if (fetched == nullptr && count != 1) return S_FALSE;
    ULONG copied = 0;
    while (copied < count && index_ < formats_.size()) formats[copied++] = formats_[index_++];
    if (fetched != nullptr) *fetched = copied;
    return copied == count ? S_OK : S_FALSE;
}
STDMETHODIMP CEnumFormatEtc::Skip(ULONG count) {
    if (index_ + count >= formats_.size()) return S_FALSE;
    index_ += count;
    return S_OK;
}
STDMETHODIMP CEnumFormatEtc::Reset() {
    index_ = 0;
    return S_OK;
}
STDMETHODIMP CEnumFormatEtc::Clone(IEnumFORMATETC** clone) {
    if (clone == nullptr) return E_POINTER;
    *clone = new CEnumFormatEtc(formats_, index_);
    return S_OK;
}

// ---- CDataObject -------------------------------------------------------------------------

CDataObject::CDataObject(CDropSource* source) : source_(source), swappedButtons_(::GetSystemMetrics(SM_SWAPBUTTON)) {}

CDataObject::~CDataObject() {
    for (STGMEDIUM& medium : media_) ::ReleaseStgMedium(&medium);
}

STDMETHODIMP CDataObject::QueryInterface(REFIID riid, void** object) {
    if (object == nullptr) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDataObject) {
        *object = static_cast<IDataObject*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}
STDMETHODIMP_(ULONG) CDataObject::AddRef() { return static_cast<ULONG>(::InterlockedIncrement(&references_)); }
STDMETHODIMP_(ULONG) CDataObject::Release() {
    LONG left = ::InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

STDMETHODIMP CDataObject::GetData(FORMATETC* format, STGMEDIUM* medium) {
    if (format == nullptr || medium == nullptr) return E_INVALIDARG;
    *medium = {};
    for (size_t i = 0; i < formats_.size(); ++i) {
        const FORMATETC& stored = formats_[i];
        if ((stored.tymed & format->tymed) == 0 || stored.dwAspect != format->dwAspect ||
            stored.cfFormat != format->cfFormat)
            continue;
        if (media_[i].tymed != TYMED_NULL) return CopyMedium(stored, media_[i], medium);
        int primary = swappedButtons_ ? VK_RBUTTON : VK_LBUTTON;
        BOOL dropped = (::GetAsyncKeyState(primary) & 0x8000) == 0;
        if (RenderData(stored, medium, dropped)) return S_OK;
        return DV_E_FORMATETC;
    }
    return DV_E_FORMATETC;
}

STDMETHODIMP CDataObject::QueryGetData(FORMATETC* format) {
    if (format == nullptr) return E_INVALIDARG;
    if ((format->dwAspect & DVASPECT_CONTENT) == 0) return DV_E_DVASPECT;
    HRESULT result = DV_E_TYMED;
    for (const FORMATETC& stored : formats_) {
        if ((stored.tymed & format->tymed) == 0) continue;
        if (stored.cfFormat == format->cfFormat) return S_OK;
        result = DV_E_CLIPFORMAT;
    }
    return result;
}

STDMETHODIMP CDataObject::GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) {
    if (out == nullptr) return E_INVALIDARG;
    return DATA_S_SAMEFORMATETC;
}

STDMETHODIMP CDataObject::SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) {
    if (format == nullptr || medium == nullptr) return E_INVALIDARG;
    STGMEDIUM stored = {};
    if (release) {
        stored = *medium;
    } else {
        HRESULT copied = CopyMedium(*format, *medium, &stored);
        if (FAILED(copied)) return copied;
    }
    formats_.push_back(*format);
    media_.push_back(stored);
    return S_OK;
}

STDMETHODIMP CDataObject::EnumFormatEtc(DWORD direction, IEnumFORMATETC** enumerator) {
    if (enumerator == nullptr) return E_POINTER;
    if (direction != DATADIR_GET) return E_NOTIMPL;
    *enumerator = new CEnumFormatEtc(formats_);
    return S_OK;
}

BOOL CDataObject::RenderData(FORMATETC, STGMEDIUM*, BOOL) { return FALSE; }

// ---- CDropTarget -------------------------------------------------------------------------

CDropTarget::CDropTarget(HWND target) : target_(target) {}

// The shell's drag-image helper is looked up in the registry; only a drag needs it.
void CDropTarget::TakeHelper() {
    if (helperAsked_) return;
    helperAsked_ = true;
    if (FAILED(::CoCreateInstance(CLSID_DragDropHelper, nullptr, CLSCTX_INPROC_SERVER, IID_IDropTargetHelper,
                                  reinterpret_cast<void**>(&helper_))))
        helper_ = nullptr;
}

CDropTarget::~CDropTarget() {
    ForgetCurrent();
    if (helper_ != nullptr) helper_->Release();
}

STDMETHODIMP CDropTarget::QueryInterface(REFIID riid, void** object) {
    if (object == nullptr) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDropTarget) {
        *object = static_cast<IDropTarget*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}
STDMETHODIMP_(ULONG) CDropTarget::AddRef() { return static_cast<ULONG>(::InterlockedIncrement(&references_)); }
STDMETHODIMP_(ULONG) CDropTarget::Release() {
    LONG left = ::InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

POINT CDropTarget::ClientPoint(POINTL point) const {
    POINT client = {point.x, point.y};
    ::ScreenToClient(target_, &client);
    return client;
}

void CDropTarget::ForgetCurrent() {
    if (haveCurrent_) ::ReleaseStgMedium(&medium_);
    haveCurrent_ = false;
    medium_ = {};
    format_ = {};
}

DWORD CDropTarget::SettleEffect(bool accepted, DWORD keyState, DWORD allowed) {
    if (!accepted) return DROPEFFECT_NONE;
    DWORD wanted;
    if ((keyState & MK_CONTROL) && (keyState & MK_SHIFT)) wanted = DROPEFFECT_LINK;
    else if (keyState & MK_CONTROL) wanted = DROPEFFECT_COPY;
    else if (keyState & MK_SHIFT) wanted = DROPEFFECT_MOVE;
    else if (allowed & DROPEFFECT_COPY) return DROPEFFECT_COPY;
    else if (allowed & DROPEFFECT_MOVE) return DROPEFFECT_MOVE;
    else if (allowed & DROPEFFECT_LINK) return DROPEFFECT_LINK;
    else return DROPEFFECT_NONE;
    return (allowed & wanted) ? wanted : DROPEFFECT_NONE;
}

STDMETHODIMP CDropTarget::DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) {
    if (data == nullptr || effect == nullptr) return E_INVALIDARG;
    TakeHelper();
    if (helper_ != nullptr) {
        POINT screen = {point.x, point.y};
        helper_->DragEnter(target_, data, &screen, *effect);
    }
    ForgetCurrent();
    acceptedDrag_ = false;
    DWORD allowed = DROPEFFECT_NONE;
    for (FORMATETC format : accepted_) {
        STGMEDIUM medium = {};
        if (SUCCEEDED(data->GetData(&format, &medium))) {
            acceptedDrag_ = true;
            haveCurrent_ = true;
            format_ = format;
            medium_ = medium;
            POINT client = ClientPoint(point);
            allowed = OnDragEnter(format_, medium_, keyState, client.x, client.y);
            break;
        }
    }
    *effect = SettleEffect(acceptedDrag_, keyState, allowed);
    return S_OK;
}

STDMETHODIMP CDropTarget::DragOver(DWORD keyState, POINTL point, DWORD* effect) {
    if (effect == nullptr) return E_INVALIDARG;
    if (helper_ != nullptr) {
        POINT screen = {point.x, point.y};
        helper_->DragOver(&screen, *effect);
    }
    DWORD allowed = DROPEFFECT_NONE;
    if (acceptedDrag_ && haveCurrent_) {
        POINT client = ClientPoint(point);
        allowed = OnDragOver(format_, medium_, keyState, client.x, client.y);
    }
    *effect = SettleEffect(acceptedDrag_, keyState, allowed);
    return S_OK;
}

STDMETHODIMP CDropTarget::DragLeave() {
    if (helper_ != nullptr) helper_->DragLeave();
    OnDragLeave();
    acceptedDrag_ = false;
    ForgetCurrent();
    return S_OK;
}

STDMETHODIMP CDropTarget::Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) {
    if (data == nullptr || effect == nullptr) return E_INVALIDARG;
    if (helper_ != nullptr) {
        POINT screen = {point.x, point.y};
        helper_->Drop(data, &screen, *effect);
    }
    DWORD result = DROPEFFECT_NONE;
    if (acceptedDrag_ && haveCurrent_) {
        POINT client = ClientPoint(point);
        DWORD allowed = OnDragOver(format_, medium_, keyState, client.x, client.y);
        result = SettleEffect(true, keyState, allowed);
        STGMEDIUM fresh = {};
        if (result != DROPEFFECT_NONE && SUCCEEDED(data->GetData(&format_, &fresh))) {
            if (!OnDrop(format_, fresh, result, client.x, client.y)) result = DROPEFFECT_NONE;
            ::ReleaseStgMedium(&fresh);
        } else {
            result = DROPEFFECT_NONE;
        }
    }
    *effect = result;
    acceptedDrag_ = false;
    ForgetCurrent();
    return S_OK;
}

// The base hooks refuse every drag; a derived target has to override them to accept anything.
DWORD CDropTarget::OnDragEnter(FORMATETC&, STGMEDIUM&, DWORD, int, int) { return DROPEFFECT_NONE; }
DWORD CDropTarget::OnDragOver(FORMATETC&, STGMEDIUM&, DWORD, int, int) { return DROPEFFECT_NONE; }
BOOL CDropTarget::OnDrop(FORMATETC&, STGMEDIUM&, DWORD, int, int) { return FALSE; }
