#include "window/text_menu.h"

#include <GL/gl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "console/clock.h"
#include "console/text.h"
#include "window/drawing.h"
#include "window/events.h"
#include "window/font.h"
#include "window/platform.h"

namespace zarnia {

namespace {

// The display line (an entry's label and field as shown) and the edit line (the field being
// typed into), shared by all menus. Every write to them is bounded by their capacity.
char displayLine[MenuLineCapacity];
char editLine[MenuLineCapacity];
// The mouse buttons last acted on: holding a button repeats nothing.
unsigned lastButtons = 0;

// The menu's font.
constexpr int MenuFontHeight = 20;
constexpr int MenuFontWeight = 550;
constexpr const char* MenuFontFace = "Courier New";
// Mouse lines are counted from this many pixels below the panel's top.
constexpr int MouseLineOffset = 8;

// The help box's font: the height derived from the screen.
constexpr const char* HelpFontFace = "Century";
constexpr int HelpFontWeight = 600;
constexpr const char* HelpBanner = " любая клавиша — продолжить ";

constexpr const char* DegreeSign = "°";

// Characters of text before the position end.
int charsBefore(const char* text, const char* end) {
    int n = 0;
    for (const char* p = text; p < end && *p;) {
        DecodedChar c = decodeChar(p);
        if (c.count == 0) break;
        p = c.next;
        ++n;
    }
    return n;
}

// Appends whole characters of text to the line while they fit its capacity.
void appendBounded(char* line, std::size_t capacity, const char* text, std::size_t maxBytes) {
    std::size_t length = std::strlen(line);
    const char* p = text;
    const char* end = text + maxBytes;
    while (p < end && *p) {
        DecodedChar c = decodeChar(p);
        if (c.count == 0) break;
        auto bytes = static_cast<std::size_t>(c.next - p);
        if (p + bytes > end || length + bytes + 1 > capacity) break;
        std::memcpy(line + length, p, bytes);
        length += bytes;
        p = c.next;
    }
    line[length] = '\0';
}

// Cuts the line after n characters, or pads it with blanks to n characters as far as it fits.
void cutOrPad(char* line, std::size_t capacity, int n) {
    char* end = charAt(line, n);
    if (*end) {
        *end = '\0';
        return;
    }
    std::size_t length = std::strlen(line);
    for (int have = charCount(line); have < n && length + 1 < capacity; ++have)
        line[length++] = ' ';
    line[length] = '\0';
}

// Bytes of a string field's buffer.
std::size_t stringCapacity(const MenuItem& item) {
    return item.capacity ? item.capacity : 2 * static_cast<std::size_t>(item.width) + 1;
}

bool hasDigit(const char* text) {
    for (const char* p = text; *p; ++p)
        if (*p >= '0' && *p <= '9') return true;
    return false;
}

bool isRealLetter(int letter) {
    return letter == 'e' || letter == 'f' || letter == 'g' || letter == 'a';
}

}  // namespace

const char* menuDisplayLine() {
    return displayLine;
}

const char* menuEditLine() {
    return editLine;
}

// ---- TextMenu ----------------------------------------------------------------------------------

TextMenu::TextMenu(MenuItem* entries, int entryCount, Place* place, int column, int row)
    : Place(place ? place->window : nullptr, SavePicture),
      items(entries),
      count(entries ? entryCount : 0),
      menuRow(row),
      menuColumn(column) {
    setFont(this, MenuFontHeight, MenuFontFace, MenuFontWeight, false);
}

bool TextMenu::selectable(int index) const {
    return index >= 0 && index < count && items[index].width != 0;
}

int TextMenu::nextSelectable(int index, int step) const {
    for (int n = 1; n <= count; ++n) {
        int i = ((index + step * n) % count + count) % count;
        if (selectable(i)) return i;
    }
    return -1;
}

int TextMenu::formatItem(int index) {
    displayLine[0] = '\0';
    if (index < 0 || index >= count) return 0;
    MenuItem& item = items[index];
    item.kind = StringKind;
    const char* text = item.text ? item.text : "";
    // Only an entry with a value has a conversion: a text line or an action shows every "%".
    const char* percent = item.value ? std::strchr(text, '%') : nullptr;
    int label = percent ? charsBefore(text, percent) : charCount(text);
    std::size_t length = std::strlen(text);

    if (item.value && !percent) {
        // A label followed by the string.
        appendBounded(displayLine, MenuLineCapacity, text, length);
        appendBounded(displayLine, MenuLineCapacity, static_cast<const char*>(item.value),
                      stringCapacity(item));
    } else if (item.value && length >= std::strlen(DegreeSign) &&
               std::strcmp(text + length - std::strlen(DegreeSign), DegreeSign) == 0) {
        // An angle: "%-2°" is precision −2 (degrees, minutes and hundredths of a minute).
        item.kind = AngleKind;
        char digit = text[length - std::strlen(DegreeSign) - 1];
        int precision = 0;
        if (digit >= '0' && digit <= '3') {
            precision = digit - '0';
            if (percent[1] == '-') precision = -precision;
        }
        appendBounded(displayLine, MenuLineCapacity, text,
                      static_cast<std::size_t>(percent - text));
        appendBounded(displayLine, MenuLineCapacity,
                      angleText(*static_cast<const double*>(item.value), precision, DegreeSign),
                      MenuLineCapacity);
    } else if (item.value) {
        // One printf conversion, its letter the last character of the text.
        int letter = std::tolower(static_cast<unsigned char>(text[length - 1]));
        bool isLong = length >= 2 && text[length - 2] == 'l';
        item.kind = static_cast<std::uint8_t>(letter | (isLong ? LongKind : 0));
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        if (isRealLetter(letter)) {
            double v = isLong ? *static_cast<const double*>(item.value)
                              : *static_cast<const float*>(item.value);
            std::snprintf(displayLine, MenuLineCapacity, text, v);
        } else if (letter == 's') {
            // The buffer is read no further than its capacity, terminated or not.
            const char* buffer = static_cast<const char*>(item.value);
            std::string s(buffer, strnlen(buffer, stringCapacity(item)));
            std::snprintf(displayLine, MenuLineCapacity, text, s.c_str());
        } else {
            std::int32_t v = *static_cast<const std::int32_t*>(item.value);
            // With "l" the conversion reads a long: the 32-bit value is widened to one.
            if (isLong) {
                std::snprintf(displayLine, MenuLineCapacity, text, static_cast<long>(v));
            } else {
                std::snprintf(displayLine, MenuLineCapacity, text, v);
            }
        }
#pragma GCC diagnostic pop
    } else {
        appendBounded(displayLine, MenuLineCapacity, text, length);
        if (item.width != 0) {
            // An action entry: the whole text is its field.
            item.width = static_cast<std::uint8_t>(std::clamp(label, int{item.width}, 255));
            label = 0;
        }
    }
    cutOrPad(displayLine, MenuLineCapacity, label + item.width);
    return label;
}

void TextMenu::layOut() {
    laidOut = true;
    if (count <= 0) return;
    // Automatic layout: each row is a step from the line before; entries on one line follow
    // one another, label and field.
    bool automatic = items[0].column == 0;
    int line = rows, column = 0;
    int widest = 0, lowest = 1;
    for (int i = 0; i < count; ++i) {
        MenuItem& item = items[i];
        int label = formatItem(i);
        if (automatic) {
            item.row = static_cast<std::uint8_t>(item.row + line);
            if (item.row != line) {
                line = item.row;
                column = 0;
            }
            item.column = static_cast<std::uint8_t>(column + 1);
            column += item.width + label;
        } else {
            line = item.row;
            column = item.column - 1 + item.width + label;
        }
        widest = std::max(widest, column);
        lowest = std::max(lowest, line);
    }
    columns = widest;
    rows = lowest;
}

void TextMenu::takeFieldIntoEditLine() {
    int label = formatItem(current);
    editLine[0] = '\0';
    appendBounded(editLine, MenuLineCapacity, charAt(displayLine, label), MenuLineCapacity);
}

void TextMenu::commit(int index) {
    editing = -1;
    if (index < 0 || index >= count || !items[index].value) return;
    MenuItem& item = items[index];
    formatItem(index);
    void* value = item.value;
    int letter = item.kind & ~LongKind;
    bool isLong = (item.kind & LongKind) != 0;
    // A number is stored only when it is finite and the menu's owner takes it.
    auto taken = [&](double v) {
        bool accepted = !accept || accept(index, v, editLine);
        return accepted && std::isfinite(v);
    };
    if (item.kind == AngleKind) {
        // A text without a single digit is no angle: the value stays.
        if (hasDigit(editLine)) {
            double v = *static_cast<double*>(value);
            parseAngle(editLine, v);
            if (taken(v)) *static_cast<double*>(value) = v;
        }
    } else if (letter == 's') {
        // The field with its trailing blanks, as many whole characters as the buffer holds.
        char* buffer = static_cast<char*>(value);
        std::size_t capacity = stringCapacity(item);
        if (capacity == 0) return;
        buffer[0] = '\0';
        appendBounded(buffer, capacity, editLine, MenuLineCapacity);
    } else if (isRealLetter(letter)) {
        if (isLong) {
            double v = 0;
            if (std::sscanf(editLine, "%lf", &v) == 1 && taken(v))
                *static_cast<double*>(value) = v;
        } else {
            float v = 0;
            if (std::sscanf(editLine, "%f", &v) == 1 && taken(v)) *static_cast<float*>(value) = v;
        }
    } else if (letter == 'd' || letter == 'i') {
        long long v = 0;
        if (std::sscanf(editLine, letter == 'd' ? "%lld" : "%lli", &v) == 1 &&
            taken(static_cast<double>(v)))
            *static_cast<std::int32_t*>(value) = static_cast<std::int32_t>(v);
    } else if (letter == 'u' || letter == 'x' || letter == 'o') {
        unsigned long long v = 0;
        const char* format = letter == 'u' ? "%llu" : letter == 'x' ? "%llx" : "%llo";
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        if (std::sscanf(editLine, format, &v) == 1 && taken(static_cast<double>(v)))
            *static_cast<std::int32_t*>(value) = static_cast<std::int32_t>(v);
#pragma GCC diagnostic pop
    }
}

int TextMenu::answer(int start) {
    Window* w = window;
    if (!w) return 0;
    editing = -1;
    cursor = 0;
    w->keyRead = w->keyWrite;
    if (!laidOut) layOut();
    if (start >= 0 && start < count) current = start;
    if (current < 0 || current >= count) current = 0;
    if (!selectable(current)) current = nextSelectable(current, 1);
    if (current < 0) {
        current = 0;
        return -1;
    }

    int key = 0;
    for (;;) {
        const MenuItem& item = items[current];
        int last = item.value ? item.width - 1 : 1;
        cursor = std::clamp(cursor, 0, std::max(last, 0));
        bool insert = insertToggled();
        bool finished = false;
        bool beingEdited = editing == current;
        // Tab with Shift goes back; the modifiers are those recorded with the key.
        if (key == KeyTab) key = (w->keys[w->keyRead].modifiers & ShiftKeys) ? KeyUp : KeyDown;
        if (key == KeyLeft) {
            if (cursor > 0) {
                --cursor;
            } else if (!beingEdited) {
                key = KeyUp;
            }
        } else if (key == KeyRight) {
            if (cursor < last) {
                ++cursor;
            } else if (!beingEdited) {
                key = KeyDown;
            }
        }
        switch (key) {
            case KeyUp:
                current = nextSelectable(current, -1);
                break;
            case KeyDown:
                current = nextSelectable(current, 1);
                break;
            case KeyEnter:
                if (editing >= 0) commit(editing);
                finished = true;
                break;
            case KeyEscape:
                if (editing >= 0) {
                    editing = -1;  // the field shows the variable again
                } else {
                    current = KeyEscape;
                    finished = true;
                }
                break;
            case KeyBackspace:
            case KeyDelete:
                if (!item.value) break;
                if (key == KeyBackspace && cursor > 0) --cursor;
                {
                    // The field keeps its length: a blank comes in at its end.
                    std::size_t before = std::strlen(editLine);
                    putChar(editLine, MenuLineCapacity, cursor, "", false);
                    if (std::strlen(editLine) != before)
                        putChar(editLine, MenuLineCapacity, -1, " ", false);
                }
                editing = current;
                break;
            default:
                if (key == ' ' && !item.value) {
                    // The blank chooses an action entry as Enter does.
                    editing = -1;
                    finished = true;
                } else if (key > ' ' - 1 && key < 256 && item.value) {
                    const char* typed = cp1251ToUtf8(static_cast<unsigned char>(key));
                    if (!putChar(editLine, MenuLineCapacity, cursor, typed, insert))
                        platform::beep();
                    editing = current;
                    if (cursor < last) ++cursor;
                }
                break;
        }
        if (finished) break;
        // The focus moved away from the field being edited: it returns there and the edit is
        // stored.
        if (editing >= 0 && editing != current) {
            current = editing;
            commit(editing);
        }
        draw();
        key = waitKey(w);
        if (key == 0) return 0;
    }
    draw();
    return current;
}

bool TextMenu::draw() {
    Window* w = window;
    if (!w) return false;
    ContextScope scope(w);
    const Font* f = effectiveFont();
    if (!scope.ok() || !f) return false;
    int cw = f->charWidth, lh = f->lineHeight;

    setArea(menuColumn, menuRow, columns + 2, rows + 2);
    activate(true);
    beginFlat(true);
    glDisable(GL_FOG);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_POLYGON_SMOOTH);  // no seams along the diagonals of the panels
    // Cells: x counts characters from the left, y lines down from the top of the panel.
    glTranslated(0, height, 0);
    glScaled(cw, -lh, 1);

