/*
 * Exercises text conversion between UTF-8, two single-byte code pages and UTF-16, edits counted in
 * characters instead of bytes, line reading, path names, and opening files directly or through a
 * dialog. Many tests loop over a table of cases. UTF conversion results live in a shared buffer,
 * so they are compared or copied before the next conversion replaces them. File tests work in a
 * temporary directory made and removed by a fixture. The dialog and its record are global, so
 * tests that use them reset the record first and detach the dialog afterwards.
 */
#include "console/text.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace zarnia;

namespace {

// Null becomes an empty string here, because constructing a std::string from a null pointer is
// undefined.
std::string bytesOf(const char* text) { return text ? std::string(text) : std::string(); }

// Copies the result out of the converter's buffer, so a later conversion cannot change the value
// being compared.
std::u16string wideOf(const char* utf8) { return std::u16string(toWide(utf8)); }

}  // namespace

// ---- Code pages ---------------------------------------------------------------------------------

TEST(Cp1251, SpecialCodesBothWays) {
    struct Case {
        const char* utf8;
        unsigned char code;
    };
    // А to я fill the codes 192 to 255 in alphabetical order, while Ё and ё lie outside that run
    // at 168 and 184. Windows-1251 leaves code 152 unassigned; pairing it with U+20AA gives that
    // byte a character to survive the round trip with.
    const Case cases[] = {
        {"Ш", 216},       {"т", 242},       {"о", 238},  {"А", 192}, {"п", 239},
        {"р", 240},       {"я", 255},       {"Ё", 168},  {"ё", 184}, {"\u20AA", 152},
        {"\u20AC", 136},  {"\u00A0", 160},  {"№", 185},  {"A", 65},  {"~", 126},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        const char* converted = toCp1251(c.utf8);
        EXPECT_EQ(static_cast<unsigned char>(converted[0]), c.code);
        EXPECT_EQ(converted[1], '\0');
        EXPECT_STREQ(cp1251ToUtf8(c.code), c.utf8);
    }
    EXPECT_STREQ(cp1251ToUtf8(0), "");
}

// A no-break space in the output is ambiguous: it is the real character of code 160 as well as the
// substitute. The substitute is written once per undecodable byte but once for a whole valid
// character, so the four-byte wave gives a single 0xA0.
TEST(Cp1251, EveryByteSurvivesTheRoundTripAndOthersBecomeNoBreakSpace) {
    // The loop starts at 1 because code 0 converts to an empty string, which has no character to
    // convert back.
    for (int b = 1; b < 256; ++b) {
        const char* utf8 = cp1251ToUtf8(static_cast<unsigned char>(b));
        ASSERT_LE(std::strlen(utf8), 3u) << b;
        EXPECT_EQ(static_cast<unsigned char>(toCp1251(utf8)[0]), b) << b;
    }
    // Not in the code page: a CJK letter, a 4-byte character, invalid bytes, a DOS-only sign.
    EXPECT_EQ(bytesOf(toCp1251("a\u4E2Db\U0001F30A\x80\xD0" "c\u2565")),
              "a\xA0" "b\xA0\xA0\xA0" "c\xA0");
}

TEST(Cp1251, InPlaceConversionOfAMixedText) {
    // The text can be converted in place because no character gets longer: a Cyrillic letter
    // shrinks from two bytes to one, € from three to one, and the invalid 0xFF stays one byte as
    // 0xA0.
    char text[] = "Шторм: 5 € \xFF!";
    EXPECT_EQ(toCp1251InPlace(text), text);
    EXPECT_EQ(bytesOf(text), "\xD8\xF2\xEE\xF0\xEC: 5 \x88 \xA0!");
    EXPECT_EQ(toCp1251InPlace(nullptr), nullptr);
}

