// Text menus: a framed panel in an OpenGL window with text lines, action entries and editable
// value fields (integers, reals, strings, angles), answered with the keyboard and the mouse; and
// the help box, a framed list of text lines and key hints shown until a key is pressed.
//
// A menu is laid out in character cells of its own font ("Courier New", 20 pixels, weight 550).
// Each entry's text is its label followed by a printf conversion for its value; the field of an
// entry is the part from the conversion on, `width` characters wide.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "window/place.h"

namespace zarnia {

// Kinds of entries, set when an entry is formatted: strings and actions, angles, otherwise the
// lower-case conversion letter of the format; LongKind is added for the "l" length modifier.
constexpr std::uint8_t StringKind = 's';
constexpr std::uint8_t AngleKind = ':';
constexpr std::uint8_t LongKind = 128;

// Capacity of the display line and of the edit line, terminator included.
constexpr std::size_t MenuLineCapacity = 256;

// One entry of a menu. The array belongs to the caller; the menu rewrites row, column, width and
// kind while laying it out.
struct MenuItem {
    // Line of the entry (counted from 1 at the panel's top); with automatic layout, the step from
    // the previous entry: 0 the same line, 1 the next, 2 after an empty line.
    std::uint8_t row = 0;
    // Column of the entry's first character; 0 in the first entry asks for automatic layout.
    std::uint8_t column = 0;
    // Width of the field in characters; 0 for a plain text line, which cannot be selected.
    std::uint8_t width = 0;
    std::uint8_t kind = 0;
    // Label and printf format, e.g. "Осадка: %6.2lf"; a text ending in "%-2°" (a precision digit
    // and the degree sign) shows an angle in degrees and minutes.
    const char* text = nullptr;
    // The variable shown and edited: a 32-bit integer, a float (conversion without "l"), a double
    // (with "l", and angles) or a character buffer (conversion "s"); null for text lines and
    // action entries.
    void* value = nullptr;
    // Bytes of a string field's buffer, terminator included. 0 takes 2 × width + 1: room for
    // the field's width in two-byte letters and the terminator. A commit never writes more.
    std::size_t capacity = 0;
};

class TextMenu : private Place {
  public:
    // A menu in the window of place, at column and row of that window counted in the menu's
    // cells as for setArea (≤ 0 from the right or bottom edge).
    TextMenu(MenuItem* items, int count, Place* place, int column, int row);
    ~TextMenu() override = default;

    // Runs the menu until the user confirms (the entry's index: Enter, a blank on an action
    // entry, a left click), cancels (27: Escape, a right click) or the window closes (0); −1 when
    // no entry can be selected. start 0…count − 1 focuses that entry first; a negative start
    // keeps the focus of the previous run.
    int answer(int start);

    // Formats entry index into the display line (label and field, exactly label + width
    // characters) and returns the label's length in characters.
    int formatItem(int index);
    // Places the entries (once): rows and columns, and the size of the content.
    void layOut();

    // Draws the panel, the entries and the focused field with its cursor, and shows it.
    bool draw() override;
    // Focuses the field under the mouse, with the cursor at the character pointed at.
    bool mouseHover(int x, int y) override;
    // A left click on a field confirms it, a right click cancels; holding a button repeats
    // nothing.
    bool mouseButtons(unsigned buttons, int x, int y) override;

    // The panel as an area of its window.
    const Place& area() const { return *this; }

    MenuItem* items = nullptr;
    int count = 0;
    int menuRow = 0, menuColumn = 0;  // position of the panel in cells, as for setArea
    int columns = 1, rows = 1;        // size of the content in cells
    int current = 0;                  // entry with the focus
    int editing = -1;                 // entry whose field is being edited, −1 when none
    int cursor = 0;                   // character position of the edit cursor in the field
    bool laidOut = false;
    // Asked before a number typed into entry index is stored, with the number read and the text
    // typed: false leaves the variable as it was (the owner says why). A number that is not
    // finite is never stored, whatever the answer. Without it every finite number is taken.
    std::function<bool(int index, double value, const char* typed)> accept;

  private:
    bool selectable(int index) const;
    // The next selectable entry from index in direction step (cyclic), or −1.
    int nextSelectable(int index, int step) const;
    // The entry whose field lies under the mouse position, or −1; its label length in label.
    int entryAt(int x, int y, int& label);
    // Stores the edit line into entry index's variable and ends the edit.
    void commit(int index);
    // Copies the field of the focused entry, as shown, into the edit line.
    void takeFieldIntoEditLine();
};

// The display line and the edit line shared by all menus (UTF-8, terminated).
const char* menuDisplayLine();
const char* menuEditLine();

// Shows a help box in the window at column and row (cells of its font, as for setArea) until the
// next key, then removes it. lines: the title, a text continuing it on the same line, then further
// lines; keys and moreKeys: pairs of a key name and its description. Each list ends with a null
// pointer; any list may be null.
void helpBox(Window* window, const char* const* lines, const char* const* keys,
             const char* const* moreKeys, int column, int row);

}  // namespace zarnia
