// Text menus in a real 3-D view: formatting and layout of the entries, the keys and the mouse
// answered through the window's event queue, commits into the variables, the buffers' bounds,
// the colours drawn; and the help box.
#include "window/text_menu.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "console/clock.h"
#include "console/text.h"
#include "window/view.h"
#include "window_support.h"

namespace windowtest {
namespace {

// An 800 × 600 view; menus are placed at column 2, row 2 of their own cells.
class MenuTest : public ::testing::Test {
  protected:
    MenuTest() : v(nullptr, 40, 40, 800, 600, 0) {
        SDL_SetModState(KMOD_NONE);
        drain();
    }
    ~MenuTest() override { SDL_SetModState(KMOD_NONE); }

    void key(SDL_Keycode sym) { pushKey(v, sym); }
    void type(const char* text) { pushText(v, text); }
    // Sets the Insert key's toggle.
    void insertMode(bool on) {
        if (insertToggled() != on) {
            pushKey(v, SDLK_INSERT);
            // The first pass may stop at the end mark of an earlier batch of events.
            drain();
            drain();
        }
        ASSERT_EQ(insertToggled(), on);
    }
    // Window coordinates (top-left origin) of the middle of a field's cell.
    static void fieldCell(const TextMenu& m, int index, int cell, int& x, int& y) {
        const Place& a = m.area();
        const Font* f = a.effectiveFont();
        int label = const_cast<TextMenu&>(m).formatItem(index);
        const MenuItem& item = m.items[index];
        x = a.x + (item.column + label + cell) * f->charWidth + f->charWidth / 2;
        y = a.window->height - a.y - a.height + item.row * f->lineHeight + 8 + f->lineHeight / 2;
    }

