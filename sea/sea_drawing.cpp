/*
 * Names the four colourings and four water pictures and unpacks both choices from the sea mode;
 * the drawing calls have empty bodies or return false, 0 or an empty buffer.
 */
#include "sea/sea_drawing.h"

#include "experiment/experiment.h"
#include "sea/sea_view.h"

namespace zarnia {

const char* const ColouringNames[4] = {
    "Раскраска сине-зелёно-пенных склонов",
    "Сеточное покрытие в цветовой палитре",
    "Разреженная сетка, сто контуров волн",
    "Профили волнения по курсу и траверзу",
};
const char* const WaterNames[4] = {
    "Тёмная вода с освещёнными оттенками ",
    "Светлая вода с выделением ватерлинии",
    "Тёмная вода + три слоя исходных волн",
    "Светлая вода с послойным разложением",
};

// The mask keeps the result within the indices of ColouringNames: mode 45 (5 + 8 + 32) gives
// colouring 1.
int colouringOf(int seaMode) { return (seaMode >> 3) & 3; }
int waterOf(int seaMode) { return (seaMode >> 5) & 3; }

bool drawSea(SeaView&) { return false; }
int colourLevel(const WaveTrain&, double) { return 0; }
void fillTrainGrid(WaveTrain&, double) {}
void seaColours(const Field&) {}
const std::vector<int>& colourBuffer() {
    static std::vector<int> none;
    return none;
}
void drawTrainGrid(const Field&, const WaveTrain&, double, int, bool) {}

}  // namespace zarnia
