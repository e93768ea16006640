#include "console/text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "console/memory.h"

namespace zarnia {

namespace {

// ---- Program-wide buffers -----------------------------------------------------------------------

// Built on first use, so that conversions called from other static initialisers find them ready.
TextBuffer& conversionBuffer() {
    static TextBuffer buffer;
    return buffer;
}

TextBuffer& lineBuffer() {
    static TextBuffer buffer;
    return buffer;
}

// Copies bytes into the conversion buffer (growing it) and returns its start. The result is first
// built elsewhere, so an input that itself lies in the conversion buffer is read before it is
// overwritten or moved by the growth.
char* storeConversion(const void* bytes, std::size_t count) {
    TextBuffer& buffer = conversionBuffer();
    if (count > 0) {
        buffer.at(count - 1);
        std::memcpy(buffer.data(), bytes, count);
    }
    return buffer.data();
}

// ---- Code page tables (byte 128…255 → UTF-8) ----------------------------------------------------

// CP1251, with the unassigned byte 152 taken by the new sheqel sign.
constexpr const char* Cp1251Table[128] = {
    "\u0402", "\u0403", "\u201A", "\u0453", "\u201E", "\u2026", "\u2020", "\u2021",  // 128
    "\u20AC", "\u2030", "\u0409", "\u2039", "\u040A", "\u040C", "\u040B", "\u040F",  // 136
    "\u0452", "\u2018", "\u2019", "\u201C", "\u201D", "\u2022", "\u2013", "\u2014",  // 144
    "\u20AA", "\u2122", "\u0459", "\u203A", "\u045A", "\u045C", "\u045B", "\u045F",  // 152
    "\u00A0", "\u040E", "\u045E", "\u0408", "\u00A4", "\u0490", "\u00A6", "\u00A7",  // 160
    "\u0401", "\u00A9", "\u0404", "\u00AB", "\u00AC", "\u00AD", "\u00AE", "\u0407",  // 168
    "\u00B0", "\u00B1", "\u0406", "\u0456", "\u0491", "\u00B5", "\u00B6", "\u00B7",  // 176
    "\u0451", "\u2116", "\u0454", "\u00BB", "\u0458", "\u0405", "\u0455", "\u0457",  // 184
    "\u0410", "\u0411", "\u0412", "\u0413", "\u0414", "\u0415", "\u0416", "\u0417",  // 192
    "\u0418", "\u0419", "\u041A", "\u041B", "\u041C", "\u041D", "\u041E", "\u041F",  // 200
    "\u0420", "\u0421", "\u0422", "\u0423", "\u0424", "\u0425", "\u0426", "\u0427",  // 208
    "\u0428", "\u0429", "\u042A", "\u042B", "\u042C", "\u042D", "\u042E", "\u042F",  // 216
    "\u0430", "\u0431", "\u0432", "\u0433", "\u0434", "\u0435", "\u0436", "\u0437",  // 224
    "\u0438", "\u0439", "\u043A", "\u043B", "\u043C", "\u043D", "\u043E", "\u043F",  // 232
    "\u0440", "\u0441", "\u0442", "\u0443", "\u0444", "\u0445", "\u0446", "\u0447",  // 240
    "\u0448", "\u0449", "\u044A", "\u044B", "\u044C", "\u044D", "\u044E", "\u044F",  // 248
};

// CP866 for 128…239 (Cyrillic letters and box drawing), CP437 signs for 240…254, and a
// private-use character for 255.
constexpr const char* DosTable[128] = {
    "\u0410", "\u0411", "\u0412", "\u0413", "\u0414", "\u0415", "\u0416", "\u0417",  // 128
    "\u0418", "\u0419", "\u041A", "\u041B", "\u041C", "\u041D", "\u041E", "\u041F",  // 136
    "\u0420", "\u0421", "\u0422", "\u0423", "\u0424", "\u0425", "\u0426", "\u0427",  // 144
    "\u0428", "\u0429", "\u042A", "\u042B", "\u042C", "\u042D", "\u042E", "\u042F",  // 152
    "\u0430", "\u0431", "\u0432", "\u0433", "\u0434", "\u0435", "\u0436", "\u0437",  // 160
    "\u0438", "\u0439", "\u043A", "\u043B", "\u043C", "\u043D", "\u043E", "\u043F",  // 168
    "\u2591", "\u2592", "\u2593", "\u2502", "\u2524", "\u2561", "\u2562", "\u2556",  // 176
    "\u2555", "\u2563", "\u2551", "\u2557", "\u255D", "\u255C", "\u255B", "\u2510",  // 184
    "\u2514", "\u2534", "\u252C", "\u251C", "\u2500", "\u253C", "\u255E", "\u255F",  // 192
    "\u255A", "\u2554", "\u2569", "\u2566", "\u2560", "\u2550", "\u256C", "\u2567",  // 200
    "\u2568", "\u2564", "\u2565", "\u2559", "\u2558", "\u2552", "\u2553", "\u256B",  // 208
    "\u256A", "\u2518", "\u250C", "\u2588", "\u2584", "\u258C", "\u2590", "\u2580",  // 216
    "\u0440", "\u0441", "\u0442", "\u0443", "\u0444", "\u0445", "\u0446", "\u0447",  // 224
    "\u0448", "\u0449", "\u044A", "\u044B", "\u044C", "\u044D", "\u044E", "\u044F",  // 232
    "\u2261", "\u00B1", "\u2265", "\u2264", "\u2320", "\u2321", "\u00F7", "\u2248",  // 240
    "\u00B0", "\u2219", "\u00B7", "\u221A", "\u207F", "\u00B2", "\u25A0", "\uF301",  // 248
};

// One-character texts of the bytes below 128 (byte 0 gives the empty text).
struct AsciiTexts {
    char text[128][2];
    AsciiTexts() {
        for (int i = 0; i < 128; ++i) {
            text[i][0] = static_cast<char>(i);
            text[i][1] = '\0';
        }
    }
};

const char* asciiText(unsigned char byte) {
    static const AsciiTexts texts;
    return texts.text[byte];
}

// UTF-8 bytes of a table entry packed as decodeChar packs them.
std::uint32_t packUtf8(const char* text) {
    std::uint32_t packed = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        packed = packed << 8 | *p;
    return packed;
}

// Packed UTF-8 of the Cyrillic letters: А…п (U+0410…U+043F) and р…я (U+0440…U+044F).
constexpr std::uint32_t PackedCapitalA = 0xD090;      // "А"
constexpr std::uint32_t PackedSmallP = 0xD0BF;        // "п"
constexpr std::uint32_t PackedSmallEr = 0xD180;       // "р"
constexpr std::uint32_t PackedSmallYa = 0xD18F;       // "я"
constexpr std::uint32_t PackedCapitalYo = 0xD081;     // "Ё"
constexpr std::uint32_t PackedSmallYo = 0xD191;       // "ё"

// Reverse mapping of the characters that are not arithmetic letters, sorted by packed bytes.
struct ReverseEntry {
    std::uint32_t packed;
    unsigned char code;
};

class ReverseTable {
public:
    void add(std::uint32_t packed, unsigned char code) { entries_.push_back({packed, code}); }
    void sort() {
        std::sort(entries_.begin(), entries_.end(),
                  [](const ReverseEntry& a, const ReverseEntry& b) { return a.packed < b.packed; });
    }
    // Code of the packed character, or missing when the table has none.
    unsigned char find(std::uint32_t packed, unsigned char missing) const {
        auto it = std::lower_bound(
            entries_.begin(), entries_.end(), packed,
            [](const ReverseEntry& e, std::uint32_t value) { return e.packed < value; });
        return it != entries_.end() && it->packed == packed ? it->code : missing;
    }

private:
    std::vector<ReverseEntry> entries_;
};

const ReverseTable& cp1251Reverse() {
    static const ReverseTable table = [] {
        ReverseTable t;
        for (int code = 128; code < 192; ++code)
            t.add(packUtf8(Cp1251Table[code - 128]), static_cast<unsigned char>(code));
        t.sort();
        return t;
    }();
    return table;
}

const ReverseTable& dosReverse() {
    static const ReverseTable table = [] {
        ReverseTable t;
        for (int code = 176; code < 224; ++code)
            t.add(packUtf8(DosTable[code - 128]), static_cast<unsigned char>(code));
        for (int code = 240; code < 256; ++code)
            t.add(packUtf8(DosTable[code - 128]), static_cast<unsigned char>(code));
        // This DOS table has no Ё and ё: they are written as Е and е.
        t.add(PackedCapitalYo, 133);
        t.add(PackedSmallYo, 165);
        t.sort();
        return t;
    }();
    return table;
}

unsigned char cp1251Code(const DecodedChar& c) {
    if (c.count == 1) return c.bytes < 128 ? static_cast<unsigned char>(c.bytes) : Cp1251Unmapped;
    if (c.bytes >= PackedCapitalA && c.bytes <= PackedSmallP)
        return static_cast<unsigned char>(192 + (c.bytes - PackedCapitalA));
    if (c.bytes >= PackedSmallEr && c.bytes <= PackedSmallYa)
        return static_cast<unsigned char>(240 + (c.bytes - PackedSmallEr));
    return cp1251Reverse().find(c.bytes, Cp1251Unmapped);
}

unsigned char dosCode(const DecodedChar& c) {
    if (c.count == 1) return c.bytes < 128 ? static_cast<unsigned char>(c.bytes) : DosUnmapped;
    if (c.bytes >= PackedCapitalA && c.bytes <= PackedSmallP)
        return static_cast<unsigned char>(128 + (c.bytes - PackedCapitalA));
    if (c.bytes >= PackedSmallEr && c.bytes <= PackedSmallYa)
        return static_cast<unsigned char>(224 + (c.bytes - PackedSmallEr));
    return dosReverse().find(c.bytes, DosUnmapped);
}

// Converts a whole UTF-8 text into CP1251 bytes (the result is never longer than the source).
std::string cp1251Bytes(const char* text) {
    std::string out;
    if (!text) return out;
    out.reserve(std::strlen(text));
    for (DecodedChar c = decodeChar(text); c.count > 0; c = decodeChar(c.next))
        out.push_back(static_cast<char>(cp1251Code(c)));
    return out;
}

// ---- Strict UTF-8 ↔ UTF-16 ----------------------------------------------------------------------

constexpr char32_t ReplacementCharacter = 0xFFFD;

bool inRange(unsigned char byte, unsigned char low, unsigned char high) {
    return byte >= low && byte <= high;
}

// Reads one code point of well-formed UTF-8 from p; on an ill-formed sequence gives U+FFFD and
// skips its maximal ill-formed part (at least one byte), as the Unicode standard recommends.
char32_t readCodePoint(const unsigned char*& p) {
    unsigned char lead = *p++;
    if (lead < 0x80) return lead;
    int continuations;
    char32_t cp;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (inRange(lead, 0xC2, 0xDF)) {
        continuations = 1;
        cp = lead & 0x1F;
    } else if (inRange(lead, 0xE0, 0xEF)) {
        continuations = 2;
        cp = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (inRange(lead, 0xF0, 0xF4)) {
        continuations = 3;
        cp = lead & 0x07;
        if (lead == 0xF0) low = 0x90;   // no overlong forms
        if (lead == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
    } else {
        return ReplacementCharacter;
    }
    for (int i = 0; i < continuations; ++i) {
        unsigned char byte = *p;
        if (i == 0 ? !inRange(byte, low, high) : !inRange(byte, 0x80, 0xBF))
            return ReplacementCharacter;  // p stays on the byte that broke the sequence
        cp = cp << 6 | (byte & 0x3F);
        ++p;
    }
    return cp;
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | cp >> 6));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | cp >> 12));
        out.push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | cp >> 18));
        out.push_back(static_cast<char>(0x80 | (cp >> 12 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

FileDialog installedDialog = nullptr;

}  // namespace

// ---- Encodings ----------------------------------------------------------------------------------

const char16_t* toWide(const char* utf8) {
    std::u16string wide;
    if (utf8) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8);
        while (*p) {
            char32_t cp = readCodePoint(p);
            if (cp >= 0x10000) {
                cp -= 0x10000;
                wide.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
                wide.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
            } else {
                wide.push_back(static_cast<char16_t>(cp));
            }
        }
    }
    wide.push_back(u'\0');
    return reinterpret_cast<const char16_t*>(
        storeConversion(wide.data(), wide.size() * sizeof(char16_t)));
}

