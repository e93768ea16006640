// Demo of the window framework: a text window with several fonts, a status line fed by the keys
// and the mouse, and a 3-D view of a small hull on a moving sea that turns with the arrow keys,
// mouse drags and the wheel (Shift pans, Ctrl zooms and banks, Home resets). In the text window
// F4 opens a menu of editable fields, F3 the file dialog and F1 a help box. Escape in either
// window ends the demo.
//
//   window_demo                    interactive
//   window_demo --snapshot PREFIX  draws both windows with the menu shown in the text window,
//                                  writes PREFIX-text.ppm and PREFIX-view.ppm of what they show,
//                                  and ends
#include <GL/gl.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/clock.h"
#include "console/text.h"
#include "window/colors.h"
#include "window/drawing.h"
#include "window/events.h"
#include "window/file_dialog.h"
#include "window/font.h"
#include "window/place.h"
#include "window/platform.h"
#include "window/text_menu.h"
#include "window/view.h"

namespace {

using namespace zarnia;

constexpr double Pi = 3.14159265358979323846;
// The hull: length, beam and draught in metres; the sea: wave length and height.
constexpr double HullLength = 60;
constexpr double HullBeam = 12;
constexpr double HullDraught = 5;
constexpr double WaveLength = 40;
constexpr double WaveHeight = 2.5;
constexpr unsigned SeaTickMs = 100;

bool finished = false;
Window* textWindow = nullptr;
Place* statusLine = nullptr;
View* view = nullptr;
double wavePhase = 0;

// ---- Text window ----------------------------------------------------------------------------

void drawStatus(const char* text) {
    Place* s = statusLine;
    s->activate(true);
    glColor3f(0.15f, 0.2f, 0.3f);
    s->clear(false);
    glColor3f(1, 1, 0.6f);
    writeAt(s, 1, 1, "%s", text);
    writeAt(s, 0, 1, "Esc — выход ");
    s->show();
}

// ---- Menu, file dialog and help ------------------------------------------------------------

double draught = 6.4;
double waveLength = 120;
std::int32_t stepsPerPeriod = 16;
double course = 22.5;
char shipName[32] = "Зарница";
std::string hullPath = "Zarnia.vsl";

constexpr int OpenHullItem = 8;
MenuItem menuItems[] = {
    {1, 0, 0, 0, "Настройки опыта: Enter — принять, Esc — отказ"},
    {2, 0, 6, 0, "Практическая осадка:    %6.2lf", &draught},
    {0, 0, 0, 0, " м"},
    {1, 0, 6, 0, "Длина волны:            %6.1lf", &waveLength},
    {0, 0, 0, 0, " м"},
    {1, 0, 4, 0, "Шагов на период:          %4d", &stepsPerPeriod},
    {1, 0, 10, 0, "Курс:                 %-2°", &course},
    {1, 0, 12, 0, "Название:          %s", shipName, sizeof shipName},
    {2, 0, 30, 0, "Выбрать файл корпуса…"},
    {1, 0, 30, 0, "Закрыть меню"},
};
constexpr int MenuItemCount = sizeof menuItems / sizeof menuItems[0];

void showSettings(const char* what) {
    char text[160];
    std::string name = shipName;
    trimRight(name);
    std::snprintf(text, sizeof text, "%s: осадка %.2f, волна %.1f, шагов %d, курс%s, «%s»", what,
                  draught, waveLength, stepsPerPeriod, angleText(course, -2, "°"), name.c_str());
    drawStatus(text);
}

void chooseHull() {
    std::FILE* f = openFile(hullPath, "r", "vsl",
                            "Корпус корабля (<плаз>.vsl)\1*.vsl\1Все файлы (<плаз>.*)\1*.*\1\1",
                            "?Корпус корабля");
    if (f) {
        std::fclose(f);
        std::string text = "Выбран файл " + hullPath;
        drawStatus(text.c_str());
    } else {
        drawStatus("Файл не выбран");
    }
}

void runMenu() {
    int choice;
    {
        TextMenu menu(menuItems, MenuItemCount, textWindow, 3, 2);
        choice = menu.answer(-1);
    }
    if (choice == OpenHullItem) {
        chooseHull();
    } else if (choice == KeyEscape) {
        showSettings("Отказ");
    } else if (choice > 0) {
        showSettings("Принято");
    }
}

void help() {
    static const char* const lines[] = {"Zarnia", ": демонстрация окон", "меню, файлы, шрифты",
                                        "и трёхмерный вид", nullptr};
    static const char* const keys[] = {"F1 ", "- эта справка",   "F3 ",  "- выбор файла",
                                       "F4 ", "- меню настроек", nullptr};
    static const char* const moreKeys[] = {"<стрелки> ", "поворот вида", "<Esc> ", "выход",
                                           nullptr};
    helpBox(textWindow, lines, keys, moreKeys, 2, 2);
}

bool textKeys(int code) {
    if (code == KeyEscape) finished = true;
    if (code == KeyF4) {
        runMenu();
        return true;
    }
    if (code == KeyF3) {
        chooseHull();
        return true;
    }
    if (code == KeyF1) {
        help();
        return true;
    }
    char text[80];
    std::snprintf(text, sizeof text, "Клавиша: код %d, модификаторы %u", code,
                  modifiers(textWindow));
    drawStatus(text);
    return true;
}

bool textHover(int x, int y) {
    char text[80];
    std::snprintf(text, sizeof text, "Мышь: x = %d, y = %d", x, y);
    drawStatus(text);
    return false;
}

// The window's own picture: lines in several faces, sizes, weights and slants.
bool drawTexts() {
    Window* w = textWindow;
    w->activate(true);
    glColor3f(0.97f, 0.96f, 0.9f);
    w->clear(false);
    glColor3f(0.1f, 0.2f, 0.5f);
    setFont(w, 26, "Lucida", 600, false);
    writeAt(w, 2, 1, "Мореходные качества корабля");
    glColor3f(0.3f, 0.3f, 0.3f);
    setFont(w, 20, "Times", 400, true);
    writeAt(w, 3, 3, "вычислительный эксперимент\n  в трохоидальных волнах");
    glColor3f(0, 0, 0);
    setFont(w, 18, nullptr, 500, false);
    writeAt(w, 2, 7, "Courier New, 18 px: АБВГДЕЁЖЗИЙ абвгдеёжзий 0123456789");
    write(w, "\nпродолжение строки с той же колонки");
    setFont(w, 18, "Century", 400, false);
    glColor3f(0.5f, 0.1f, 0.1f);
    writeAt(w, 2, 10, "Century: волна «Волна», зыбь «Зыбь», вал «Вал»");
    setFont(w, 14, nullptr, 500, false);
    glColor3f(0, 0.4f, 0);
    writeAt(w, -1, -3, "выровнено вправо\nпо правому краю");
    glColor3f(0.2f, 0.2f, 0.2f);
    writeAt(w, 2, 12, "F4 — меню настроек, F3 — выбор файла, F1 — справка");
    setFont(w, 0, nullptr, DefaultFontWeight, false);  // the screen-derived default again
    return true;  // the framework saves the picture and presents the window
}

// ---- 3-D view -------------------------------------------------------------------------------

double seaLevelAt(double x, double y) {
    return WaveHeight / 2 * std::sin(2 * Pi * (x * 0.8 + y * 0.6) / WaveLength + wavePhase);
}

// Half-section of the hull at station x: the half-breadth at height z (0 at the keel).
double halfBreadth(double x, double z) {
    double along = 1 - std::pow(2 * x / HullLength, 2);
    if (along <= 0) return 0;
    double up = std::sqrt(std::fmin(1.0, z / HullDraught));
    return HullBeam / 2 * along * up;
}

void drawHull() {
    constexpr int Stations = 24, Levels = 8;
    glColor3f(0.75f, 0.35f, 0.2f);
    for (int side = -1; side <= 1; side += 2) {
        for (int k = 0; k < Levels; ++k) {
            double z0 = (HullDraught + 3) * k / Levels, z1 = (HullDraught + 3) * (k + 1) / Levels;
            glBegin(GL_QUAD_STRIP);
            for (int i = 0; i <= Stations; ++i) {
                double x = -HullLength / 2 + HullLength * i / Stations;
                double y0 = side * halfBreadth(x, z0), y1 = side * halfBreadth(x, z1);
                glNormal3d(0, side, 0.3);
                glVertex3d(x, y0, z0 - HullDraught);
                glVertex3d(x, y1, z1 - HullDraught);
            }
            glEnd();
        }
    }
}

void drawSea() {
    constexpr int Cells = 30;
    constexpr double Half = 75;
    glDisable(GL_LIGHTING);
    glColor4f(0.1f, 0.35f, 0.6f, 0.8f);
    for (int j = 0; j <= Cells; ++j) {
        double y = -Half + 2 * Half * j / Cells;
        glBegin(GL_LINE_STRIP);
        for (int i = 0; i <= Cells; ++i) {
            double x = -Half + 2 * Half * i / Cells;
            glVertex3d(x, y, seaLevelAt(x, y));
        }
        glEnd();
        glBegin(GL_LINE_STRIP);
        for (int i = 0; i <= Cells; ++i) {
            double x = -Half + 2 * Half * i / Cells;
            glVertex3d(y, x, seaLevelAt(y, x));
        }
        glEnd();
    }
    glEnable(GL_LIGHTING);
}

// Axes through the midship point and a circle of 40 m around it on the calm-water plane.
void drawAxes() {
    glDisable(GL_LIGHTING);
    axes(view, 45, 25, 20, "нос (x)", "правый борт (y)", "z", maroon);
    pickColor(navy);
    circle(Point{0, 0, 0}, 40, false);
    glEnable(GL_LIGHTING);
}

bool drawScene() {
    view->clear(true);
    drawSea();
    drawHull();
    drawAxes();
    glColor3f(0.1f, 0.1f, 0.3f);
    writeAt(view, 1, 1, " turn %.1f°  tilt %.1f°  bank %.1f°  distance %.0f", view->turn,
            view->tilt, view->bank, -view->distance);
    writeAt(view, 1, 0, " стрелки, мышь, колесо; Shift — сдвиг, Ctrl — дальность, Home");
    return true;
}

bool sceneKeys(int code) {
    if (code == KeyEscape) finished = true;
    return true;
}

bool seaTick(Window*) {
    wavePhase -= 2 * Pi * SeaTickMs / 4000.0;  // one wave period in four seconds
    view->draw();                              // draws and presents by itself
    return false;
}

bool writePpm(Window* w, const char* path) {
    std::vector<unsigned char> rgba(static_cast<std::size_t>(w->width) * w->height * 4);
    if (!platform::readScreen(w->surface(), 0, 0, w->width, w->height, rgba.data())) return false;
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    std::fprintf(f, "P6\n%d %d\n255\n", w->width, w->height);
    for (int row = w->height - 1; row >= 0; --row)
        for (int col = 0; col < w->width; ++col)
            std::fwrite(&rgba[(static_cast<std::size_t>(row) * w->width + col) * 4], 1, 3, f);
    return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    const char* snapshot = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--snapshot") == 0 && i + 1 < argc) {
            snapshot = argv[++i];
        } else {
            std::fprintf(stderr, "usage: window_demo [--snapshot PREFIX]\n");
            return 2;
        }
    }

    textWindow = new Window("Zarnia: шрифты", 40, 60, 720, 420);
    statusLine = new Place(textWindow, SavePicture);
    statusLine->setArea(1, 0, 0, 1);
    textWindow->onDraw = drawTexts;
    textWindow->onKey = textKeys;
    textWindow->onHover = textHover;
    textWindow->draw();
    drawStatus("Нажмите клавишу или проведите мышью");
    installFileDialog(textWindow);

    view = new View("Zarnia: 3-D вид", 800, 60, 640, 480, 300);
    view->lookAt = Point{0, 0, 0};
    view->onDraw = drawScene;
    view->onKey = sceneKeys;
    view->draw();
    setTimer(view, SeaTickMs, seaTick);

    TextMenu* shownMenu = nullptr;
    if (snapshot) {
        // The menu as it stands before its first key.
        shownMenu = new TextMenu(menuItems, MenuItemCount, textWindow, 3, 2);
        shownMenu->layOut();
        shownMenu->current = 1;
        shownMenu->draw();
        runClock(600, nullptr, 0);
        std::string prefix = snapshot;
        bool ok = writePpm(textWindow, (prefix + "-text.ppm").c_str()) &&
                  writePpm(view, (prefix + "-view.ppm").c_str());
        finished = true;
        if (!ok) std::fprintf(stderr, "window_demo: the windows could not be read back\n");
    }
    while (!finished && anyAlive()) runClock(250, nullptr, 0);

    delete shownMenu;
    delete statusLine;
    delete view;
    delete textWindow;
    return 0;
}
