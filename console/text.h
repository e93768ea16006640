// Text at the edges of the program: encodings, character-wise UTF-8, text lines, file names and
// the open-or-ask file function.
//
// Every text inside the program is UTF-8. The outside world gets UTF-16 (window titles), the
// Cyrillic single-byte code page CP1251 (bitmap fonts, typed characters, DesignCAD export) and a
// DOS code page (CP866 letters and box drawing with the CP437 signs at 240…254, used to recognise
// the degree sign in angle input). File names stay UTF-8: the system opens them as they are.
//
// Several functions return text in a program-wide buffer: the conversion buffer shared by toWide,
// toNarrow and toCp1251, and the line buffer of readLine. A result stays valid only until the next
// call that fills the same buffer; callers copy what they keep. The buffers grow as needed, so no
// text is ever cut or written past its storage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace zarnia {

// Byte that CP1251 gives to characters it has no code for: the no-break space.
constexpr unsigned char Cp1251Unmapped = 160;
// Byte that the DOS code page gives to characters it has no code for.
constexpr unsigned char DosUnmapped = 255;
// DOS code of the degree sign "°".
constexpr unsigned char DosDegree = 248;

// ---- Encodings ----------------------------------------------------------------------------------

// UTF-8 → UTF-16 in the conversion buffer, terminated. Byte sequences that are not valid UTF-8
// (stray or missing continuation bytes, overlong forms, surrogates, beyond U+10FFFF) become U+FFFD,
// one for each maximal invalid part. A null text gives an empty one.
const char16_t* toWide(const char* utf8);
// UTF-16 → UTF-8 in the conversion buffer, terminated. Lone surrogates become U+FFFD.
const char* toNarrow(const char16_t* utf16);
// UTF-8 → CP1251 in the conversion buffer, one byte per character as decodeChar delimits them;
// characters without a CP1251 code (and invalid bytes) become 160.
const char* toCp1251(const char* utf8);
// The same conversion in the text's own storage (the result is never longer); returns text.
char* toCp1251InPlace(char* text);
// UTF-8 text of one CP1251 byte: a one-character text below 128 (empty for 0), otherwise the
// code page's character of at most three bytes (152, unassigned in CP1251, is "₪").
const char* cp1251ToUtf8(unsigned char byte);
// UTF-8 text of one DOS code-page byte (the same rules as cp1251ToUtf8; 255 is U+F301).
const char* dosToUtf8(unsigned char byte);

// One UTF-8 character: the position after it, its bytes packed into one integer with the first
// byte highest ("А" = 0xD090), and its byte count. A lead byte 110xxxxx, 1110xxxx or 11110xxx
// followed by its full number of continuation bytes 10xxxxxx makes a character of 2, 3 or 4 bytes;
// any other byte is a character of one byte by itself. At the terminator: count 0, bytes 0, and
// next is the terminator itself, so no loop runs past the end.
struct DecodedChar {
    const char* next;
    std::uint32_t bytes;
    int count;
};
DecodedChar decodeChar(const char* text);

// One UTF-8 character and its DOS code (255 when it has none). "Ё" and "ё", absent from this DOS
// table, take the codes of "Е" and "е".
struct DosChar {
    const char* next;
    unsigned char code;
};
DosChar dosChar(const char* text);

// One UTF-8 character and its CP1251 code (160 when it has none).
struct Cp1251Char {
    const char* next;
    unsigned char code;
};
Cp1251Char cp1251Char(const char* text);

// ---- Character-wise UTF-8 (characters as decodeChar delimits them) ------------------------------

// Number of characters of the text; 0 for null.
int charCount(const char* text);
// Position of character n (0-based); n negative or n ≥ the count gives the terminator's position.
const char* charAt(const char* text, int n);
char* charAt(char* text, int n);

// Edits character n of the text: with insert false replaces it by character (an empty or null
// character deletes it); with insert true puts character before it. n = −1 (or n ≥ the count)
// appends. character is the UTF-8 text of one character and is put in as it is.
void putChar(std::string& text, int n, const char* character, bool insert);
// The same in a character array of capacity bytes (terminator included). An edit whose result
// would not fit is refused: the text stays unchanged and the result is false.
bool putChar(char* text, std::size_t capacity, int n, const char* character, bool insert);