const char* toNarrow(const char16_t* utf16) {
    std::string narrow;
    if (utf16) {
        for (const char16_t* p = utf16; *p; ++p) {
            char32_t unit = *p;
            if (unit >= 0xD800 && unit <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
                appendUtf8(narrow, 0x10000 + ((unit - 0xD800) << 10) + (p[1] - 0xDC00));
                ++p;
            } else if (unit >= 0xD800 && unit <= 0xDFFF) {
                appendUtf8(narrow, ReplacementCharacter);  // a surrogate without its partner
            } else {
                appendUtf8(narrow, unit);
            }
        }
    }
    return storeConversion(narrow.c_str(), narrow.size() + 1);
}

const char* toCp1251(const char* utf8) {
    std::string bytes = cp1251Bytes(utf8);
    return storeConversion(bytes.c_str(), bytes.size() + 1);
}

char* toCp1251InPlace(char* text) {
    if (!text) return text;
    // Every character gives one byte from at least one: writing never overtakes reading.
    char* out = text;
    for (DecodedChar c = decodeChar(text); c.count > 0; c = decodeChar(c.next))
        *out++ = static_cast<char>(cp1251Code(c));
    *out = '\0';
    return text;
}

const char* cp1251ToUtf8(unsigned char byte) {
    return byte < 128 ? asciiText(byte) : Cp1251Table[byte - 128];
}