TEST(DosCodePage, SpecialCodes) {
    struct Case {
        const char* utf8;
        unsigned char code;
    };
    // The letters come in two runs, А to п at 128 to 175 and р to я at 224 to 239. Ё and ё share
    // the codes of Е (128 + 5 = 133) and е (160 + 5 = 165), so they do not convert back. Code 255
    // belongs to U+F301 and is also the answer for whatever has no code.
    const Case cases[] = {
        {"°", 248}, {"Ё", 133}, {"ё", 165},      {"\u2565", 210}, {"ⁿ", 252}, {"А", 128},
        {"п", 175}, {"р", 224}, {"я", 239},      {"≡", 240},      {"■", 254}, {"\uF301", 255},
        {"░", 176}, {"▀", 223}, {"\u4E2D", 255}, {"€", 255},      {":", 58},  {"\x80", 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        DosChar d = dosChar(c.utf8);
        EXPECT_EQ(d.code, c.code);
        // The next pointer passes the whole character even when it has no code, so the three-byte
        // U+4E2D costs one step and one 255, not three.
        EXPECT_EQ(d.next, c.utf8 + std::strlen(c.utf8));
    }
    // Every table entry maps back to its own code (Ё and ё are not in the table).
    for (int b = 1; b < 256; ++b)
        EXPECT_EQ(dosChar(dosToUtf8(static_cast<unsigned char>(b))).code, b);
}

// ---- decodeChar and character-wise edits --------------------------------------------------------

TEST(DecodeChar, CompleteSequencesAndLoneBytes) {
    // The bytes field packs the raw UTF-8 bytes with the first one highest; it is not the code
    // point. For € that gives 0xE282AC, although the character is U+20AC. A byte that starts no
    // complete sequence counts as one character by itself.
    struct Case {
        const char* text;
        std::uint32_t bytes;
        int count;
    };
    const Case cases[] = {
        {"A", 0x41, 1},
        {"А", 0xD090, 2},
        {"€", 0xE282AC, 3},
        {"\U0001F30A", 0xF09F8C8A, 4},
        {"\x80Z", 0x80, 1},      // stray continuation byte
        {"\xD0Z", 0xD0, 1},      // lead byte without its continuation
        {"\xE2\x82", 0xE2, 1},   // three-byte lead cut short by the end
        {"\xF8\x80\x80", 0xF8, 1},
        {"\xFF", 0xFF, 1},
    };
    for (const Case& c : cases) {
        DecodedChar d = decodeChar(c.text);
        EXPECT_EQ(d.bytes, c.bytes) << c.text;
        EXPECT_EQ(d.count, c.count) << c.text;
        EXPECT_EQ(d.next, c.text + c.count) << c.text;
    }
    // At the terminator the count is 0 and the pointer stays put, so a loop over the text has to
    // stop on that count or it would never advance.
    const char* empty = "";
    DecodedChar end = decodeChar(empty);
    EXPECT_EQ(end.count, 0);
    EXPECT_EQ(end.next, empty);
}

TEST(CharCount, CyrillicFormatTextAndStrayBytes) {
    // The text has 30 characters, 18 of them two-byte Cyrillic letters, hence 30 + 18 = 48 bytes.
    // All 18 precede the percent sign, so character 24 starts at byte 24 + 18 = 42.
    const char* text = "Практическая осадка:    %6.2lf";
    EXPECT_EQ(std::strlen(text), 48u);
    EXPECT_EQ(charCount(text), 30);
    EXPECT_EQ(charAt(text, 24) - text, 42);
    EXPECT_EQ(*charAt(text, 24), '%');
    // A negative index and one at or past the end all give the address of the terminator.
    EXPECT_EQ(charAt(text, -1), text + 48);
    EXPECT_EQ(charAt(text, 30), text + 48);
    EXPECT_EQ(charAt(text, 1000), text + 48);
    EXPECT_EQ(charCount("a\x80" "b\xD0"), 4);
    EXPECT_EQ(charCount(nullptr), 0);
}

TEST(PutChar, ReplaceInsertAppendDelete) {
    struct Case {
        const char* text;
        int n;
        const char* character;
        bool insert;
        const char* result;
    };
    // The index counts characters: in "ЖЖЖ" character 1 starts at byte 2. An empty replacement
    // deletes, and an index of -1 or past the end appends even when replacing. A stray byte is one
    // character, so replacing it in the last row but one removes just that byte.
    const Case cases[] = {
        {"abc", 1, "Ж", false, "aЖc"},  {"abc", 1, "Ж", true, "aЖbc"},
        {"abc", -1, "Ж", true, "abcЖ"}, {"abc", -1, "Ж", false, "abcЖ"},
        {"abc", 7, "d", false, "abcd"}, {"abc", 1, "", false, "ac"},
        {"ЖЖЖ", 1, "a", false, "ЖaЖ"},  {"ЖЖЖ", 2, "", false, "ЖЖ"},
        {"a\x80" "c", 1, "b", false, "abc"}, {"", 0, "я", true, "я"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " @" + std::to_string(c.n));
        std::string text = c.text;
        putChar(text, c.n, c.character, c.insert);
        EXPECT_EQ(text, c.result);
        // The fixed buffer overload runs the same cases and must give the same text as the
        // std::string one; 16 bytes hold every result with its terminator.
        char buffer[16];
        std::strcpy(buffer, c.text);
        EXPECT_TRUE(putChar(buffer, sizeof buffer, c.n, c.character, c.insert));
        EXPECT_STREQ(buffer, c.result);
    }
}

TEST(PutChar, FixedCapacityRefusesAnEditThatDoesNotFit) {
    char field[5] = "abc";
    EXPECT_TRUE(putChar(field, sizeof field, 1, "Ж", false));  // 4 bytes and the terminator
    EXPECT_STREQ(field, "aЖc");
    // The field is full with 1 + 2 + 1 bytes and the terminator. A refused edit must leave the
    // text as it was, which the comparison after the two refusals checks.
    EXPECT_FALSE(putChar(field, sizeof field, 0, "x", true));
    EXPECT_FALSE(putChar(field, sizeof field, 0, "Ж", false));  // 'a' → 2 bytes: one too many
    EXPECT_STREQ(field, "aЖc");
    EXPECT_TRUE(putChar(field, sizeof field, 1, "y", false));  // shrinking always fits
    EXPECT_STREQ(field, "ayc");
    // A buffer without a terminator inside its capacity is not edited.
    char full[3] = {'a', 'b', 'c'};
    // Even a deletion, which would shorten the text, is refused, because the end of the text
    // cannot be found within the three bytes.
    EXPECT_FALSE(putChar(full, sizeof full, 0, "", false));
    EXPECT_EQ(full[0], 'a');
}

// ---- UTF-16 -------------------------------------------------------------------------------------

TEST(Utf16, RoundTripOfRussianAndAstralText) {
    EXPECT_EQ(wideOf("Зыбь"), u"Зыбь");
    // U+1F30A less 0x10000 is 0xF30A. Its upper ten bits, 0x3C, give 0xD83C and its lower ten,
    // 0x30A, give 0xDF0A.
    EXPECT_EQ(wideOf("\U0001F30A"), std::u16string({0xD83C, 0xDF0A}));
    EXPECT_STREQ(toNarrow(u"Волна \U0001F30A"), "Волна \U0001F30A");
    EXPECT_EQ(wideOf(nullptr), u"");
    EXPECT_STREQ(toNarrow(nullptr), "");
}

TEST(Utf16, InvalidInputBecomesReplacementCharacters) {
    const char16_t R = 0xFFFD;
    struct Case {
        const char* utf8;
        std::u16string wide;
    };
    // One replacement stands for the longest start of a valid sequence, otherwise for a single
    // byte. E2 82 could still have become a character, so it gives one. E0 80, ED A0 and F4 90
    // already fail at their second byte, so each byte there counts separately.
    const Case cases[] = {
        {"a\xFF" "b", {u'a', R, u'b'}},
        {"\xC0\x80", {R, R}},                  // overlong form of NUL
        {"\xE0\x80\xAF", {R, R, R}},           // overlong three-byte form
        {"\xED\xA0\x80", {R, R, R}},           // a surrogate encoded in UTF-8
        {"\xF4\x90\x80\x80", {R, R, R, R}},    // beyond U+10FFFF
        {"\xE2\x82", {R}},                     // cut short: one maximal part
        {"\xE2\x82" "x", {R, u'x'}},
        {"\x80\x80", {R, R}},
    };
    for (const Case& c : cases) EXPECT_EQ(wideOf(c.utf8), c.wide) << c.utf8;

    // Each surrogate without its partner becomes one U+FFFD. The last 0xD800 stands right before
    // the terminator, which must not be consumed as its second half, or reading would run past the
    // array.
    const char16_t lone[] = {0xD800, u'x', 0xDC00, 0xDC00, 0xD800, 0};
    EXPECT_STREQ(toNarrow(lone), "\uFFFDx\uFFFD\uFFFD\uFFFD");
}

TEST(Utf16, ConversionOfAResultInTheSharedBufferGrowsSafely) {
    // Longer than the buffer's first capacity, and each input lies in the buffer it overwrites.
    std::string longText;
    for (int i = 0; i < 3000; ++i) longText += "Ж";
    const char16_t* wide = toWide(longText.c_str());
    const char* narrow = toNarrow(wide);
    EXPECT_EQ(std::string(narrow), longText);
    // The calls alternate between widening 6000 bytes to 3000 units and narrowing them back, so
    // each one reads the previous result while producing its own.
    EXPECT_EQ(std::u16string(toWide(toNarrow(toWide(narrow)))), std::u16string(3000, u'Ж'));
    // Ж is the seventh letter, so its code is 192 + 6 = 198, or 0xC6.
    EXPECT_EQ(std::string(toCp1251(toNarrow(toWide(longText.c_str())))), std::string(3000, '\xC6'));
}

// ---- Lines and names ----------------------------------------------------------------------------

class TextFiles : public testing::Test {
protected:
    void SetUp() override {
        // The six X characters are a requirement of mkdtemp, which overwrites them in place;
        // afterwards the pattern holds the real directory name.
        std::string pattern = testing::TempDir() + "zarnia_text_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    // rmdir removes only an empty directory, so a test must add to files_ whatever it creates
    // there by other means than write. Removing a symbolic link leaves its target alone.
    void TearDown() override {
        for (const std::string& f : files_) std::remove(f.c_str());
        rmdir(dir_.c_str());
    }
    std::string write(const char* name, const std::string& content) {
        std::string path = dir_ + "/" + name;
        // Binary mode keeps carriage returns and line feeds exactly as given, which the line tests
        // depend on.
        std::FILE* f = std::fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        if (f) {
            std::fwrite(content.data(), 1, content.size(), f);
            std::fclose(f);
        }
        files_.push_back(path);
        return path;
    }
    std::string dir_;
    std::vector<std::string> files_;
};

TEST_F(TextFiles, ReadLineHandlesCrLfAndTheEndOfTheStream) {
    std::string longLine(5000, 'x');
    std::string path = write("lines.txt", "one\r\nб\r\n\r\n\n" + longLine + "\nlast");
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(readLine(f), "one");
    EXPECT_STREQ(readLine(f), "б");
    EXPECT_STREQ(readLine(f), "\r");  // a lone carriage return stays; the readers trim it
    EXPECT_STREQ(readLine(f), "");
    EXPECT_EQ(std::string(readLine(f)), longLine);
    EXPECT_STREQ(readLine(f), "last");  // no line break at the end
    // An empty result alone does not mean the end, since the blank line above gave the same; feof
    // tells the two apart.
    EXPECT_STREQ(readLine(f), "");
    EXPECT_TRUE(std::feof(f));
    std::fclose(f);
    EXPECT_STREQ(readLine(nullptr), "");
}

TEST(TrimRight, ControlCharactersAndBlanks) {
    // The last byte of ь is 0x8C, which is negative where char is signed. It must not pass for a
    // control character, or the letter would be cut in half. The returned length is in bytes: four
    // letters make 8.
    char text[] = "Зыбь \t\r\n";
    EXPECT_EQ(trimRight(text), 8u);
    EXPECT_STREQ(text, "Зыбь");
    char blanks[] = " \x01 ";
    EXPECT_EQ(trimRight(blanks), 0u);
    std::string s = "a b  \r";
    EXPECT_EQ(trimRight(s), 3u);
    EXPECT_EQ(s, "a b");
}

// Slash, backslash and the colon of a drive letter all end the directory part, and a path that
// ends in a separator has an empty name.
TEST(FileNames, FileNamePart) {
    EXPECT_STREQ(fileNamePart("C:\\корабли\\Zarnia.vsl"), "Zarnia.vsl");
    EXPECT_STREQ(fileNamePart("/home/u/data.d/hull"), "hull");
    EXPECT_STREQ(fileNamePart("A:hull.vsl"), "hull.vsl");
    EXPECT_STREQ(fileNamePart("plain"), "plain");
    EXPECT_STREQ(fileNamePart("dir/"), "");
}

TEST(FileNames, SetExtensionAndCutExtension) {
    struct Case {
        const char* path;
        const char* extension;
        const char* result;
        const char* name;  // what cutExtension returns
    };
    // The extension may be given with or without its dot, and null or an empty one removes the old
    // one. Just the last dot of the file name counts, so "a.b.vsl" becomes "a.b.vil".
    const Case cases[] = {
        {"Zarnia", "vsl", "Zarnia.vsl", "Zarnia"},
        {"Zarnia.vsl", "vil", "Zarnia.vil", "Zarnia"},
        {"Zarnia.vsl", ".obj", "Zarnia.obj", "Zarnia"},
        {"Zarnia.vsl", nullptr, "Zarnia", "Zarnia"},
        {"Zarnia.vsl", "", "Zarnia", "Zarnia"},
        {"a.b.vsl", "vil", "a.b.vil", "a.b"},
        // A dot in a directory name is no extension.
        {"ships.d/hull", "vil", "ships.d/hull.vil", "hull"},
        {"./hull", "vsl", "./hull.vsl", "hull"},
        {"../ships/корпус.vsl", "dc2", "../ships/корпус.dc2", "корпус"},
        {"C:\\v.1\\hull", "vil", "C:\\v.1\\hull.vil", "hull"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string path = c.path;
        EXPECT_EQ(&setExtension(path, c.extension), &path);
        EXPECT_EQ(path, c.result);
        std::string cut = c.path;
        // The returned name loses the directory as well as the extension: "../ships/корпус.vsl"
        // gives "корпус".
        EXPECT_EQ(cutExtension(cut), c.name);
    }
}

// ---- openFile -----------------------------------------------------------------------------------

namespace {

// A test dialog: records the question and answers with a prepared name (or cancels).
struct DialogRecord {
    int calls = 0;
    std::string initialName;
    bool save = false;
    std::string title, extension, filter;
    std::string answer;
    bool confirm = true;
};
DialogRecord dialogRecord;

// The name carries the proposal in and the choice out, so it is recorded before the answer
// overwrites it. On a cancel it stays untouched.
bool testDialog(std::string& name, bool save, const char* title, const char* defaultExtension,
                const char* filter) {
    ++dialogRecord.calls;
    dialogRecord.initialName = name;
    dialogRecord.save = save;
    dialogRecord.title = title ? title : "";
    dialogRecord.extension = defaultExtension ? defaultExtension : "";
    dialogRecord.filter = filter ? filter : "";
    if (dialogRecord.confirm) name = dialogRecord.answer;
    return dialogRecord.confirm;
}

// Each description and each pattern ends with the byte 1, and one more such byte ends the list.
// The escape is octal, so a digit placed right after \1 would become part of it.
const char* const HullFilter = "Корпус корабля (<плаз>.vsl)\1*.vsl\1Все файлы (<плаз>.*)\1*.*\1\1";

// Takes over the stream and closes it, so the caller must not use it again. The zeroed line makes
// an empty file give an empty string.
std::string contentOf(std::FILE* f) {
    char line[64] = {};
    std::fgets(line, sizeof line, f);
    std::fclose(f);
    return line;
}

}  // namespace

class OpenFile : public TextFiles {
protected:
    // The base fixture must run first, because write needs its directory. The record outlives a
    // single test, so counts and names from the previous one are cleared here.
    void SetUp() override {
        TextFiles::SetUp();
        dialogRecord = DialogRecord();
        setFileDialog(testDialog);
        hull_ = write("корпус.vsl", "hull");
        other_ = write("other.vsl", "other");
    }
    void TearDown() override {
        setFileDialog(nullptr);
        TextFiles::TearDown();
    }
    std::string hull_, other_;
};

TEST_F(OpenFile, ExistingFileOpensDirectlyWithoutAsking) {
    std::string name = hull_;
    std::FILE* f = openFile(name, "r", "vsl", HullFilter, "Корпус");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(contentOf(f), "hull");
    EXPECT_EQ(name, hull_);
    EXPECT_EQ(dialogRecord.calls, 0);
}

TEST_F(OpenFile, QuestionMarkTitleOrStarNameForcesTheDialog) {
    dialogRecord.answer = other_;
    // The file exists and would open directly; the leading question mark alone brings up the
    // dialog, and it is stripped before the title is shown.
    std::string name = hull_;
    std::FILE* f = openFile(name, "r", "vsl", HullFilter, "?Выбор корпуса");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(contentOf(f), "other");
    EXPECT_EQ(name, other_);
    EXPECT_EQ(dialogRecord.calls, 1);
    EXPECT_EQ(dialogRecord.initialName, hull_);
    EXPECT_EQ(dialogRecord.title, "Выбор корпуса");
    EXPECT_FALSE(dialogRecord.save);
    EXPECT_EQ(dialogRecord.extension, "vsl");
    EXPECT_EQ(dialogRecord.filter, HullFilter);

    name = "*.vsl";
    f = openFile(name, "r", "vsl", HullFilter, "Корпус");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(dialogRecord.calls, 2);
    EXPECT_EQ(dialogRecord.initialName, "*.vsl");
    EXPECT_EQ(name, other_);
}

TEST_F(OpenFile, MissingFileAsksAndWriteModeAsksWithASaveDialog) {
    std::string saved = dir_ + "/new.obj";
    // Registered by hand because openFile creates this file, not write; otherwise the directory
    // could not be removed.
    files_.push_back(saved);
    dialogRecord.answer = saved;
    std::string name = "*";
    std::FILE* f = openFile(name, "wb", "obj", "Модель\1*.obj\1\1", "Экспорт");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_TRUE(dialogRecord.save);
    EXPECT_EQ(name, saved);

    // A chosen file that does not open gives null, with the chosen name returned.
    dialogRecord.answer = dir_ + "/absent.vsl";
    name = dir_ + "/missing.vsl";
    EXPECT_EQ(openFile(name, "r", "vsl", HullFilter, "Корпус"), nullptr);
    EXPECT_EQ(dialogRecord.calls, 2);
    EXPECT_EQ(name, dir_ + "/absent.vsl");
}

TEST_F(OpenFile, CancelAndNoDialogGiveNullAndKeepTheName) {
    dialogRecord.confirm = false;
    std::string name = dir_ + "/missing.vsl";
    EXPECT_EQ(openFile(name, "r", "vsl", HullFilter, "Корпус"), nullptr);
    EXPECT_EQ(dialogRecord.calls, 1);
    EXPECT_EQ(name, dir_ + "/missing.vsl");

    // Batch mode and tests: no dialog, the question is answered like a cancel.
    setFileDialog(nullptr);
    EXPECT_EQ(openFile(name, "r", "vsl", HullFilter, "?Корпус"), nullptr);
    name = hull_;
    // The file exists, but the question mark still demands a dialog, and without one the result is
    // null.
    EXPECT_EQ(openFile(name, "r", "vsl", HullFilter, "?Корпус"), nullptr);
    EXPECT_EQ(name, hull_);
    std::FILE* f = openFile(name, "r", "vsl", HullFilter, "Корпус");  // the direct open still works
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(dialogRecord.calls, 1);
}

// ---- Regular files only ---------------------------------------------------------------------------

// A FIFO would hang the reading until a writer comes, /dev/zero would give one endless line: only
// a regular file (links followed) is opened to be read, and the others are named for what they are.
TEST_F(TextFiles, OnlyRegularFilesOpenForReading) {
    std::string plain = write("plain.vil", "Корабль: Nord\n");
    std::string fifo = dir_ + "/fifo.vil", zero = dir_ + "/zero.vil", link = dir_ + "/link.vil";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // The link leads to a device, so its kind must come from the target, just as the link to the
    // plain file counts as regular.
    ASSERT_EQ(symlink("/dev/zero", zero.c_str()), 0);
    ASSERT_EQ(symlink(plain.c_str(), link.c_str()), 0);
    files_.insert(files_.end(), {fifo, zero, link});
    struct Case {
        std::string path;
        const char* mode;
        FileKind kind;
        bool opens;
    } cases[] = {
        {plain, "r", FileKind::Regular, true},   {plain, "rb+", FileKind::Regular, true},
        {link, "rb", FileKind::Regular, true},   {fifo, "r", FileKind::Fifo, false},
        {fifo, "rb+", FileKind::Fifo, false},    {zero, "rb", FileKind::Device, false},
        {zero, "rb+", FileKind::Device, false},  {dir_, "r", FileKind::Directory, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " " + c.mode);
        // None of the cases expects Other, so a call that failed to set the kind would be noticed.
        FileKind kind = FileKind::Other;
        std::FILE* f = openRegularFile(c.path.c_str(), c.mode, &kind);
        EXPECT_EQ(kind, c.kind);
        ASSERT_EQ(f != nullptr, c.opens);
        if (!f) continue;
        // The descriptor waits again like any other: its non-blocking open is undone.
        EXPECT_EQ(fcntl(fileno(f), F_GETFL) & O_NONBLOCK, 0);
        EXPECT_STREQ(readLine(f), "Корабль: Nord");
        std::fclose(f);
    }
    // A missing file is no kind of file: null with the system's reason.
    FileKind kind = FileKind::Other;
    EXPECT_EQ(openRegularFile((dir_ + "/absent.vil").c_str(), "r", &kind), nullptr);
    EXPECT_EQ(errno, ENOENT);
    // Null with Regular means that opening failed and errno has the reason; null with another kind
    // means that the file was refused for what it is.
    EXPECT_EQ(kind, FileKind::Regular);

    // Named directly, a FIFO is refused with what it is; no dialog is asked.
    dialogRecord = DialogRecord();
    // The dialog has to be installed for the zero count below to prove anything. This fixture does
    // not do it, so the test attaches and detaches it itself.
    setFileDialog(testDialog);
    std::string name = fifo;
    EXPECT_EQ(openFile(name, "r", "vsl", HullFilter, "Корпус", &kind), nullptr);
    EXPECT_EQ(kind, FileKind::Fifo);
    EXPECT_EQ(dialogRecord.calls, 0);
    setFileDialog(nullptr);
}

TEST_F(TextFiles, EndOnWholeLineCutsAfterTheLastLineFeedAndNeverBeforeTheStart) {
    // The offset from protects what comes before it. In the fourth case the line feed at byte 4
    // lies before 7, so the cut falls at 7. In the fifth the file has 19007 bytes and the last
    // line feed is at 10006, so 10007 remain.
    struct Case {
        std::string text;
        long from;
        std::string result;
    } cases[] = {
        {"one\ntwo\nthr", 0, "one\ntwo\n"},
        {"one\ntwo\n", 0, "one\ntwo\n"},
        {"no line feed", 0, ""},
        {"keep\nthis part", 7, "keep\nth"},  // no line feed after the start: cut at the start
        {"keep\n\n" + std::string(10000, 'x') + "\n" + std::string(9000, 'y'), 6,
         "keep\n\n" + std::string(10000, 'x') + "\n"},  // across blocks read back
        {"", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 20));
        std::string path = write("cut.txt", c.text);
        // Opened for both reading and writing, since the end is read back before the file is
        // shortened.
        int fd = ::open(path.c_str(), O_RDWR);
        ASSERT_GE(fd, 0);
        EXPECT_TRUE(endOnWholeLine(fd, c.from));
        ::close(fd);
        std::FILE* f = std::fopen(path.c_str(), "rb");
        std::string text;
        // The character is kept as an int so that a 0xFF byte stays distinct from EOF.
        for (int ch; (ch = std::fgetc(f)) != EOF;) text += static_cast<char>(ch);
        std::fclose(f);
        EXPECT_EQ(text, c.result);
    }
    // A pipe cannot be read back: nothing is done.
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    EXPECT_FALSE(endOnWholeLine(pipeEnds[1], 0));
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
}

TEST(FileFilter, SplitsDescriptionAndPatternPairs) {
    std::vector<FileFilter> entries = parseFileFilter(HullFilter);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].description, "Корпус корабля (<плаз>.vsl)");
    EXPECT_EQ(entries[0].pattern, "*.vsl");
    EXPECT_EQ(entries[1].pattern, "*.*");
    EXPECT_TRUE(parseFileFilter(nullptr).empty());
    // A description without a pattern after it makes no entry.
    EXPECT_EQ(parseFileFilter("Только описание\1").size(), 0u);
}