    glColor4d(0.6, 0.8, 1, 0.6);
    rectangle(Point{0, 0, 0}, Point{columns + 2.0, rows + 2.0, 0}, true);
    glColor4d(1, 1, 0.8, 0.94);
    rectangle(Point{0.3, 0.3, 0}, Point{columns + 1.7, rows + 1.5, 0}, true);

    bool insert = insertToggled();
    for (int i = 0; i < count; ++i) {
        const MenuItem& item = items[i];
        int label = formatItem(i);
        glColor3d(0, 0.25, 0.5);
        writeAt(this, item.column + 1, item.row + 1, "%s", displayLine);
        if (item.width == 0) continue;

        // The field: yellow with the focus, greenish while edited, white otherwise.
        double x0 = item.column + label, top = item.row;
        glColor3d(editing == i ? 0.7 : 1, 1, current == i ? 0 : 1);
        rectangle(Point{x0, top + 0.2, 0}, Point{x0 + item.width, top + 1, 0}, true);
        glColor3d(0, 0, 0.75);
        writeAt(this, item.column + label + 1, item.row + 1, "%s",
                editing == i ? editLine : charAt(displayLine, label));

        if (i == current && item.value) {
            // The cursor: a bar before the character in insert mode, else under it.
            double c = std::clamp(cursor, 0, std::max(item.width - 1, 0));
            glColor3d(1, 0, 0);
            glBegin(GL_LINES);
            glVertex2d(x0 + c - 0.1, top + 1.1);
            if (insert) {
                glVertex2d(x0 + c - 0.1, top);
            } else {
                glVertex2d(x0 + c + 1, top + 1.1);
            }
            glEnd();
            if (editing < 0) takeFieldIntoEditLine();
        }
    }
    endFlat();
    show();
    return false;
}

