// Reference-counted objects and object types; buffer objects.
#include <mobrelix/mobrelix.h>
#include <cwchar>
#include <cstddef>

// Puts a header with a count and a type just before the body pointer that callers hold. Creation
// hands out one reference; the release that brings the count to zero runs the type's delete
// procedure, if there is one, then frees header and body as one block. Objects without a type,
// such as buffers, get no other cleanup. The header is found by stepping back from the body with
// no check, so only pointers from ObrtlCreateObject may be passed in.
struct _MX_OBJECT_TYPE {
    PWSTR Name;
    MX_TYPE_DELETE_PROCEDURE DeleteProcedure;
};

namespace {

// Sits in front of every object body; 16 bytes keep the body 16-byte aligned.
struct ObjectHeader {
    volatile LONG64 RefCount;
    PMX_OBJECT_TYPE Type;
};
static_assert(sizeof(ObjectHeader) == 16, "object bodies must stay 16-byte aligned");

ObjectHeader* HeaderOf(PVOID body) {
    return reinterpret_cast<ObjectHeader*>(static_cast<PUCHAR>(body) - sizeof(ObjectHeader));
}

constexpr NTSTATUS kStatusSuccess = 0;
constexpr NTSTATUS kStatusInvalidParameter = static_cast<NTSTATUS>(0xC000000DL);
constexpr NTSTATUS kStatusNoMemory = static_cast<NTSTATUS>(0xC0000017L);

}  // namespace

MOBRELIX_API PMX_OBJECT_TYPE ObrtlCreateObjectType(PCWSTR Name, MX_TYPE_DELETE_PROCEDURE DeleteProcedure) {
    if (!Name) return nullptr;
    auto type = static_cast<PMX_OBJECT_TYPE>(rtlAllocate(sizeof(_MX_OBJECT_TYPE)));
    if (!type) return nullptr;
    type->Name = static_cast<PWSTR>(rtlAllocateCopy(Name, (wcslen(Name) + 1) * sizeof(WCHAR)));
    if (!type->Name) {
        rtlFree(type);
        return nullptr;
    }
    type->DeleteProcedure = DeleteProcedure;
    return type;
}

MOBRELIX_API PCWSTR ObrtlGetObjectTypeName(PMX_OBJECT_TYPE ObjectType) {
    return ObjectType ? ObjectType->Name : nullptr;
}

MOBRELIX_API NTSTATUS ObrtlCreateObject(PVOID* Object, SIZE_T ObjectSize, PMX_OBJECT_TYPE ObjectType) {
    if (!Object) return kStatusInvalidParameter;
    *Object = nullptr;
    if (ObjectSize > (SIZE_T)-1 - sizeof(ObjectHeader)) return kStatusNoMemory;
    auto header = static_cast<ObjectHeader*>(rtlAllocate(sizeof(ObjectHeader) + ObjectSize));
    if (!header) return kStatusNoMemory;
    header->RefCount = 1;
    header->Type = ObjectType;
    *Object = header + 1;
    return kStatusSuccess;
}

MOBRELIX_API PVOID ObrtlReferenceObject(PVOID Object) {
    if (Object) InterlockedIncrement64(&HeaderOf(Object)->RefCount);
    return Object;
}

MOBRELIX_API VOID ObrtlDereferenceObject(PVOID Object) {
    if (!Object) return;
    ObjectHeader* header = HeaderOf(Object);
    LONG64 count = InterlockedDecrement64(&header->RefCount);
    if (count > 0) return;
    if (count < 0) {
        // One release too many: the object is already gone or going. Freeing it again would
        // corrupt the heap, so the surplus release is dropped.
        return;
    }
    if (header->Type && header->Type->DeleteProcedure) header->Type->DeleteProcedure(Object, 0);
    rtlFree(header);
}

MOBRELIX_API VOID ObrtlDereferenceObjects(PVOID* Objects, ULONG Count) {
    if (!Objects) return;
    for (ULONG i = 0; i < Count; i++) ObrtlDereferenceObject(Objects[i]);
}

MOBRELIX_API PMX_OBJECT_TYPE ObrtlGetObjectType(PVOID Object) { return Object ? HeaderOf(Object)->Type : nullptr; }

MOBRELIX_API PMX_BUFFER rtlCreateBuffer(SIZE_T Size) {
    // The data follows the record in the same object, so one release frees both.
    constexpr SIZE_T kHeader = (sizeof(MX_BUFFER) + 15) & ~SIZE_T(15);
    if (Size > (SIZE_T)-1 - kHeader - sizeof(ObjectHeader)) return nullptr;
    PVOID body;
    if (ObrtlCreateObject(&body, kHeader + Size, nullptr) < 0) return nullptr;
    auto buffer = static_cast<PMX_BUFFER>(body);
    buffer->AllocatedLength = Size;
    buffer->Length = Size;
    buffer->Data = static_cast<PUCHAR>(body) + kHeader;
    memset(buffer->Data, 0, Size);
    return buffer;
}