    View v;
};

TEST_F(MenuTest, FormatsLabelAndFieldOfEveryKind) {
    double draught = 6.4, course = 12.5125, pi = 3.14159;
    float small = 1.5f;
    std::int32_t count = 42, negative = -7;
    char name[32] = "Зарница";
    char file[32] = "Zarnia";
    MenuItem items[] = {
        {0, 0, 6, 0, "Практическая осадка:    %6.2lf", &draught},
        {0, 0, 5, 0, "x=%5.2f", &small},
        {0, 0, 4, 0, "n=%4d", &count},
        {0, 0, 4, 0, "n=%4ld", &negative},
        {0, 0, 8, 0, "Имя: %s", name, sizeof name},
        {0, 0, 6, 0, "Файл ", file, sizeof file},
        {0, 0, 3, 0, "Выбор", nullptr},
        {0, 0, 6, 0, "ok", nullptr},
        {0, 0, 0, 0, "Заголовок", nullptr},
        {0, 0, 10, 0, "Курс: %-2°", &course},
        {0, 0, 4, 0, "v=%8.3lf", &pi},
    };
    TextMenu m(items, 11, &v, 2, 2);
    std::string angle = std::string("Курс: ") + angleText(course, -2, "°");
    while (charCount(angle.c_str()) < 16) angle += ' ';
    struct Expected {
        int label;
        const char* display;
        int kind;
        int width;
    };
    const Expected expected[] = {
        {24, "Практическая осадка:      6.40", 'f' | LongKind, 6},  // right-aligned in six
        {2, "x= 1.50", 'f', 5},                                     // a float
        {2, "n=  42", 'd', 4},
        {2, "n=  -7", 'd' | LongKind, 4},
        {5, "Имя: Зарница ", 's', 8},  // padded to label + width
        {5, "Файл Zarnia", 's', 6},    // no conversion: the label, then the string
        {0, "Выбор", 's', 5},          // an action: the width grows to the text
        {0, "ok    ", 's', 6},
        {9, "Заголовок", 's', 0},  // a text line
        {6, angle.c_str(), AngleKind, 10},
        {2, "v=   3", 'f' | LongKind, 4},  // cut after label + width
    };
    for (int i = 0; i < 11; ++i) {
        SCOPED_TRACE(items[i].text);
        EXPECT_EQ(m.formatItem(i), expected[i].label);
        EXPECT_STREQ(menuDisplayLine(), expected[i].display);
        EXPECT_EQ(items[i].kind, expected[i].kind);
        EXPECT_EQ(items[i].width, expected[i].width);
    }
}

TEST_F(MenuTest, AutomaticLayoutTakesRowsAsSteps) {
    double a = 1, b = 2;
    MenuItem items[] = {
        {1, 0, 0, 0, "Заголовок меню"}, {2, 0, 6, 0, "Первый выбор"},   // after an empty line
        {1, 0, 4, 0, "a=%4.1lf", &a},   {0, 0, 4, 0, " b=%4.1lf", &b},  // on the same line
        {1, 0, 0, 0, "конец"},
    };
    TextMenu m(items, 5, &v, 2, 2);
    m.layOut();
    const int rows[] = {2, 4, 5, 5, 6}, columns[] = {1, 1, 1, 7, 1};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(items[i].row, rows[i]) << i;
        EXPECT_EQ(items[i].column, columns[i]) << i;
    }
    EXPECT_EQ(m.rows, 6);
    EXPECT_EQ(m.columns, 14);  // the title; the second line ends at 6 + 3 + 4 = 13
}

TEST_F(MenuTest, TypedValuesAreCommittedByEnter) {
    insertMode(false);
    double draught = 6.4, course = 12.5;
    float small = 1.5f;
    std::int32_t count = 5;
    MenuItem items[] = {
        {1, 0, 0, 0, "Параметры"},
        {1, 0, 6, 0, "Практическая осадка:    %6.2lf", &draught},
        {1, 0, 5, 0, "x=%5.2f", &small},
        {1, 0, 3, 0, "n=%3d", &count},
        {1, 0, 10, 0, "Курс: %-2°", &course},
    };
    TextMenu m(items, 5, &v, 2, 2);
    // Overwriting from the field's first character.
    type("12.25 ");
    key(SDLK_RETURN);
    EXPECT_EQ(m.answer(1), 1);
    EXPECT_EQ(draught, 12.25);
    type("-2   ");
    key(SDLK_RETURN);
    EXPECT_EQ(m.answer(2), 2);
    EXPECT_EQ(small, -2.f);
    type("17 ");
    key(SDLK_RETURN);
    EXPECT_EQ(m.answer(3), 3);
    EXPECT_EQ(count, 17);
    type("-15°30'");
    key(SDLK_RETURN);
    EXPECT_EQ(m.answer(4), 4);
    EXPECT_DOUBLE_EQ(course, -15.5);
    // A letter in a numeric field: the line does not scan and the value stays.
    type("a");
    key(SDLK_RETURN);
    EXPECT_EQ(m.answer(1), 1);
    EXPECT_EQ(draught, 12.25);
    // Nor does a text without digits change an angle.
    type("xyz       ");
    key(SDLK_RETURN);
    EXPECT_EQ(m.answer(4), 4);
    EXPECT_DOUBLE_EQ(course, -15.5);
    // A negative start keeps the focus of the last run.
    key(SDLK_RETURN);
    EXPECT_EQ(m.answer(-1), 4);
}

TEST_F(MenuTest, NumbersThatAreNotFiniteOrThatTheOwnerRefusesLeaveTheVariable) {
    insertMode(false);
    double draught = 6.4;
    float small = 1.5f;
    double course = 12.5;
    MenuItem items[] = {
        {1, 0, 6, 0, "Практическая осадка:    %6.2lf", &draught},
        {1, 0, 5, 0, "x=%5.2f", &small},
        {1, 0, 10, 0, "Курс: %-2°", &course},
    };
    TextMenu m(items, 3, &v, 2, 2);
    struct Typed {
        int entry;
        const char* text;
    };
    const Typed notFinite[] = {{0, "nan   "}, {0, "inf   "}, {0, "-1e999"}, {1, "nan  "},
                               {1, "1e99 "}};  // 1e99 is no float
    for (const Typed& t : notFinite) {
        type(t.text);
        key(SDLK_RETURN);
        EXPECT_EQ(m.answer(t.entry), t.entry);
        EXPECT_EQ(draught, 6.4) << t.text;
        EXPECT_EQ(small, 1.5f) << t.text;
    }
    // The owner is asked with the number and the text typed, also for one that is not finite.
    std::string asked;
    m.accept = [&](int index, double value, const char* typed) {
        asked += std::to_string(index) + ":" + typed + ";";
        return index != 2 && value < 100;
    };
    const Typed refused[] = {{0, "250   "}, {0, "nan   "}, {2, "-15°30'   "}};
    for (const Typed& t : refused) {
        type(t.text);
        key(SDLK_RETURN);
        EXPECT_EQ(m.answer(t.entry), t.entry);
    }
    EXPECT_EQ(draught, 6.4);
    EXPECT_EQ(course, 12.5);
    EXPECT_EQ(asked, "0:250   ;0:nan   ;2:-15°30'   ;");
    type("7.5   ");
    key(SDLK_RETURN);
    EXPECT_EQ(m.answer(0), 0);
    EXPECT_EQ(draught, 7.5);
}

TEST_F(MenuTest, EscapeAbandonsTheEditThenCancels) {
    insertMode(false);
    double draught = 6.4;
    MenuItem items[] = {
        {1, 0, 6, 0, "Практическая осадка:    %6.2lf", &draught},
    };
    TextMenu m(items, 1, &v, 2, 2);
    type("9");
    key(SDLK_ESCAPE);  // the field shows the variable again
    key(SDLK_ESCAPE);  // cancels
    EXPECT_EQ(m.answer(0), 27);
    EXPECT_EQ(draught, 6.4);
    EXPECT_STREQ(menuEditLine(), "  6.40");
    EXPECT_EQ(m.editing, -1);
}

TEST_F(MenuTest, DownWhileEditingCommitsAndKeepsTheFocus) {
    insertMode(false);
    std::int32_t first = 5, second = 6;
    MenuItem items[] = {
        {1, 0, 3, 0, "a=%3d", &first},
        {1, 0, 3, 0, "b=%3d", &second},
    };
    TextMenu m(items, 2, &v, 2, 2);
    type("7");
    key(SDLK_DOWN);  // commits, the focus stays
    key(SDLK_RETURN);
    EXPECT_EQ(m.answer(0), 0);
    EXPECT_EQ(first, 7);
    type("8");
    key(SDLK_DOWN);
    key(SDLK_DOWN);  // now moves on
    key(SDLK_RETURN);
    EXPECT_EQ(m.answer(0), 1);
    EXPECT_EQ(first, 8);
    EXPECT_EQ(second, 6);
}

TEST_F(MenuTest, NavigationKeysMoveBetweenSelectableEntries) {
    insertMode(false);
    std::int32_t a = 1, b = 2;
    MenuItem items[] = {
        {1, 0, 0, 0, "Заголовок"}, {1, 0, 2, 0, "a=%2d", &a}, {1, 0, 0, 0, "пояснение"},
        {1, 0, 2, 0, "b=%2d", &b}, {1, 0, 4, 0, "Выход"},
    };
    TextMenu m(items, 5, &v, 2, 2);
    struct Case {
        std::vector<SDL_Keycode> keys;
        SDL_Keymod mods;
        int start, result;
    };
    const Case cases[] = {
        {{SDLK_DOWN}, KMOD_NONE, 1, 3},  // over the text line
        {{SDLK_DOWN, SDLK_DOWN}, KMOD_NONE, 1, 4},
        {{SDLK_UP}, KMOD_NONE, 1, 4},  // cyclic
        {{SDLK_TAB}, KMOD_NONE, 3, 4},
        {{SDLK_TAB}, KMOD_LSHIFT, 3, 1},              // Shift+Tab goes back
        {{SDLK_RIGHT, SDLK_RIGHT}, KMOD_NONE, 1, 3},  // past the field's end: next entry
        {{SDLK_LEFT}, KMOD_NONE, 3, 1},               // before the field's start: previous entry
        {{}, KMOD_NONE, 0, 1},                        // a start on a text line moves to a field
    };
    for (const Case& c : cases) {
        // The modifiers are recorded as the menu takes each key from the queue.
        SDL_SetModState(c.mods);
        for (SDL_Keycode k : c.keys) key(k);
        key(SDLK_RETURN);
        EXPECT_EQ(m.answer(c.start), c.result) << "start " << c.start;
        SDL_SetModState(KMOD_NONE);
    }
    // The blank (typed, as characters are) chooses an action entry.
    type(" ");
    EXPECT_EQ(m.answer(4), 4);
}

TEST_F(MenuTest, NothingSelectableReturnsMinusOne) {
    MenuItem items[] = {{1, 0, 0, 0, "один"}, {1, 0, 0, 0, "два"}};
    TextMenu m(items, 2, &v, 2, 2);
    key(SDLK_RETURN);  // not read
    EXPECT_EQ(m.answer(0), -1);
    EXPECT_EQ(getKey(&v), 13);
}

TEST_F(MenuTest, StringFieldsInsertDeleteAndNeverOverrunTheirBuffers) {
    // Buffers followed by guard bytes that no commit may touch.
    struct Guarded {
        char text[8];
        char guard[8];
    };
    Guarded small{"abc", "guard!!"};
    struct Default {
        char text[13];  // 2 × width + 1, the capacity taken when none is given
        char guard[8];
    };
    Default wide{"", "guard!!"};
    MenuItem items[] = {
        {1, 0, 6, 0, "Имя: %s", small.text, sizeof small.text},
        {1, 0, 6, 0, "Код: %s", wide.text},
    };
    TextMenu m(items, 2, &v, 2, 2);

    insertMode(true);
    key(SDLK_RIGHT);
    type("X");  // inserted before "b"
    key(SDLK_RETURN);
    EXPECT_EQ(m.answer(0), 0);
    EXPECT_STREQ(small.text, "aXbc   ");  // the field with its blanks, within 8 bytes

    insertMode(false);
    key(SDLK_DELETE);  // "Xbc   " and a blank at the end
    key(SDLK_RETURN);
    EXPECT_EQ(m.answer(0), 0);
    EXPECT_STREQ(small.text, "Xbc   ");
    key(SDLK_RIGHT);
    key(SDLK_RIGHT);
    key(SDLK_BACKSPACE);  // removes "b"
    key(SDLK_RETURN);
    EXPECT_EQ(m.answer(0), 0);
    EXPECT_STREQ(small.text, "Xc    ");

    // Six letters of two bytes into eight bytes: three fit.
    type("ЖЖЖЖЖЖ");
    key(SDLK_RETURN);
    EXPECT_EQ(m.answer(0), 0);
    EXPECT_STREQ(small.text, "ЖЖЖ");
    EXPECT_STREQ(small.guard, "guard!!");
    // Six signs of three bytes into 13: four fit.
    type("№№№№№№");
    key(SDLK_RETURN);
    EXPECT_EQ(m.answer(1), 1);
    EXPECT_STREQ(wide.text, "№№№№");
    EXPECT_STREQ(wide.guard, "guard!!");
}

TEST_F(MenuTest, TheEditLineAndTheDisplayLineStayWithinTheirBuffers) {
    static char longText[1024], typed[1024];
    std::memset(longText, 'w', 600);
    longText[600] = '\0';
    std::memset(typed, 't', 200);
    typed[200] = '\0';
    MenuItem items[] = {
        {1, 0, 255, 0, "%s", longText, sizeof longText},
        {1, 0, 200, 0, "%s", typed, sizeof typed},
    };
    TextMenu m(items, 2, &v, 1, 1);
    m.formatItem(0);
    EXPECT_EQ(std::strlen(menuDisplayLine()), MenuLineCapacity - 1);

    // Typing in insert mode makes the line longer until it is full; then every key beeps.
    insertMode(true);
    int beeps = platform::beepCount();
    for (int i = 0; i < 5; ++i) type("яяяяяяяяяяяяяяя");  // 75 two-byte letters
    key(SDLK_RETURN);
    EXPECT_EQ(m.answer(1), 1);
    // The edit line took 27 letters (254 bytes) and refused the rest; that is what was stored.
    EXPECT_EQ(platform::beepCount(), beeps + 75 - 27);
    EXPECT_EQ(std::strlen(typed), 200u + 2 * 27);
    EXPECT_LE(std::strlen(menuEditLine()), MenuLineCapacity - 1);
    insertMode(false);
}

TEST_F(MenuTest, MouseClicksConfirmCancelOrChangeNothing) {
    std::int32_t a = 1, b = 2;
    MenuItem items[] = {
        {1, 0, 0, 0, "Заголовок"},
        {1, 0, 3, 0, "a=%3d", &a},
        {1, 0, 3, 0, "b=%3d", &b},
    };
    TextMenu m(items, 3, &v, 2, 2);
    m.layOut();
    m.draw();  // places the panel
    int x = 0, y = 0;

    fieldCell(m, 2, 1, x, y);
    pushMotion(v, x, y);
    pushButton(v, SDL_BUTTON_LEFT, true, x, y);
    pushButton(v, SDL_BUTTON_LEFT, false, x, y);
    EXPECT_EQ(m.answer(1), 2);  // a left click on b confirms b
    EXPECT_EQ(m.cursor, 1);     // at the character clicked
    drain();

    fieldCell(m, 1, 0, x, y);
    pushMotion(v, x, y);
    pushButton(v, SDL_BUTTON_RIGHT, true, x, y);
    pushButton(v, SDL_BUTTON_RIGHT, false, x, y);
    EXPECT_EQ(m.answer(2), 27);  // a right click cancels
    drain();

    // Outside every field (the title's line, far right): nothing; Enter then confirms b.
    const Place& area = m.area();
    int outsideX = area.x + area.width - 5, outsideY = v.height - area.y - area.height + 30;
    pushMotion(v, outsideX, outsideY);
    pushButton(v, SDL_BUTTON_LEFT, true, outsideX, outsideY);
    pushButton(v, SDL_BUTTON_LEFT, false, outsideX, outsideY);
    key(SDLK_RETURN);
    EXPECT_EQ(m.answer(2), 2);
    drain();
}

TEST_F(MenuTest, FocusedFieldIsYellowEditedGreenishFrameInItsColour) {
    std::int32_t a = 1, b = 2;
    MenuItem items[] = {
        {1, 0, 3, 0, "a=%3d", &a},
        {1, 0, 3, 0, "b=%3d", &b},
        {1, 0, 0, 0, "конец меню"},
    };
    insertMode(false);
    TextMenu m(items, 3, &v, 2, 2);
    m.layOut();
    m.current = 0;
    m.draw();
    const Place& area = m.area();
    const Font* f = area.effectiveFont();
    // A pixel of a field's background: the middle of its first (blank) cell.
    auto fieldPixel = [&](int index) {
        int label = m.formatItem(index);
        int px = area.x + (items[index].column + label) * f->charWidth + f->charWidth / 2;
        int py = area.y + area.height - items[index].row * f->lineHeight - f->lineHeight * 6 / 10;
        return pixelAt(backPixels(v, px, py, 1, 1), 1, 0, 0);
    };
    EXPECT_TRUE(near(fieldPixel(0), {255, 255, 0})) << "focused: yellow";
    EXPECT_TRUE(near(fieldPixel(1), {255, 255, 255})) << "others: white";
    // The frame's lower band, (0.6, 0.8, 1) at alpha 0.6 over the view's clear colour.
    Rgb frame = pixelAt(backPixels(v, area.x + area.width / 2, area.y + 4, 1, 1), 1, 0, 0);
    EXPECT_TRUE(near(frame, {184, 219, 254}, 3)) << frame.r << " " << frame.g << " " << frame.b;
    // And it is on the screen.
    EXPECT_TRUE(near(pixelAt(screenPixels(v, area.x + area.width / 2, area.y + 4, 1, 1), 1, 0, 0),
                     {184, 219, 254}, 3));

    // The cursor: red under the focused field's first character.
    auto cursorRow = backPixels(v, area.x, area.y, area.width, area.height);
    int redPixels = 0;
    for (std::size_t i = 0; i < cursorRow.size(); i += 4)
        redPixels += cursorRow[i] > 200 && cursorRow[i + 1] < 170 && cursorRow[i + 2] < 170;
    EXPECT_GT(redPixels, 3);

    m.current = 1;
    m.editing = 1;
    m.draw();
    EXPECT_TRUE(near(fieldPixel(0), {255, 255, 255}));
    EXPECT_TRUE(near(fieldPixel(1), {178, 255, 0})) << "edited and focused";
    m.editing = -1;
}

// The help box: shown until one key, then the window is as it was.
Window* helpWindow = nullptr;
Rgb boxCorner{};
int yellowBannerPixels = 0;
bool lookAndPress(Window* w) {
    boxCorner = pixelAt(screenPixels(*w, 6, w->height - 20, 1, 1), 1, 0, 0);
    auto bottom = screenPixels(*w, w->width / 2, 0, w->width / 2, 24);
    yellowBannerPixels = 0;
    for (std::size_t i = 0; i < bottom.size(); i += 4)
        yellowBannerPixels += bottom[i] > 200 && bottom[i + 1] > 200 && bottom[i + 2] < 100;
    stopTimer(w);
    zarnia::pushKey(w, 'q');
    return false;
}

bool darkPicture() {
    helpWindow->activate(true);
    glColor3f(0.1f, 0.1f, 0.2f);
    helpWindow->clear(false);
    return true;  // saved and presented
}

TEST(HelpBoxTest, ShowsUntilOneKeyAndLeavesTheWindowAsItWas) {
    Window w(nullptr, 60, 60, 640, 480);
    helpWindow = &w;
    w.onDraw = darkPicture;
    w.draw();
    drain();
    auto before = screenPixels(w, 0, 0, 640, 480);

    const char* lines[] = {"Sea", ":", "Вычислительный эксперимент", "штормового маневрирования",
                           nullptr};
    const char* keys[] = {"F1 -", " краткая справка", "F4  ", "настройка волнового режима",
                          nullptr};
    const char* more[] = {"<8/2>", " ± два узла вперёд/обратно", nullptr};
    setTimer(&w, 60, lookAndPress);
    helpBox(&w, lines, keys, more, 1, 1);
    // While it waited: the box at the top left over the dark picture, the banner at the bottom.
    EXPECT_GT(boxCorner.b, 150) << boxCorner.r << " " << boxCorner.g << " " << boxCorner.b;
    EXPECT_GT(yellowBannerPixels, 10);
    // Returned after one key; the window shows its picture again.
    EXPECT_EQ(getKey(&w), 0);
    auto after = screenPixels(w, 0, 0, 640, 480);
    EXPECT_EQ(before, after);
    EXPECT_EQ(w.next, nullptr);  // the box is gone from the chain
}

// The box's extent on the screen, read along a row near its top while it waits.
int boxLeft = -1, boxRight = -1;
bool measureAndPress(Window* w) {
    auto row = screenPixels(*w, 0, w->height - 20, w->width, 1);
    boxLeft = boxRight = -1;
    for (int x = 0; x < w->width; ++x)
        if (row[static_cast<std::size_t>(x) * 4] > 80) {
            if (boxLeft < 0) boxLeft = x;
            boxRight = x;
        }
    stopTimer(w);
    zarnia::pushKey(w, 'q');
    return false;
}

TEST(HelpBoxTest, KeyHintsWiderThanTheTitleFitInTheBox) {
    Window w(nullptr, 60, 60, 900, 480);
    helpWindow = &w;
    w.onDraw = darkPicture;
    w.draw();
    drain();
    // A short title; the longest hint row of the hull window's help is far wider.
    const char* lines[] = {"Ship", " ", "   теория", nullptr};
    const char* keys[] = {"F1 ", "- краткая справка", nullptr};
    const char* more[] = {"<стрелки•leftMouse>", "ориентация", "<+Ctrl•(roll)>",
                          " дальность, наклон", nullptr};
    int needed = 0;
    {
        Place probe(&w, 0);
        setFont(&probe, 0, "Century", 600, false);
        int cw = probe.effectiveFont()->charWidth;
        // From the second column to the end of the description, and the box's frame.
        for (int i = 0; more[i]; i += 2)
            needed = std::max(needed, cw + textExtent(&probe, more[i], false).width +
                                          textExtent(&probe, more[i + 1], false).width + 3);
    }
    setTimer(&w, 60, measureAndPress);
    helpBox(&w, lines, keys, more, 1, 1);
    ASSERT_GE(boxLeft, 0);
    EXPECT_GE(boxRight - boxLeft + 1, needed);
}

TEST(MenuDemoTest, DemoShowsAMenuWithItsFocusedField) {
    char folder[] = "/tmp/zarnia_menu_demo_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string prefix = std::string(folder) + "/shot";
    std::string command = std::string(WINDOW_DEMO_BINARY) + " --snapshot " + prefix;
    ASSERT_EQ(std::system(command.c_str()), 0);
    // The text window's picture: a binary PPM, its focused field the only yellow in it.
    std::ifstream in(prefix + "-text.ppm", std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maxValue = 0;
    in >> magic >> width >> height >> maxValue;
    in.get();
    std::string rgb((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(rgb.size(), static_cast<std::size_t>(width) * height * 3);
    int yellowPixels = 0;
    for (std::size_t i = 0; i < rgb.size(); i += 3)
        yellowPixels += static_cast<unsigned char>(rgb[i]) == 255 &&
                        static_cast<unsigned char>(rgb[i + 1]) == 255 && rgb[i + 2] == 0;
    EXPECT_GT(yellowPixels, 500);
    std::remove((prefix + "-text.ppm").c_str());
    std::remove((prefix + "-view.ppm").c_str());
    rmdir(folder);
}

}  // namespace
}  // namespace windowtest
