// Demo of the window framework (being written).
#include "window/view.h"

int main() {
    zarnia::View view("Demo", 0, 0, 640, 480, 0);
    while (zarnia::anyAlive(&view)) zarnia::runClock(250, nullptr, 0);
    return 0;
}
