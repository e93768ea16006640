/*
 * Entry points of the instrument overlay that return at once, leaving their arguments unchanged.
 */
#include "hull/instruments.h"

#include "experiment/experiment.h"
#include "window/place.h"
#include "window/view.h"

namespace zarnia {

void drawInstruments(Experiment&, View&, Place&, bool) {}
void drawTrainArrow(const Experiment&, const WaveTrain&, int, Place&) {}

}  // namespace zarnia