const char* dosToUtf8(unsigned char byte) {
    return byte < 128 ? asciiText(byte) : DosTable[byte - 128];
}

DecodedChar decodeChar(const char* text) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    if (!p || *p == 0) return {text, 0, 0};
    unsigned char lead = p[0];
    int count = 1;
    if ((lead & 0xE0) == 0xC0) count = 2;
    else if ((lead & 0xF0) == 0xE0) count = 3;
    else if ((lead & 0xF8) == 0xF0) count = 4;
    // The sequence counts only when complete; the terminator is no continuation byte, so this
    // never reads past the end of the text.
    for (int i = 1; i < count; ++i)
        if (!isContinuation(p[i])) count = 1;
    std::uint32_t bytes = 0;
    for (int i = 0; i < count; ++i) bytes = bytes << 8 | p[i];
    return {text + count, bytes, count};
}

DosChar dosChar(const char* text) {
    DecodedChar c = decodeChar(text);
    return {c.next, c.count > 0 ? dosCode(c) : static_cast<unsigned char>(0)};
}

Cp1251Char cp1251Char(const char* text) {
    DecodedChar c = decodeChar(text);
    return {c.next, c.count > 0 ? cp1251Code(c) : static_cast<unsigned char>(0)};
}

// ---- Character-wise UTF-8 -----------------------------------------------------------------------