int TextMenu::entryAt(int px, int py, int& label) {
    const Font* f = effectiveFont();
    if (!f || f->charWidth <= 0 || f->lineHeight <= 0) return -1;
    int cx = px / f->charWidth;
    int line = (py - MouseLineOffset) / f->lineHeight + 1;
    for (int i = 0; i < count; ++i) {
        const MenuItem& item = items[i];
        // Only fields answer the mouse; text lines cannot be chosen.
        if (item.width == 0 || line != item.row + 1) continue;
        int l = formatItem(i);
        int start = l + item.column;
        if (start <= cx && cx <= start + item.width) {
            label = l;
            return i;
        }
    }
    return -1;
}

bool TextMenu::mouseHover(int px, int py) {
    if (!laidOut) return Place::mouseHover(px, py);
    int label = 0;
    int i = entryAt(px, py, label);
    if (i >= 0) {
        // Moving to another field stores an edit under way first.
        if (i != current && editing >= 0) commit(editing);
        const Font* f = effectiveFont();
        current = i;
        cursor = std::clamp(px / f->charWidth - (label + items[i].column), 0,
                            std::max(items[i].width - 1, 0));
    }
    draw();
    lastButtons = 0;
    return true;
}

bool TextMenu::mouseButtons(unsigned held, int px, int py) {
    if (!laidOut) return Place::mouseButtons(held, px, py);
    if (held == lastButtons) return true;
    int label = 0;
    int i = entryAt(px, py, label);
    if (i < 0) return true;
    if (held == 1) {
        if (i != current && editing >= 0) commit(editing);
        current = i;
        draw();
        pushKey(window, KeyEnter);
    } else if (held == 2) {
        pushKey(window, KeyEscape);
    }
    lastButtons = held;
    return true;
}

