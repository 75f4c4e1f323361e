// Mapped PE images. Files are outside input: a header that is truncated or points outside the
// file makes the load fail; nothing is read past the end of the view.
#include "mapped_image.h"
#include "ntapi.h"

#include <cstddef>

namespace kc {

NTSTATUS ParseImageHeaders(PUCHAR view, SIZE_T size, PKL_MAPPED_IMAGE image) {
    using nt::StatusInvalidImageFormat;
    if (!view || !image || size < sizeof(IMAGE_DOS_HEADER)) return StatusInvalidImageFormat;
    auto* dos = (const IMAGE_DOS_HEADER*)view;
    if (dos->e_magic != IMAGE_DOS_SIGNATURE) return StatusInvalidImageFormat;
    if (dos->e_lfanew < 0) return StatusInvalidImageFormat;
    // 64-bit arithmetic: e_lfanew near 2 GiB must not wrap.
    ULONG64 ntOffset = (ULONG64)(ULONG)dos->e_lfanew;
    ULONG64 fileHeaderEnd = ntOffset + sizeof(DWORD) + sizeof(IMAGE_FILE_HEADER);
    if (fileHeaderEnd > size) return StatusInvalidImageFormat;
    auto* nt = (PIMAGE_NT_HEADERS)(view + ntOffset);
    if (nt->Signature != IMAGE_NT_SIGNATURE) return StatusInvalidImageFormat;
    const IMAGE_FILE_HEADER& file = nt->FileHeader;
    ULONG64 optionalEnd = fileHeaderEnd + file.SizeOfOptionalHeader;
    if (optionalEnd > size || file.SizeOfOptionalHeader < sizeof(WORD)) return StatusInvalidImageFormat;
    USHORT magic = *(const USHORT*)(view + fileHeaderEnd);
    SIZE_T fixedPart;
    if (magic == IMAGE_NT_OPTIONAL_HDR32_MAGIC) fixedPart = offsetof(IMAGE_OPTIONAL_HEADER32, DataDirectory);
    else if (magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC) fixedPart = offsetof(IMAGE_OPTIONAL_HEADER64, DataDirectory);
    else return StatusInvalidImageFormat;
    if (file.SizeOfOptionalHeader < fixedPart) return StatusInvalidImageFormat;
    ULONG64 sectionsEnd = optionalEnd + (ULONG64)file.NumberOfSections * sizeof(IMAGE_SECTION_HEADER);
    if (sectionsEnd > size) return StatusInvalidImageFormat;

    image->ViewBase = view;
    image->Size = size;
    image->NtHeaders = nt;
    image->Magic = magic;
    image->NumberOfSections = file.NumberOfSections;
    image->Sections = (PIMAGE_SECTION_HEADER)(view + optionalEnd);
    image->Machine = file.Machine;
    image->TimeDateStamp = file.TimeDateStamp;
    image->Characteristics = file.Characteristics;
    if (magic == IMAGE_NT_OPTIONAL_HDR32_MAGIC) {
        auto* o = (const IMAGE_OPTIONAL_HEADER32*)(view + fileHeaderEnd);
        image->Subsystem = o->Subsystem;
        image->CheckSum = o->CheckSum;
        image->SizeOfImage = o->SizeOfImage;
        image->ImageBase = o->ImageBase;
    } else {
        auto* o = (const IMAGE_OPTIONAL_HEADER64*)(view + fileHeaderEnd);
        image->Subsystem = o->Subsystem;
        image->CheckSum = o->CheckSum;
        image->SizeOfImage = o->SizeOfImage;
        image->ImageBase = o->ImageBase;
    }
    return nt::StatusSuccess;
}

}  // namespace kc

NTSTATUS klLoadMappedImage(PCWSTR fileName, HANDLE fileHandle, BOOLEAN readOnly, PKL_MAPPED_IMAGE image) {
    using namespace kc;
    if (!image) return nt::StatusInvalidParameter;
    memset(image, 0, sizeof(*image));
    if (!readOnly) return nt::StatusNotSupported;
    bool ownHandle = false;
    HANDLE file = fileHandle;
    if (!file) {
        if (!fileName) return nt::StatusInvalidParameter;
        file = CreateFileW(fileName, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return nt::FromWin32(GetLastError());
        ownHandle = true;
    }
    NTSTATUS status = nt::StatusInvalidImageFormat;
    LARGE_INTEGER size = {};
    HANDLE mapping = nullptr;
    PUCHAR view = nullptr;
    if (!GetFileSizeEx(file, &size)) {
        status = nt::FromWin32(GetLastError());
    } else if (size.QuadPart >= (LONGLONG)sizeof(IMAGE_DOS_HEADER) && (ULONG64)size.QuadPart <= (SIZE_T)-1) {
        mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
        if (mapping) view = (PUCHAR)MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
        if (!view) status = nt::FromWin32(GetLastError());
        else status = ParseImageHeaders(view, (SIZE_T)size.QuadPart, image);
    }
    if (mapping) CloseHandle(mapping);  // the view keeps the section alive
    if (ownHandle) CloseHandle(file);
    if (status < 0) {
        if (view) UnmapViewOfFile(view);
        memset(image, 0, sizeof(*image));
    }
    return status;
}

NTSTATUS klUnloadMappedImage(PKL_MAPPED_IMAGE image) {
    if (!image || !image->ViewBase) return kc::nt::StatusInvalidParameter;
    BOOL ok = UnmapViewOfFile(image->ViewBase);
    memset(image, 0, sizeof(*image));
    return ok ? kc::nt::StatusSuccess : kc::nt::FromWin32(GetLastError());
}
