// Questions and messages inside a window, drawn with the program's own glyphs: a framed panel with
// the caption, the text and the answers. The system's box draws with the display's core fonts,
// which often have no Cyrillic, so it serves only where no window exists.
#pragma once

namespace zarnia {

class Window;

// Asks in the window; true for OK (Enter), false for Cancel (Escape) or a closed window. The sea
// and the pictures go on behind it.
bool askInWindow(Window& window, const char* caption, const char* text);
// Shows the message in the window until Enter, Escape or a click; false when the window is
// closed meanwhile.
bool tellInWindow(Window& window, const char* caption, const char* text);

}  // namespace zarnia
