#include <tpl/tpl.h>

#include <string.h>

namespace tpl {
namespace {

// A new field type must be added here, in NumberWidth() or the parser's type test, and in the
// walker. load() rejects any other character before parsing.
constexpr char kAlphabet[] = "AS($)BiucsfIUjv#";
constexpr size_t kHeaderFixed = 8;  // "tpl", flags, total length
// Bounds the recursion of the parser, and so of the later walks over the tree, since the format
// text comes from the image.
constexpr int kMaxNesting = 16;

int NumberWidth(char type) {
    switch (type) {
        case 'c':
            return 1;
        case 'j':
        case 'v':
            return 2;
        case 'i':
        case 'u':
            return 4;
        case 'I':
        case 'U':
        case 'f':
            return 8;
        default:
            return 0;
    }
}

// One element of a parsed format; repeat is its fixed count ('#') or 1.
struct Node {
    char type = 0;
    bool fixed = false;
    uint32_t repeat = 1;
    std::vector<Node> children;
};

class FormatParser {
public:
    explicit FormatParser(const char* format) : p_(format) {}

    // Parses the whole format; fixedCount receives the number of '#'.
    bool parse(std::vector<Node>* out, int* fixedCount) {
        if (!sequence(out, 0, false)) return false;
        *fixedCount = fixed_;
        return *p_ == 0;
    }

private:
    const char* p_;
    int fixed_ = 0;

    bool sequence(std::vector<Node>* out, int depth, bool inParens) {
        if (depth > kMaxNesting) return false;
        while (*p_ && *p_ != ')') {
            Node node;
            node.type = *p_++;
            if (node.type == 'A' || node.type == 'S' || node.type == '$') {
                if (*p_++ != '(') return false;
                if (!sequence(&node.children, depth + 1, true)) return false;
                if (node.children.empty() || *p_++ != ')') return false;
            } else if (!NumberWidth(node.type) && node.type != 's' && node.type != 'B') {
                return false;  // '#', '(' or a stray character
            }
            if (*p_ == '#') {
                if (node.type == 'A' || node.type == 'B') return false;
                ++p_;
                node.fixed = true;
                ++fixed_;
            }
            out->push_back(std::move(node));
        }
        return inParens ? *p_ == ')' : *p_ == 0;
    }
};

// Assigns the header's '#' counts to the parsed nodes in the order they appear in the text.
// A structure's own '#' follows its fields in the text, so it is numbered after them.
void AssignCounts(std::vector<Node>& nodes, const std::vector<uint32_t>& counts, size_t* next) {
    for (Node& node : nodes) {
        AssignCounts(node.children, counts, next);
        if (node.fixed) node.repeat = counts[(*next)++];
    }
}

uint32_t ReadU32(const uint8_t* p, bool swap) {
    uint32_t value;
    memcpy(&value, p, 4);
    return swap ? __builtin_bswap32(value) : value;
}

// Walks the data of a parsed format and checks that every field lies within [pos, end).
class DataWalker {
public:
    DataWalker(const uint8_t* base, size_t end, bool swap, bool oldTexts)
        : base_(base), end_(end), swap_(swap), oldTexts_(oldTexts) {}

    bool sequence(const std::vector<Node>& nodes, size_t* pos) {
        for (const Node& node : nodes) {
            if (int width = NumberWidth(node.type)) {
                if (!skip(pos, uint64_t(width) * node.repeat)) return false;
                continue;
            }
            for (uint32_t k = 0; k < node.repeat; ++k) {
                size_t before = *pos;
                if (!element(node, pos)) return false;
                if (*pos == before) break;  // an empty element repeats as empty: nothing more to check
            }
        }
        return true;
    }

private:
    const uint8_t* base_;
    size_t end_;
    bool swap_;
    bool oldTexts_;

    bool skip(size_t* pos, uint64_t size) {
        if (size > end_ - *pos) return false;
        *pos += static_cast<size_t>(size);
        return true;
    }
    bool word(size_t* pos, uint32_t* value) {
        if (end_ - *pos < 4) return false;
        *value = ReadU32(base_ + *pos, swap_);
        *pos += 4;
        return true;
    }

