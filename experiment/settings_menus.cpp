#include "experiment/settings_menus.h"

#include "hull/hull_view.h"
#include "sea/sea_view.h"

namespace zarnia {

void seaMenu(SeaView&) {}
void hullMenu(HullView&) {}
void hydroModelMenu(Experiment&, Window&) {}

}  // namespace zarnia
