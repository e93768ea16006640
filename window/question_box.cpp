#include "window/question_box.h"

#include "window/place.h"
#include "window/text_menu.h"

namespace zarnia {

namespace {

// The panel stands a little in from the window's top-left corner.
constexpr int BoxColumn = 4, BoxRow = 3;

}  // namespace

bool askInWindow(Window& window, const char* caption, const char* text) {
    if (!window.window) return false;
    // The caption, the question, then the answers on one line; OK has the focus.
    MenuItem items[4];
    items[0] = {1, 0, 0, 0, caption, nullptr, 0};
    items[1] = {2, 0, 0, 0, text, nullptr, 0};
    items[2] = {2, 0, 6, 0, "  OK  ", nullptr, 0};
    items[3] = {0, 0, 8, 0, " Отмена ", nullptr, 0};
    constexpr int Ok = 2;
    TextMenu box(items, 4, &window, BoxColumn, BoxRow);
    int answer = box.answer(Ok);
    return answer == Ok;
}

}  // namespace zarnia
