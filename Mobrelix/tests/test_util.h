// Small helpers for the runtime's tests.
#pragma once
#include <mobrelix/mobrelix.h>
#include <string>

// Owns one reference and drops it at scope end.
template <typename T>
class Owned {
public:
    explicit Owned(T* object = nullptr) : object_(object) {}
    ~Owned() { ObrtlDereferenceObject(object_); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    T* get() const { return object_; }
    T* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    T* object_;
};

// The text of a string object (empty for NULL), released afterwards.
inline std::wstring TakeText(PMX_STRING string) {
    Owned<MX_STRING> owned(string);
    return string ? std::wstring(string->Buffer, string->Length / sizeof(WCHAR)) : std::wstring(L"<null>");
}