// ---- Help box ----------------------------------------------------------------------------------

namespace {

int listLength(const char* const* list) {
    int n = 0;
    if (list)
        while (list[n]) ++n;
    return n;
}

// Writes the pairs of a hint list from row on: the names in one colour, the descriptions after
// them in another. Returns the row after the last.
int writeHints(Place* box, const char* const* list, int row, const GLfloat name[3],
               const GLfloat description[3]) {
    int n = listLength(list);
    for (int i = 0; i < n; i += 2, ++row) {
        glColor3fv(name);
        writeAt(box, 2, row, "%s", list[i]);
        if (i + 1 < n) {
            glColor3fv(description);
            write(box, "%s", list[i + 1]);
        }
    }
    return row;
}

}  // namespace

void helpBox(Window* window, const char* const* lines, const char* const* keys,
             const char* const* moreKeys, int column, int row) {
    if (!window || !window->window) return;
    Place box(window, SavePicture);
    window->keyRead = window->keyWrite;
    setFont(&box, 0, HelpFontFace, HelpFontWeight, false);
    const Font* f = box.effectiveFont();
    if (!f || f->charWidth <= 0) return;
    int cw = f->charWidth;

    // The title's width, and the content's: the further lines stand right of the title.
    int lineCount = listLength(lines);
    const char* title = lineCount > 0 ? lines[0] : "";
    int t = textExtent(&box, title, false).width + 1;
    int contentWidth = 0;
    for (int i = 1; i < lineCount; ++i)
        contentWidth = std::max(contentWidth, textExtent(&box, lines[i], false).width + t + 1);
    int keyCount = listLength(keys), moreCount = listLength(moreKeys);
    // A hint row, name and description, starts one column in (as the title does) and may be
    // wider than any line of the title.
    for (const char* const* list : {keys, moreKeys})
        for (int i = 0, n = listLength(list); i < n; i += 2) {
            int hint = textExtent(&box, list[i], false).width + 1;
            if (i + 1 < n) hint += textExtent(&box, list[i + 1], false).width;
            contentWidth = std::max(contentWidth, hint);
        }
    int lists = (keyCount > 0) + (moreCount > 0);
    box.setArea(column, row, (contentWidth + 4) / cw + 3,
                lineCount + (keyCount + 1) / 2 + (moreCount + 1) / 2 + lists + 1);

    box.activate(true);
    box.beginFlat(true);
    glDisable(GL_FOG);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_POLYGON_SMOOTH);
    glColor4d(0.6, 0.8, 1, 0.6);
    rectangle(Point{0, 0, 0}, Point{double(box.width), double(box.height), 0}, true);
    glColor4d(0.98, 0.98, 0.9, 0.8);
    rectangle(Point{3, 12, 0}, Point{box.width - 3.0, box.height - 3.0, 0}, true);

    if (lineCount > 0) {
        glColor3d(0, 0, 0.8);
        writeAt(&box, 2, 2, "%s", title);
        glColor3d(0, 0, 0);
        if (lineCount > 1) write(&box, "%s", lines[1]);
        for (int i = 2; i < lineCount; ++i) writeAt(&box, t / cw + 2, i + 1, "%s", lines[i]);
    }
    const GLfloat black[3] = {0, 0, 0}, blueText[3] = {0, 0, 1};
    const GLfloat greenName[3] = {0, 0.8f, 0}, tealText[3] = {0, 0.6f, 0.6f};
    int next = writeHints(&box, keys, lineCount + 2, black, blueText);
    if (keyCount > 0) ++next;  // one empty row between the lists
    writeHints(&box, moreKeys, next, greenName, tealText);
    box.endFlat();

    // The banner at the window's bottom right; the window's refresh removes it with the box.
    glColor4d(1, 1, 0, 0.8);
    writeAt(window, -1, 0, "%s", HelpBanner);
    box.show();
    window->show();

    waitKey(window);
}

}  // namespace zarnia
