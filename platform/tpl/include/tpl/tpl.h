// tpl images: the self-describing binary bodies of the vendor protocol.
//
// An image is "tpl", a flags byte, a 32-bit total length, the NUL-terminated format string,
// one 32-bit element count per '#' of the format, then the data in format order. Numbers are
// in the writer's byte order; flag bit 0 marks a big-endian writer and bit 1 the current text
// form (length = bytes + 1, 0 for an absent text). Without bit 1, text lengths count the bytes
// alone (the older form).
//
// Format characters: c j v i u I U f (numbers of 1, 2, 2, 4, 4, 8, 8, 8 bytes), s (text),
// B (byte block), '#' after a number, a text or a structure (fixed count from the header),
// A(...) (counted array), S(...) and $(...) (structures).
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace tpl {

enum class Status {
    Ok,
    TooShort,        // fewer than 9 bytes, or no "tpl"
    BadFlags,        // flags above 3
    BadLength,       // total length does not fit the data (exact: differs from it)
    BadFormat,       // a character outside the alphabet, broken nesting, or no NUL in the image
    FormatMismatch,  // not the expected format
    CountMismatch,   // a '#' count differs from the expected one
    Truncated,       // the data does not cover every field
};

const char* StatusText(Status status);

enum class Mode {
    Exact,     // the image is the whole buffer
    Tolerant,  // bytes after the image are ignored
};

// Builds one image, field by field, in format order. Numbers are written little-endian.
class Writer {
public:
    explicit Writer(const char* format, std::vector<uint32_t> counts = {});

    Writer& c(uint8_t value);
    Writer& j(int16_t value);
    Writer& v(uint16_t value);
    Writer& i(int32_t value);
    Writer& u(uint32_t value);
    Writer& I(int64_t value);
    Writer& U(uint64_t value);
    Writer& f(double value);
    Writer& bytes(const void* data, size_t size);  // raw elements of a fixed 'c#' array
    Writer& s(const char* text, size_t size);      // a present text of size bytes
    Writer& s(const std::string& text) { return s(text.data(), text.size()); }
    Writer& absentText();  // length 0
    Writer& B(const void* data, uint32_t size);
    Writer& count(uint32_t elements);  // the element count of an A(...)

    // Whole image size, header included.
    size_t size() const;
    // Writes the image into out (capacity bytes); returns the bytes written, 0 when it does not fit.
    size_t writeTo(void* out, size_t capacity) const;
    std::vector<uint8_t> image() const;

private:
    std::string format_;
    std::vector<uint32_t> counts_;
    std::vector<uint8_t> data_;
    void put(uint64_t value, int width);
};

// Loads one image against an expected format and reads its fields in format order.
// load() checks the whole structure up front; the getters read in format order, and one that
// would read past the image yields 0 (or false) and marks the reader failed.
class Reader {
public:
    Status load(const void* data, size_t size, const char* expectedFormat,
                const std::vector<uint32_t>& expectedCounts = {}, Mode mode = Mode::Tolerant);

    bool ok() const { return loaded_ && !failed_; }
    bool swapped() const { return swap_; }
    bool oldTextForm() const { return oldTexts_; }
    size_t imageSize() const { return imageSize_; }

    uint8_t c();
    int16_t j();
    uint16_t v();
    int32_t i();
    uint32_t u();
    int64_t I();
    uint64_t U();
    double f();
    bool bytes(void* out, size_t size);
    // A text: points into the image (not NUL-terminated). Returns false past the end.
    bool s(const char** text, uint32_t* size, bool* present = nullptr);
    std::string s();
    bool B(const uint8_t** data, uint32_t* size);
    uint32_t count();  // the element count of an A(...)

private:
    const uint8_t* base_ = nullptr;
    size_t pos_ = 0;
    size_t end_ = 0;
    size_t imageSize_ = 0;
    bool swap_ = false;
    bool oldTexts_ = false;
    bool loaded_ = false;
    bool failed_ = false;
    bool take(size_t size, const uint8_t** out);
    uint64_t number(int width);
};

// Checks a format string on its own: alphabet and nesting. Returns the number of '#' it holds,
// or -1 when it is not a valid format.
int CountFixedArrays(const char* format);

}  // namespace tpl
