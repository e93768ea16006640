// A yes-or-no question inside a window, for where the system's box cannot be shown (a display
// without a desktop's dialog services): a framed panel with the caption, the text and the two
// answers, Enter for OK and Escape for Cancel.
#pragma once

namespace zarnia {

class Window;

// Asks in the window; true for OK. The sea and the pictures go on behind it.
bool askInWindow(Window& window, const char* caption, const char* text);

}  // namespace zarnia
