#include "experiment/helm_keys.h"

#include "hull/hull_view.h"
#include "sea/sea_view.h"

namespace zarnia {

bool seaKeys(SeaView& view, int code) { return view.View::keyboard(code); }
bool hullKeys(HullView& view, int code) { return view.View::keyboard(code); }
bool helmKeys(Experiment&, int) { return true; }
void toggleWaves(Experiment&) {}
bool confirmEnd(const char*, const char*, Window*) { return false; }

}  // namespace zarnia