int charCount(const char* text) {
    int count = 0;
    for (DecodedChar c = decodeChar(text); c.count > 0; c = decodeChar(c.next)) ++count;
    return count;
}

const char* charAt(const char* text, int n) {
    if (!text) return text;
    const char* p = text;
    if (n < 0) return p + std::strlen(p);
    for (int i = 0; i < n && *p; ++i) p = decodeChar(p).next;
    return p;
}

char* charAt(char* text, int n) {
    return const_cast<char*>(charAt(static_cast<const char*>(text), n));
}

namespace {

// Byte range [start, end) that an edit of character n replaces.
struct EditRange {
    std::size_t start;
    std::size_t end;
};

EditRange editRange(const char* text, int n, bool insert) {
    const char* at = charAt(text, n);
    const char* end = insert || *at == '\0' ? at : decodeChar(at).next;
    return {static_cast<std::size_t>(at - text), static_cast<std::size_t>(end - text)};
}

}  // namespace

void putChar(std::string& text, int n, const char* character, bool insert) {
    EditRange range = editRange(text.c_str(), n, insert);
    text.replace(range.start, range.end - range.start, character ? character : "");
}

bool putChar(char* text, std::size_t capacity, int n, const char* character, bool insert) {
    if (!text || capacity == 0) return false;
    if (!character) character = "";
    const void* terminator = std::memchr(text, '\0', capacity);
    if (!terminator) return false;  // not a terminated text of that capacity
    std::size_t length = static_cast<std::size_t>(static_cast<const char*>(terminator) - text);
    EditRange range = editRange(text, n, insert);
    std::size_t added = std::strlen(character);
    std::size_t removed = range.end - range.start;
    if (length - removed + added + 1 > capacity) return false;
    // Move the tail with its terminator, then put the character in the gap.
    std::memmove(text + range.start + added, text + range.end, length - range.end + 1);
    std::memcpy(text + range.start, character, added);
    return true;
}