    bool element(const Node& node, size_t* pos) {
        uint32_t n = 0;
        switch (node.type) {
            case 's':
                if (!word(pos, &n)) return false;
                if (oldTexts_) return skip(pos, n);
                return n == 0 ? true : skip(pos, n - 1);
            case 'B':
                return word(pos, &n) && skip(pos, n);
            case 'A': {
                if (!word(pos, &n)) return false;
                for (uint32_t k = 0; k < n; ++k) {
                    size_t before = *pos;
                    if (!sequence(node.children, pos)) return false;
                    if (*pos == before) break;
                }
                return true;
            }
            default:  // 'S' and '$'
                return sequence(node.children, pos);
        }
    }
};

}  // namespace

const char* StatusText(Status status) {
    switch (status) {
        case Status::Ok:
            return "ok";
        case Status::TooShort:
            return "too short or not a tpl image";
        case Status::BadFlags:
            return "unknown flags";
        case Status::BadLength:
            return "length does not match";
        case Status::BadFormat:
            return "invalid format";
        case Status::FormatMismatch:
            return "unexpected format";
        case Status::CountMismatch:
            return "unexpected fixed count";
        case Status::Truncated:
            return "data truncated";
    }
    return "?";
}

int CountFixedArrays(const char* format) {
    if (!format) return -1;
    std::vector<Node> nodes;
    int fixed = 0;
    FormatParser parser(format);
    return parser.parse(&nodes, &fixed) ? fixed : -1;
}

// ---- Writer -------------------------------------------------------------------------------

Writer::Writer(const char* format, std::vector<uint32_t> counts)
    : format_(format ? format : ""), counts_(std::move(counts)) {}

void Writer::put(uint64_t value, int width) {
    for (int k = 0; k < width; ++k) data_.push_back(static_cast<uint8_t>(value >> (8 * k)));
}

Writer& Writer::c(uint8_t value) {
    put(value, 1);
    return *this;
}
Writer& Writer::j(int16_t value) {
    put(static_cast<uint16_t>(value), 2);
    return *this;
}
Writer& Writer::v(uint16_t value) {
    put(value, 2);
    return *this;
}
Writer& Writer::i(int32_t value) {
    put(static_cast<uint32_t>(value), 4);
    return *this;
}
Writer& Writer::u(uint32_t value) {
    put(value, 4);
    return *this;
}
Writer& Writer::I(int64_t value) {
    put(static_cast<uint64_t>(value), 8);
    return *this;
}
Writer& Writer::U(uint64_t value) {
    put(value, 8);
    return *this;
}
Writer& Writer::f(double value) {
    uint64_t bits;
    memcpy(&bits, &value, 8);
    put(bits, 8);
    return *this;
}
Writer& Writer::bytes(const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    data_.insert(data_.end(), p, p + size);
    return *this;
}
Writer& Writer::s(const char* text, size_t size) {
    put(static_cast<uint32_t>(size + 1), 4);
    return bytes(text, size);
}
Writer& Writer::absentText() {
    put(0, 4);
    return *this;
}
Writer& Writer::B(const void* data, uint32_t size) {
    put(size, 4);
    return bytes(data, size);
}
Writer& Writer::count(uint32_t elements) {
    put(elements, 4);
    return *this;
}

size_t Writer::size() const { return kHeaderFixed + format_.size() + 1 + 4 * counts_.size() + data_.size(); }

size_t Writer::writeTo(void* out, size_t capacity) const {
    size_t total = size();
    if (!out || capacity < total || total > UINT32_MAX) return 0;
    uint8_t* p = static_cast<uint8_t*>(out);
    memcpy(p, "tpl", 3);
    p[3] = format_.find('s') != std::string::npos ? 2 : 0;
    for (int k = 0; k < 4; ++k) p[4 + k] = static_cast<uint8_t>(total >> (8 * k));
    size_t pos = kHeaderFixed;
    memcpy(p + pos, format_.c_str(), format_.size() + 1);
    pos += format_.size() + 1;
    for (uint32_t n : counts_) {
        for (int k = 0; k < 4; ++k) p[pos++] = static_cast<uint8_t>(n >> (8 * k));
    }
    if (!data_.empty()) memcpy(p + pos, data_.data(), data_.size());
    return total;
}

std::vector<uint8_t> Writer::image() const {
    std::vector<uint8_t> out(size());
    writeTo(out.data(), out.size());
    return out;
}

// ---- Reader -------------------------------------------------------------------------------

Status Reader::load(const void* data, size_t size, const char* expectedFormat,
                    const std::vector<uint32_t>& expectedCounts, Mode mode) {
    *this = Reader();
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if (!p || size < 9 || memcmp(p, "tpl", 3) != 0) return Status::TooShort;

    uint8_t flags = p[3];
    if (flags > 3) return Status::BadFlags;
    const bool writerBigEndian = (flags & 1) != 0;
    const bool swap = writerBigEndian;  // this reader is little-endian
    const bool oldTexts = (flags & 2) == 0;

    uint32_t total = ReadU32(p + 4, swap);
    if (mode == Mode::Exact ? total != size : (total > size || total < 9)) return Status::BadLength;

    size_t formatEnd = kHeaderFixed;
    while (formatEnd < total && p[formatEnd] != 0) {
        if (!strchr(kAlphabet, p[formatEnd])) return Status::BadFormat;
        ++formatEnd;
    }
    if (formatEnd >= total) return Status::BadFormat;
    const char* format = reinterpret_cast<const char*>(p + kHeaderFixed);

    std::vector<Node> nodes;
    int fixedCount = 0;
    FormatParser parser(format);
    if (!parser.parse(&nodes, &fixedCount)) return Status::BadFormat;
    if (!expectedFormat || strcmp(format, expectedFormat) != 0) return Status::FormatMismatch;

    size_t pos = formatEnd + 1;
    if (total - pos < 4ull * fixedCount) return Status::Truncated;
    std::vector<uint32_t> counts(fixedCount);
    for (int k = 0; k < fixedCount; ++k, pos += 4) counts[k] = ReadU32(p + pos, swap);
    if (counts != expectedCounts) return Status::CountMismatch;

    size_t next = 0;
    AssignCounts(nodes, counts, &next);
    size_t walk = pos;
    DataWalker walker(p, total, swap, oldTexts);
    if (!walker.sequence(nodes, &walk)) return Status::Truncated;

    base_ = p;
    pos_ = pos;
    end_ = total;
    imageSize_ = total;
    swap_ = swap;
    oldTexts_ = oldTexts;
    loaded_ = true;
    return Status::Ok;
}

bool Reader::take(size_t size, const uint8_t** out) {
    if (!loaded_ || failed_ || size > end_ - pos_) {
        failed_ = true;
        return false;
    }
    *out = base_ + pos_;
    pos_ += size;
    return true;
}

uint64_t Reader::number(int width) {
    const uint8_t* p;
    if (!take(width, &p)) return 0;
    uint64_t value = 0;
    for (int k = 0; k < width; ++k) {
        int shift = swap_ ? 8 * (width - 1 - k) : 8 * k;
        value |= uint64_t(p[k]) << shift;
    }
    return value;
}

uint8_t Reader::c() { return static_cast<uint8_t>(number(1)); }
int16_t Reader::j() { return static_cast<int16_t>(number(2)); }
uint16_t Reader::v() { return static_cast<uint16_t>(number(2)); }
int32_t Reader::i() { return static_cast<int32_t>(number(4)); }
uint32_t Reader::u() { return static_cast<uint32_t>(number(4)); }
int64_t Reader::I() { return static_cast<int64_t>(number(8)); }
uint64_t Reader::U() { return number(8); }
double Reader::f() {
    uint64_t bits = number(8);
    double value;
    memcpy(&value, &bits, 8);
    return value;
}

bool Reader::bytes(void* out, size_t size) {
    const uint8_t* p;
    if (!take(size, &p)) return false;
    memcpy(out, p, size);
    return true;
}

bool Reader::s(const char** text, uint32_t* size, bool* present) {
    uint32_t length = u();
    if (failed_) return false;
    bool isPresent = oldTexts_ || length != 0;
    uint32_t bytes = oldTexts_ ? length : (length ? length - 1 : 0);
    const uint8_t* p;
    if (!take(bytes, &p)) return false;
    *text = reinterpret_cast<const char*>(p);
    *size = bytes;
    if (present) *present = isPresent;
    return true;
}

std::string Reader::s() {
    const char* text;
    uint32_t size;
    if (!s(&text, &size)) return std::string();
    return std::string(text, size);
}

bool Reader::B(const uint8_t** data, uint32_t* size) {
    uint32_t n = u();
    if (failed_) return false;
    if (!take(n, data)) return false;
    *size = n;
    return true;
}

uint32_t Reader::count() { return u(); }

}  // namespace tpl