// ---- Lines and file names -----------------------------------------------------------------------

// Reads one line: bytes up to and including "\n" or the end of the stream, returned without the
// "\n". A "\r" directly before the "\n" goes too, unless it is the line's only character (such a
// line reads as "\r"; the readers trim it). At the end of the stream the line is what was left
// (empty when nothing was); a null stream gives an empty line. The result lives in the program's
// line buffer until the next readLine.
const char* readLine(std::FILE* stream);
// Removes trailing bytes with codes 0…32 in place; returns the new length (0 for null).
std::size_t trimRight(char* text);
std::size_t trimRight(std::string& text);

// Position after the last "/", ":" or "\" of the path, or the path itself.
const char* fileNamePart(const char* path);
// Removes the extension, from the last "." of the file-name part on (a dot in a directory name is
// not an extension), and returns the file-name part of what remains.
std::string cutExtension(std::string& path);
// cutExtension, then for a non-empty extension "." (unless it begins with one) and the extension.
// A null or empty extension only removes the old one. Returns path.
std::string& setExtension(std::string& path, const char* extension);

// ---- Opening files ------------------------------------------------------------------------------

// What stands at a path that is opened to be read: a regular file, or something else that must
// not be read as one (a FIFO would wait for a writer, a device such as /dev/zero never ends).
enum class FileKind { Regular, Directory, Fifo, Device, Socket, Other };
// The kind in words for the console ("именованный канал") and for the error stream ("a FIFO").
const char* fileKindText(FileKind kind);
const char* fileKindEnglish(FileKind kind);

// Opens path for reading (mode "r", "rb") or for reading and writing without creating it ("r+",
// "rb+") only when it is a regular file, links followed. Anything else is refused without being
// waited on or read: null, with kind telling what it is. Null with kind Regular and errno set when
// the file cannot be opened at all. The check is made on the opened file itself, so nothing can
// be put in its place between the check and the reading. Other modes open as fopen does.
std::FILE* openRegularFile(const char* path, const char* mode, FileKind* kind = nullptr);

// Cuts the open file after its last line feed at or after the byte offset from (at from when it
// has none there), so that it ends on a whole line and nothing before from is touched. False when
// the file cannot be read back or cut (a pipe, a terminal).
bool endOnWholeLine(int fd, long from);

// Opens a file, asking for its name when needed. name holds the UTF-8 name on entry and the chosen
// name on return (unchanged when nothing was chosen). Unless title begins with "?" or name with
// "*", the file is opened directly first; when that fails (or was skipped) the installed file
// dialog asks, with the title (without its "?"), the default extension and the filter: description
// and pattern pairs, each ended by the byte 1, the list ended by one more byte 1, for example
// "Корпус корабля (<плаз>.vsl)\1*.vsl\1Все файлы (<плаз>.*)\1*.*\1\1". A mode beginning with "w"
// asks with a save dialog. With no dialog installed the question is answered like a cancel.
// Reading modes open regular files only (openRegularFile): a name that is something else is not
// asked about again; kind, when given, tells what it is. Returns the open stream, or null when
// cancelled or when the chosen file does not open.
std::FILE* openFile(std::string& name, const char* mode, const char* defaultExtension,
                    const char* filter, const char* title, FileKind* kind = nullptr);

// The dialog the GUI installs: returns true and sets name when the user chose a file.
// save is true for a mode beginning with "w"; filter is the byte-1 separated list above.
using FileDialog = bool (*)(std::string& name, bool save, const char* title,
                            const char* defaultExtension, const char* filter);
// Installs the dialog; null removes it (every question is then cancelled).
void setFileDialog(FileDialog dialog);
FileDialog fileDialog();

// One entry of a file-dialog filter.
struct FileFilter {
    std::string description;
    std::string pattern;
};
// Splits a byte-1 separated filter into its entries; a description without its pattern at the
// end of the list is dropped. Null or empty gives none.
std::vector<FileFilter> parseFileFilter(const char* filter);

}  // namespace zarnia