// ---- Lines and file names -----------------------------------------------------------------------

const char* readLine(std::FILE* stream) {
    TextBuffer& buffer = lineBuffer();
    std::size_t length = 0;
    if (stream) {
        int c;
        while ((c = std::getc(stream)) != EOF && c != '\n')
            *buffer.at(length++) = static_cast<char>(c);
        // A carriage return before the line break goes with it, unless it is all the line holds.
        if (c == '\n' && length > 1 && buffer.data()[length - 1] == '\r') --length;
    }
    *buffer.at(length) = '\0';
    return buffer.data();
}

std::size_t trimRight(char* text) {
    if (!text) return 0;
    std::size_t length = std::strlen(text);
    while (length > 0 && static_cast<unsigned char>(text[length - 1]) <= 32) --length;
    text[length] = '\0';
    return length;
}

std::size_t trimRight(std::string& text) {
    std::size_t length = text.size();
    while (length > 0 && static_cast<unsigned char>(text[length - 1]) <= 32) --length;
    text.resize(length);
    return length;
}

const char* fileNamePart(const char* path) {
    if (!path) return path;
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == ':' || *p == '\\') name = p + 1;
    return name;
}

std::string cutExtension(std::string& path) {
    std::size_t nameStart = static_cast<std::size_t>(fileNamePart(path.c_str()) - path.c_str());
    std::size_t dot = path.rfind('.');
    if (dot != std::string::npos && dot >= nameStart) path.resize(dot);
    return path.substr(nameStart);
}

std::string& setExtension(std::string& path, const char* extension) {
    cutExtension(path);
    if (extension && *extension) {
        if (*extension != '.') path += '.';
        path += extension;
    }
    return path;
}

// ---- Opening files ------------------------------------------------------------------------------

void setFileDialog(FileDialog dialog) { installedDialog = dialog; }

FileDialog fileDialog() { return installedDialog; }

const char* fileKindText(FileKind kind) {
    switch (kind) {
        case FileKind::Regular: return "обычный файл";
        case FileKind::Directory: return "каталог";
        case FileKind::Fifo: return "именованный канал";
        case FileKind::Device: return "устройство";
        case FileKind::Socket: return "сокет";
        case FileKind::Other: break;
    }
    return "не файл";
}

const char* fileKindEnglish(FileKind kind) {
    switch (kind) {
        case FileKind::Regular: return "a regular file";
        case FileKind::Directory: return "a directory";
        case FileKind::Fifo: return "a FIFO";
        case FileKind::Device: return "a device";
        case FileKind::Socket: return "a socket";
        case FileKind::Other: break;
    }
    return "not a file";
}

