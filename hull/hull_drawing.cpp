/*
 * Supplies the Russian captions for four drawing modes and two edge settings, each picked by array
 * index; the drawing functions return at once, leave their arguments untouched, and drawHull
 * always gives false.
 */
#include "hull/hull_drawing.h"

#include "experiment/experiment.h"
#include "hull/hull_view.h"

namespace zarnia {

const char* const DrawModeNames[4] = {
    "Полупрозрачная тень, гидростатические отметки",
    "Контуры шпангоутов при поверхности ватерлинии",
    "Смоченная обшивка под поверхностью ватерлинии",
    "Обшивка корабельного корпуса и надводный борт",
};
const char* const DrawEdgesNames[2] = {
    "Контуры рёбер триангуляционного покрытия",
    "Закрашиваемая поверхность корабельной обшивки",
};

bool drawHull(HullView&) { return false; }
void drawShipScene(Experiment&, View&, SceneKind) {}
void drawSeaReference(Experiment&) {}

}  // namespace zarnia
