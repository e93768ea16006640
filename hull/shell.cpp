#include "hull/shell.h"

#include "hull/hull.h"

namespace zarnia {

// For now the frames stay as read; the plating comes with the shell builder.
void buildHullGeometry(Hull& hull, PointList&, PointList&) {
    hull.shell.assign(static_cast<std::size_t>(hull.frameCount) + 1, ShellStrip{});
}

}  // namespace zarnia
