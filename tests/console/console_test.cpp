#include "console/console.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace zarnia;

namespace {

// The console opened on an in-memory stream, as a terminal or not.
class ConsoleTest : public testing::Test {
protected:
    void open(bool terminal) {
        stream_ = open_memstream(&buffer_, &size_);
        openConsole(stream_, terminal);
    }
    std::string output() {
        std::fflush(stream_);
        return std::string(buffer_, size_);
    }
    void TearDown() override {
        openConsole(stdout, false);  // detach the console before the stream goes away
        std::fclose(stream_);
        std::free(buffer_);
    }
    std::FILE* stream_ = nullptr;
    char* buffer_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace

TEST_F(ConsoleTest, PrintAtPlacesTextAndColoursInTheCellModel) {
    open(false);
    setInk(14);
    EXPECT_EQ(printAt(5, 3, "Вал %d", 42), 9);  // bytes, as printf counts them
    EXPECT_EQ(consoleLine(3), "    Вал 42");
    EXPECT_EQ(consoleCell(5, 3).ch, U'В');
    EXPECT_EQ(consoleCell(5, 3).attribute, 14);
    EXPECT_EQ(consoleCell(4, 3).attribute, NormalAttribute);
    EXPECT_EQ(consoleCursorColumn(), 11);
    // A line feed continues at column 1 of the next row.
    printAt(2, 10, "a\nb");
    EXPECT_EQ(consoleLine(10), " a");
    EXPECT_EQ(consoleLine(11), "b");
}

TEST_F(ConsoleTest, InkKeepsTheBackground) {
    open(false);
    setColor(26);
    setInk(14);
    EXPECT_EQ(consoleAttribute(), 30);
    setColor(78);
    EXPECT_EQ(consoleAttribute(), 78);
    setInk(7);
    EXPECT_EQ(consoleAttribute(), 7 + 16 * 4);
}

TEST_F(ConsoleTest, ZeroOrNegativeCoordinatesComeFromTheOpeningCursor) {
    open(false);
    printAt(30, 20, "far away");
    printAt(0, 0, "X");
    EXPECT_EQ(consoleCell(1, 1).ch, U'X');
    printAt(-3, 5, "Y");
    EXPECT_EQ(consoleCell(1, 5).ch, U'Y');
    printAt(7, 0, "Z");
    EXPECT_EQ(consoleCell(7, 1).ch, U'Z');
}

TEST_F(ConsoleTest, ClearFillsWithTheCurrentAttributeAndHomes) {
    open(false);
    printAt(10, 10, "text");
    setColor(0x1F);
    clearConsole();
    EXPECT_EQ(consoleLine(10), "");
    EXPECT_EQ(consoleCell(92, 40).attribute, 0x1F);
    EXPECT_EQ(consoleCursorColumn(), 1);
    EXPECT_EQ(consoleCursorRow(), 1);
}

TEST_F(ConsoleTest, SizeIsTheLargerOfRowsAndLinesAndNeverBelowTheGrid) {
    open(false);
    setConsoleSize(92, 40, 0);
    EXPECT_EQ(consoleWidth(), 92);
    EXPECT_EQ(consoleHeight(), 40);
    printAt(1, 40, "kept");
    setConsoleSize(120, 30, 60);
    EXPECT_EQ(consoleWidth(), 120);
    EXPECT_EQ(consoleHeight(), 60);
    EXPECT_EQ(consoleLine(40), "kept");
    setConsoleSize(10, 10, 0);  // never smaller than the panel's grid
    EXPECT_EQ(consoleWidth(), 92);
    EXPECT_EQ(consoleHeight(), 40);
}

TEST_F(ConsoleTest, LongLinesWrapAndTheLastLineScrolls) {
    open(false);
    printAt(90, 1, "abcd");
    EXPECT_EQ(consoleLine(1).substr(89), "abc");
    EXPECT_EQ(consoleLine(2), "d");
    printAt(1, 40, "bottom\nnext");
    EXPECT_EQ(consoleLine(39), "bottom");
    EXPECT_EQ(consoleLine(40), "next");
    EXPECT_EQ(consoleLine(1), "d");  // scrolled up by one
}

TEST_F(ConsoleTest, InvalidUtf8TakesOneCellPerByte) {
    open(false);
    printAt(1, 1, "a\x80" "b\xD0" "c");
    EXPECT_EQ(consoleCell(2, 1).ch, U'\uFFFD');
    EXPECT_EQ(consoleCell(3, 1).ch, U'b');
    EXPECT_EQ(consoleCell(4, 1).ch, U'\uFFFD');
    EXPECT_EQ(consoleCell(5, 1).ch, U'c');
}

TEST_F(ConsoleTest, TerminalGetsCursorAndColourSequences) {
    open(true);
    std::size_t start = output().size();
    setColor(26);  // light green on blue
    setInk(14);    // yellow on blue
    printAt(5, 3, "Ж");
    EXPECT_EQ(output().substr(start), "\x1b[3;5H\x1b[0;93;44mЖ");
    // The sixteen colours map to the eight ANSI colours and their bright forms.
    EXPECT_EQ(ansiAttribute(7), "\x1b[0;37;40m");
    EXPECT_EQ(ansiAttribute(78), "\x1b[0;93;41m");
    EXPECT_EQ(ansiAttribute(1 + 16 * 12), "\x1b[0;34;101m");
    EXPECT_EQ(ansiAttribute(15 + 16 * 8), "\x1b[0;97;100m");
    EXPECT_EQ(ansiAttribute(6 + 16 * 3), "\x1b[0;33;46m");
}

TEST_F(ConsoleTest, TerminalSizeAndTitleRequests) {
    open(true);
    std::size_t start = output().size();
    setConsoleSize(92, 40, 0);
    setConsoleTitle("Заголовок");
    EXPECT_EQ(output().substr(start), "\x1b[8;40;92t\x1b]0;Заголовок\x07");
}

TEST_F(ConsoleTest, OffATerminalOnlyPlainOutputIsPrintedUntilTheEnd) {
    open(false);
    printAt(3, 2, "panel");
    consolePrint("line %d\n", 1);
    EXPECT_EQ(output(), "line 1\n");
    EXPECT_EQ(consoleLine(2), "  panelline 1");
    finishConsole();
    EXPECT_EQ(output(), "line 1\n\n\n  panelline 1\n");
    finishConsole();  // printed once
    EXPECT_EQ(output(), "line 1\n\n\n  panelline 1\n");
}

TEST_F(ConsoleTest, AFieldClearsWhatALongerTextLeftUpToItsEnd) {
    open(false);
    printAt(21, 2, "|");  // the next field on the row
    printAt(1, 7, "#");   // the row under a two-line field
    struct Case {
        int column, row, end;
        const char* longer;
        const char* shorter;
        const char* row2;  // the first row afterwards
        const char* row3;  // the second row afterwards
    } cases[] = {
        {3, 2, 20, "long text here", "short", "  short             |", ""},
        {3, 3, 0, "long text here", "short", "  short", ""},
        // A field of two lines; its closing line feed leaves the row below it alone.
        {1, 5, 10, "first\nsecond\n", "ab\ncd\n", "ab", "cd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.longer);
        printField(c.column, c.row, c.end, "%s", c.longer);
        setInk(14);
        EXPECT_EQ(printField(c.column, c.row, c.end, "%s", c.shorter),
                  static_cast<int>(std::string(c.shorter).size()));
        EXPECT_EQ(consoleLine(c.row), c.row2);
        EXPECT_EQ(consoleLine(c.row + 1), c.row3);
        EXPECT_EQ(consoleCell(c.column + 6, c.row).attribute, 14);  // blanks in the field's ink
        setInk(7);
    }
    EXPECT_EQ(consoleLine(7), "#");
    // The cursor stays after the text, where printAt leaves it.
    printField(3, 2, 20, "ab");
    EXPECT_EQ(consoleCursorColumn(), 5);
    EXPECT_EQ(consoleCursorRow(), 2);
    printField(1, 5, 10, "ab\n");
    EXPECT_EQ(consoleCursorColumn(), 1);
    EXPECT_EQ(consoleCursorRow(), 6);
}

TEST_F(ConsoleTest, OnATerminalAFieldsBlanksAreFollowedByTheCursorBackAfterTheText) {
    open(true);
    std::size_t start = output().size();
    printField(5, 3, 9, "ab");
    EXPECT_EQ(output().substr(start), "\x1b[3;5Hab   \x1b[3;7H");
}
