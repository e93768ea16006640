#include "window/question_box.h"

#include <string>
#include <vector>

#include "console/text.h"
#include "window/place.h"
#include "window/text_menu.h"

namespace zarnia {

namespace {

// The panel stands a little in from the window's top-left corner.
constexpr int BoxColumn = 4, BoxRow = 3;
// Longer lines of a message are broken at a blank before this many characters.
constexpr int WrapColumns = 64;

// The text as panel lines: its own lines, tabs as blanks, long ones broken between words.
std::vector<std::string> panelLines(const char* text) {
    std::vector<std::string> lines;
    std::string line;
    auto flush = [&] {
        // Break at the last blank that keeps the line short enough, else where it is too long.
        while (charCount(line.c_str()) > WrapColumns) {
            std::size_t cut = std::string::npos, at = 0;
            for (int n = 0; at < line.size() && n <= WrapColumns; ++n) {
                if (line[at] == ' ') cut = at;
                at += cp1251Char(line.c_str() + at).next - (line.c_str() + at);
            }
            if (cut == std::string::npos || cut == 0) cut = at;
            lines.push_back(line.substr(0, cut));
            line.erase(0, line[cut] == ' ' ? cut + 1 : cut);
        }
        lines.push_back(line);
        line.clear();
    };
    for (const char* p = text ? text : ""; *p; ++p) {
        if (*p == '\n') {
            flush();
        } else if (*p == '\t') {
            line += "    ";
        } else {
            line += *p;
        }
    }
    flush();
    return lines;
}

// Escape and a closed window as panel answers.
constexpr int Cancelled = -1, Closed = -2;
// A message longer than this many lines shows its first ones (the menu's indices stay below
// Escape's code).
constexpr std::size_t MostLines = 20;

// A panel of the caption, the text's lines and the answers on one line below; the number of the
// answer chosen (0 the first), Cancelled or Closed.
int panel(Window& window, const char* caption, const char* text,
          const std::vector<const char*>& answers) {
    if (!window.window) return Closed;
    std::vector<std::string> lines = panelLines(text);
    if (lines.size() > MostLines) {
        lines.resize(MostLines);
        lines.back() += " …";
    }
    std::vector<MenuItem> items;
    items.push_back({1, 0, 0, 0, caption, nullptr, 0});
    for (std::size_t i = 0; i < lines.size(); ++i)
        items.push_back({static_cast<std::uint8_t>(i == 0 ? 2 : 1), 0, 0, 0, lines[i].c_str(),
                         nullptr, 0});
    int first = static_cast<int>(items.size());
    for (std::size_t i = 0; i < answers.size(); ++i) {
        std::uint8_t width = static_cast<std::uint8_t>(charCount(answers[i]));
        items.push_back({static_cast<std::uint8_t>(i == 0 ? 2 : 0), 0, width, 0, answers[i],
                         nullptr, 0});
    }
    TextMenu box(items.data(), static_cast<int>(items.size()), &window, BoxColumn, BoxRow);
    int answer = box.answer(first);
    if (answer == 0 || !window.window) return Closed;
    if (answer < first || answer >= static_cast<int>(items.size())) return Cancelled;
    return answer - first;
}

}  // namespace

bool askInWindow(Window& window, const char* caption, const char* text) {
    // OK has the focus.
    return panel(window, caption, text, {"  OK  ", " Отмена "}) == 0;
}

bool tellInWindow(Window& window, const char* caption, const char* text) {
    return panel(window, caption, text, {"  OK  "}) != Closed;
}

}  // namespace zarnia