namespace {

FileKind kindOf(mode_t mode) {
    if (S_ISREG(mode)) return FileKind::Regular;
    if (S_ISDIR(mode)) return FileKind::Directory;
    if (S_ISFIFO(mode)) return FileKind::Fifo;
    if (S_ISCHR(mode) || S_ISBLK(mode)) return FileKind::Device;
    if (S_ISSOCK(mode)) return FileKind::Socket;
    return FileKind::Other;
}

}  // namespace

std::FILE* openRegularFile(const char* path, const char* mode, FileKind* kind) {
    if (kind) *kind = FileKind::Regular;
    if (!path || !mode || mode[0] != 'r') return path && mode ? std::fopen(path, mode) : nullptr;
    const bool update = std::strchr(mode, '+') != nullptr;
    // Without O_NONBLOCK the open of a FIFO would wait for a writer; it is cleared again once the
    // descriptor is known to be a regular file's.
    int fd = ::open(path, (update ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        int error = errno;
        ::close(fd);
        errno = error;
        return nullptr;
    }
    if (!S_ISREG(info.st_mode)) {
        if (kind) *kind = kindOf(info.st_mode);
        ::close(fd);
        errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        return nullptr;
    }
    int flags = ::fcntl(fd, F_GETFL);
    std::FILE* file = nullptr;
    if (flags != -1 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0)
        file = ::fdopen(fd, update ? "r+" : "r");
    if (!file) {
        int error = errno;
        ::close(fd);
        errno = error;
    }
    return file;
}

bool endOnWholeLine(int fd, long from) {
    struct stat info;
    if (from < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    const off_t end = info.st_size;
    if (end <= from) return true;
    // Back from the end, a block at a time, to the last line feed at or after from.
    char block[4096];
    off_t cut = from;
    for (off_t at = end; at > from && cut == from;) {
        std::size_t n = static_cast<std::size_t>(std::min<off_t>(sizeof block, at - from));
        at -= static_cast<off_t>(n);
        if (::pread(fd, block, n, at) != static_cast<ssize_t>(n)) return false;
        for (std::size_t i = n; i-- > 0;)
            if (block[i] == '\n') {
                cut = at + static_cast<off_t>(i) + 1;
                break;
            }
    }
    return cut == end || ::ftruncate(fd, cut) == 0;
}

std::FILE* openFile(std::string& name, const char* mode, const char* defaultExtension,
                    const char* filter, const char* title, FileKind* kind) {
    FileKind found = FileKind::Regular;
    if (kind) *kind = found;
    if (!mode || !*mode) return nullptr;
    bool ask = (title && title[0] == '?') || (!name.empty() && name[0] == '*');
    if (!ask && !name.empty()) {
        if (std::FILE* file = openRegularFile(name.c_str(), mode, &found)) return file;
        // A FIFO or a device named on purpose is refused with what it is, not asked about.
        if (found != FileKind::Regular) {
            if (kind) *kind = found;
            return nullptr;
        }
    }
    if (!installedDialog) return nullptr;
    // The "?" only asks for the question; the dialog shows the title without it.
    const char* shownTitle = title ? title + (title[0] == '?') : "";
    std::string chosen = name;
    if (!installedDialog(chosen, mode[0] == 'w', shownTitle, defaultExtension, filter))
        return nullptr;
    name = chosen;
    if (name.empty()) return nullptr;
    std::FILE* file = openRegularFile(name.c_str(), mode, &found);
    if (kind) *kind = found;
    return file;
}

std::vector<FileFilter> parseFileFilter(const char* filter) {
    std::vector<FileFilter> entries;
    if (!filter) return entries;
    const char* p = filter;
    while (*p && *p != '\1') {
        const char* descriptionEnd = std::strchr(p, '\1');
        if (!descriptionEnd) break;
        const char* pattern = descriptionEnd + 1;
        const char* patternEnd = std::strchr(pattern, '\1');
        if (!patternEnd) break;
        entries.push_back({std::string(p, descriptionEnd), std::string(pattern, patternEnd)});
        p = patternEnd + 1;
    }
    return entries;
}

}  // namespace zarnia
