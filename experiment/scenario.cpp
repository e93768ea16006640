#include "experiment/scenario.h"

#include <sys/file.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/alert.h"
#include "console/clock.h"
#include "console/console.h"
#include "console/text.h"
#include "experiment/protocol.h"
#include "hull/hull_file.h"
#include "hydro/hydrostatics.h"
#include "hydro/motion.h"
#include "geometry/format.h"
#include "geometry/units.h"

namespace zarnia {

// The 32 compass points, point k at k·11.25°; "Su\"d" is S, u, a double quote, d.
const char* const CompassNames[32] = {"Nord",  "NtO", "NNO", "NOtN", "NO", "NOtO", "ONO", "OtN",
                                      "Ost",   "OtS", "OSO", "SOtO", "SO", "SOtS", "SSO", "StO",
                                      "Su\"d", "StW", "SSW", "SWtS", "SW", "SWtW", "WSW", "WtS",
                                      "West",  "WtN", "WNW", "NWtW", "NW", "NWtN", "NNW", "NtW"};

namespace {

constexpr double FroudeLimit = 0.8;            // the ordered speed's limit, Fr
constexpr double SteepnessLimit = 0.999;       // α stays below 1
constexpr double CompassPointDegrees = 11.25;  // π/16
constexpr double ShortestSample = 12;          // s
// The default wavelengths are those of a ship 36 m long; a hull-specific scenario without a
// general one scales them to the ship.
constexpr double ReferenceShipLength = 36;

// Single letters for the four cardinal points 0, 8, 16 and 24.
const char* const CardinalLetters[4] = {"N", "O", "S", "W"};

bool startsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

unsigned char byteAt(const char* p) {
    return static_cast<unsigned char>(*p);
}

// Past the characters with codes 1 to 32.
char* skipBlanks(char* text) {
    while (*text && byteAt(text) <= 32) ++text;
    return text;
}

bool isBlank(const char* text) {
    for (; *text; ++text)
        if (byteAt(text) > 32) return false;
    return true;
}

// Cuts the next comma-separated field off rest and moves rest past its comma; null when the line
// has no more fields.
char* nextField(char*& rest) {
    if (!rest) return nullptr;
    char* field = rest;
    if (char* comma = std::strchr(rest, ',')) {
        *comma = '\0';
        rest = comma + 1;
    } else {
        rest = nullptr;
    }
    return field;
}

// The C library's decimal integer conversion, kept within int.
int integerField(const char* text) {
    long v = std::strtol(text, nullptr, 10);
    return static_cast<int>(std::clamp<long>(v, -2147483647L, 2147483647L));
}

bool hasCompassLetter(const char* text) {
    return std::strpbrk(text, "NOSW") != nullptr;
}

bool hasSexagesimalMark(const char* text) {
    return std::strstr(text, "°") || std::strpbrk(text, "'\"");
}

// Degrees of a direction field: a compass point when it names one of N, O, S, W, else
// sexagesimal or decimal degrees. False for a compass name that is not recognised.
bool directionDegrees(char* field, double& degrees) {
    field = skipBlanks(field);
    if (hasCompassLetter(field)) return compassPoint(field, degrees) != nullptr;
    degrees = 0;
    parseAngle(field, degrees);
    return true;
}

// What the reading of one field gave: a value to take, nothing to take (an unknown compass name),
// or a number that is not finite ("nan", "inf", or beyond the range of a double), which no setting
// can take: the setting keeps its value and the line is reported.
enum class FieldValue { Taken, Ignored, Refused };

// A value of a field, taken when finite.
FieldValue take(double v, double& target) {
    if (!std::isfinite(v)) return FieldValue::Refused;
    target = v;
    return FieldValue::Taken;
}

// Keeps track of whether any field of a line was refused, and what the first value that was
// brought within its limits became.
struct LineResult {
    bool refused = false;
    std::string clipped;
    void note(FieldValue v) { refused = refused || v == FieldValue::Refused; }
    void refuse() { refused = true; }
    void clip(std::string what) {
        if (clipped.empty()) clipped = std::move(what);
    }
    // The line's answer: whether all was taken, and what was clipped into the caller's note.
    bool done(std::string* clippedNote) {
        if (clippedNote && !clipped.empty() && clippedNote->empty()) *clippedNote = clipped;
        return !refused;
    }
};

// A word that ends where a letter does not follow: "s" in "8 s" but not in "8 sm".
char* unitWord(char* text, const char* word) {
    text = skipBlanks(text);
    if (!startsWith(text, word)) return nullptr;
    char* after = text + std::strlen(word);
    return std::isalpha(byteAt(after)) ? nullptr : after;
}

// A number of degrees written with the word ("1.5 deg"), or null.
bool hasDegreeWord(const char* text) {
    char* end;
    std::strtod(text, &end);
    return end != text && unitWord(end, "deg") != nullptr;
}

// A number of seconds written as Latin seconds ("8 s", "8 sec"): the period of a wave.
bool secondsField(const char* text, double& seconds) {
    char* end;
    seconds = std::strtod(text, &end);
    return end != text && (unitWord(end, "s") || unitWord(end, "sec"));
}

// A direction field as degrees, refused when not finite.
FieldValue directionField(char* field, double& degrees) {
    double v;
    if (!directionDegrees(field, v)) return FieldValue::Ignored;
    return take(v, degrees);
}

}  // namespace

char* lengthUnit(char* text, double& v) {
    text = skipBlanks(text);
    if (!*text) return nullptr;
    // The Cyrillic units and their Latin forms.
    struct Unit {
        const char* name;
        double scale;
    };
    static const Unit Units[] = {{"см", 0.01}, {"дм", 0.1}, {"м", 1},
                                 {"cm", 0.01}, {"dm", 0.1}, {"m", 1}};
    for (const Unit& u : Units)
        if (startsWith(text, u.name)) {
            if (u.scale != 1) v *= u.scale;
            return text + std::strlen(u.name);
        }
    return nullptr;
}

char* shareUnit(char* text, double& v) {
    text = skipBlanks(text);
    if (startsWith(text, "‰")) {
        v *= 0.001;
        return text + std::strlen("‰");
    }
    if (startsWith(text, "%")) {
        v *= 0.01;
        return text + 1;
    }
    return nullptr;
}

char* compassPoint(char* text, double& degrees) {
    text = skipBlanks(text);
    // The name: letters and other characters above "?" (all of UTF-8's multi-byte ones), and the
    // double quote of "Su\"d".
    char* end = text;
    while (byteAt(end) > 63 || *end == '"') ++end;
    if (end == text) return nullptr;
    *end = '\0';
    for (int k = 0; k < 32; ++k) {
        bool match = std::strcmp(text, CompassNames[k]) == 0 ||
                     (k % 8 == 0 && std::strcmp(text, CardinalLetters[k / 8]) == 0);
        if (match) {
            degrees = CompassPointDegrees * k;
            return end;
        }
    }
    return nullptr;
}

bool parseSeaLine(Field& field, const Hull& hull, char* text, std::string* clipped) {
    const double L = hull.length;
    LineResult result;
    char* rest = text;
    int index = 0;
    for (char* f = nextField(rest); f; f = nextField(rest), ++index) {
        if (isBlank(f)) continue;
        switch (index) {
            case 0: {  // the area: two numbers, one unit for both
                char* end;
                double a = std::strtod(f, &end);
                // The unit may also be written after each number ("600% 500%"): the first one
                // is passed over when the same unit follows the second number.
                {
                    char* unit = skipBlanks(end);
                    double k = 1;
                    char* afterUnit = lengthUnit(unit, k);
                    if (!afterUnit) afterUnit = shareUnit(unit, k);
                    if (afterUnit) {
                        char* afterB;
                        std::strtod(afterUnit, &afterB);
                        char* second = skipBlanks(afterB);
                        std::size_t n = static_cast<std::size_t>(afterUnit - unit);
                        if (afterB != afterUnit && std::strncmp(second, unit, n) == 0) end = afterUnit;
                    }
                }
                double b = std::strtod(end, &end);
                double k = 1;
                if (lengthUnit(end, k)) {
                    a *= k;
                    b *= k;
                } else {
                    shareUnit(end, k);
                    a = a * k * L;
                    b = b * k * L;
                }
                if (!std::isfinite(a) || !std::isfinite(b)) {
                    result.refuse();
                    break;
                }
                if (a > 0) field.length = a;
                if (b > 0) field.width = b;
                // The sea area must hold the ship with room around it.
                if (field.length < 4 * L || field.width < 3 * L) {
                    field.length = std::max(field.length, 4 * L);
                    field.width = std::max(field.width, 3 * L);
                    result.clip(format("акватория до %g×%g м (не меньше 4L×3L)", field.length,
                                       field.width));
                }
                break;
            }
            case 1: {  // the sea model
                int model = integerField(f);
                if (model >= 0 && model <= 3)
                    field.seaMode =
                        static_cast<std::uint8_t>((field.seaMode & ~SeaModelMask) | model);
                break;
            }
            case 2: {  // the Lagrangian flag: the integer's lowest bit
                int flag = integerField(f);
                if (flag >= 0 && flag <= 4)
                    field.seaMode = static_cast<std::uint8_t>((field.seaMode & ~LagrangianFlag) |
                                                              ((flag & 1) ? LagrangianFlag : 0));
                break;
            }
            default:
                break;
        }
    }
    return result.done(clipped);
}

bool parseTrainLine(WaveTrain& train, const Hull& hull, char* text, TrainSetting& setting,
                    std::string* clipped) {
    if (*text != ':') return true;
    const double L = hull.length, T = hull.draught;
    LineResult result;
    char* rest = text + 1;
    int index = 0;
    for (char* f = nextField(rest); f; f = nextField(rest), ++index) {
        if (isBlank(f)) continue;
        switch (index) {
            case 0: {  // wavelength, or the period of a deep-water wave
                double period;
                if (secondsField(f, period)) {
                    result.note(take(GravityPerTwoPi * (period * period), setting.wavelength));
                } else if (hasSexagesimalMark(f)) {
                    double hours = 0;
                    parseAngle(f, hours);
                    double period = 3600 * hours;
                    result.note(take(GravityPerTwoPi * (period * period), setting.wavelength));
                } else {
                    char* end;
                    double v = std::strtod(f, &end);
                    if (!lengthUnit(end, v)) {
                        shareUnit(end, v);
                        v *= L;
                    }
                    result.note(take(v, setting.wavelength));
                }
                break;
            }
            case 1: {  // height in metres, in shares of the draught, or the steepness itself
                char* end;
                double v = std::strtod(f, &end);
                double alpha;
                if (lengthUnit(end, v))
                    alpha = SteepnessPerHeight * v / setting.wavelength;
                else if (shareUnit(end, v))
                    alpha = SteepnessPerHeight * (v * T) / setting.wavelength;
                else
                    alpha = v;
                if (std::isnan(alpha) || !std::isfinite(v)) {
                    result.refuse();
                    break;
                }
                if (!(alpha < 1)) {
                    alpha = SteepnessLimit;
                    result.clip(format("крутизна до α=%g (высота %.2f м)", alpha,
                                       alpha * setting.wavelength / SteepnessPerHeight));
                }
                setting.steepness = alpha;
                break;
            }
            case 2:  // direction
                result.note(directionField(f, setting.direction));
                break;
            case 3:  // lead of the front, in wavelengths
                result.note(take(std::strtod(f, nullptr), train.lead));
                break;
            case 4: {  // the form of the waves: regular, or in groups
                char* word = skipBlanks(f);
                if (startsWith(word, "регуляр") || startsWith(word, "regular") ||
                    startsWith(word, "1"))
                    train.regular = true;
                else if (startsWith(word, "групп") || startsWith(word, "group") ||
                         startsWith(word, "0"))
                    train.regular = false;
                else
                    result.refuse();
                break;
            }
            default:
                break;
        }
    }
    return result.done(clipped);
}

bool parseShipLine(Hull& hull, char* text, std::string* clipped) {
    const double L = hull.length, B = hull.breadth, T = hull.draught;
    LineResult result;
    const double froudeSpeed = std::sqrt(Gravity * L);  // the speed of Froude number 1, m/s
    double newDraught = -1;
    char* rest = text;
    int index = 0;
    for (char* f = nextField(rest); f; f = nextField(rest), ++index) {
        if (isBlank(f)) continue;
        switch (index) {
            case 0: {  // course
                double degrees;
                FieldValue v = directionField(f, degrees);
                if (v == FieldValue::Taken) hull.course = degrees * Pi / 180;
                result.note(v);
                break;
            }
            case 1: {  // ordered speed: knots, m/s, or a Froude number
                char* end;
                double v = std::strtod(f, &end);
                if (!std::isfinite(v)) {
                    result.refuse();
                    break;
                }
                while (byteAt(end) >= 1 && byteAt(end) <= 32) ++end;
                if (startsWith(end, "узл") || startsWith(end, "kn") || startsWith(end, "kt")) {
                    hull.orderedSpeed = v * MetresPerSecondPerKnot;
                } else if (startsWith(end, "м/с") || startsWith(end, "m/s")) {
                    hull.orderedSpeed = v;
                } else {
                    shareUnit(end, v);
                    hull.orderedSpeed = v * froudeSpeed;
                }
                if (hull.orderedSpeed / froudeSpeed > FroudeLimit) {
                    hull.orderedSpeed = FroudeLimit * froudeSpeed;
                    result.clip(format("скорость до Fr %g = %.1f узл", FroudeLimit,
                                       hull.orderedSpeed * KnotsPerMetrePerSecond));
                }
                break;
            }
            case 2: {  // draught, or its change when signed
                char* end;
                double v = std::strtod(f, &end);
                lengthUnit(end, v);
                if (!std::isfinite(v)) {
                    result.refuse();
                    break;
                }
                newDraught = std::strpbrk(f, "+-") ? T + v : v;
                break;
            }
            case 3: {  // trim: an angle, or the rise of each end
                if (hasSexagesimalMark(f) || hasDegreeWord(f)) {
                    double degrees = 0;
                    parseAngle(f, degrees);
                    if (!std::isfinite(degrees)) {
                        result.refuse();
                        break;
                    }
                    hull.trim = degrees * Pi / 180;
                } else {
                    char* end;
                    double v = std::strtod(f, &end);
                    if (!lengthUnit(end, v)) {
                        shareUnit(end, v);
                        v *= T;
                    }
                    if (!std::isfinite(v)) {
                        result.refuse();
                        break;
                    }
                    // An end cannot rise by more than half the length: beyond it the sine would
                    // have no angle.
                    hull.trim = std::asin(std::clamp(2 * v / L, -1.0, 1.0));
                }
                // Neither end may come out of the water's reach: rise at most the draught.
                if (std::sin(std::fabs(hull.trim)) * L / 2 > T) {
                    hull.trim = std::copysign(std::asin(2 * T / L), hull.trim);
                    result.clip(format("дифферент до %.2f° (оконечность на осадку)",
                                       hull.trim * 180 / Pi));
                }
                break;
            }
            case 4: {  // initial metacentric height: metres, or shares of the breadth
                char* end;
                double v = std::strtod(f, &end);
                if (!lengthUnit(end, v)) {
                    shareUnit(end, v);
                    v *= B;
                }
                result.note(take(v, hull.metacentricHeight));
                break;
            }
            case 5: {  // hydromechanics model
                const int model = integerField(f);
                hull.hydroModel =
                    static_cast<std::uint8_t>(std::clamp(model, 0, HydroModelCount - 1));
                if (hull.hydroModel != model)
                    result.clip(format("модель гидромеханики до %d", hull.hydroModel));
                break;
            }
            default:
                break;
        }
    }
    if (newDraught > 0 && newDraught != hull.draught) {
        std::string path = hull.hullPath;
        if (!readHullOrSay(hull, path, newDraught))
            fail("Ошибка смены осадки: %s", hull.hullPath.c_str());
    }
    placeShip(hull);
    return result.done(clipped);
}

namespace {

// Up to three numbers separated by blanks into the components of target; numbers missing at the
// end keep their components, and a number that is not finite keeps all three.
FieldValue threeNumbers(const char* field, Point& target) {
    Point read = target;
    int n = std::sscanf(field, "%lg%lg%lg", &read.x, &read.y, &read.z);
    if (n <= 0) return FieldValue::Ignored;
    if (!std::isfinite(read.x) || !std::isfinite(read.y) || !std::isfinite(read.z))
        return FieldValue::Refused;
    target = read;
    return FieldValue::Taken;
}

}  // namespace

bool parseDampLine(Hull& hull, double subStep, char* text, std::string* clipped) {
    LineResult result;
    char* rest = text;
    int index = 0;
    for (char* f = nextField(rest); f; f = nextField(rest), ++index) {
        if (isBlank(f)) continue;
        switch (index) {
            case 0:  // μV (ξ, η, ζ)
                result.note(threeNumbers(f, hull.linearDamping));
                break;
            case 1:  // μω (θ, ψ, χ)
                result.note(threeNumbers(f, hull.angularDamping));
                break;
            case 2: {
                double kv;
                if (std::sscanf(f, "%lg", &kv) != 1) break;
                result.note(take(kv, hull.Kv));
                if (hull.Kv > 1 || hull.Kv < 0) {
                    hull.Kv = std::clamp(hull.Kv, 0.0, 1.0);
                    result.clip(format("Kv до %g", hull.Kv));
                }
                if (hull.Kv <= 0) hull.Kv = 0;
                break;
            }
            default:
                break;
        }
    }
    prepareDamping(hull, subStep);
    return result.done(clipped);
}

namespace {

// The first number followed by a Latin time unit ("30 s", "2 min"), in seconds; false when there
// is none.
bool latinDuration(char* text, double& seconds) {
    for (char* p = text; *p; ++p) {
        if (!std::isdigit(byteAt(p)) || (p > text && std::isdigit(byteAt(p - 1)))) continue;
        char* end;
        const double v = std::strtod(p, &end);
        if (unitWord(end, "s") || unitWord(end, "sec")) {
            seconds = v;
            return true;
        }
        if (unitWord(end, "min")) {
            seconds = 60 * v;
            return true;
        }
    }
    return false;
}

// A share: a number, or a percentage ("35%"), limited to 0…1; empty text is ignored.
FieldValue shareField(const char* text, double& target) {
    char* end;
    double v = std::strtod(text, &end);
    if (end == text) return FieldValue::Ignored;
    if (*skipBlanks(end) == '%') v /= 100;
    if (!std::isfinite(v)) return FieldValue::Refused;
    target = std::clamp(v, 0.0, 1.0);
    return FieldValue::Taken;
}

}  // namespace

bool parseInertiaLine(Hull& hull, char* text) {
    LineResult result;
    StripModel& strips = hull.strips;
    char* rest = text;
    int index = 0;
    for (char* f = nextField(rest); f; f = nextField(rest), ++index) {
        if (isBlank(f)) continue;
        switch (index) {
            case 0: {  // k_xx/B, k_yy/L, k_zz/L: up to three shares separated by blanks
                double* radii[3] = {&strips.gyration.x, &strips.gyration.y, &strips.gyration.z};
                char* p = f;
                for (double* radius : radii) {
                    p = skipBlanks(p);
                    if (!*p) break;
                    char* end = p;
                    while (*end && *end != ' ' && *end != '\t') ++end;
                    char keep = *end;
                    *end = '\0';
                    result.note(shareField(p, *radius));
                    *end = keep;
                    p = end;
                }
                break;
            }
            case 1:  // roll damping: equivalent ζ at 10°
                result.note(shareField(f, strips.rollDampingRatio));
                break;
            default:
                break;
        }
    }
    // The strips are made again with the new inertia at the model's next step.
    strips.ready = false;
    return !result.refused;
}

bool parseTestLine(Hull& hull, DisplaySettings& display, char* text, std::string* clipped) {
    // The quantities in the order of their bits, each by its Russian and its English word.
    static const char* const Words[8][2] = {{"ход", "speed"},  {"рыск", "yaw"},
                                            {"верт", "heave"}, {"борт", "roll"},
                                            {"кил", "pitch"},  {"корм", "stern"},
                                            {"мид", "midship"}, {"нос", "bow"}};
    auto has = [text](const char* word) { return std::strstr(text, word) != nullptr; };
    int flags = has("больш") || has("extremes") ? 512 : 0;
    // "всё" ("all") registers every quantity but the ones named after it.
    bool allBut = has("всё") || has("all");
    if (allBut) flags |= 255;
    for (int k = 0; k < 8; ++k) {
        if (!has(Words[k][0]) && !has(Words[k][1])) continue;
        if (allBut)
            flags &= ~(1 << k);
        else
            flags |= 1 << k;
    }
    hull.recordFlags = flags;

    // The length of the kinematic sample: the number before the first minute or second mark,
    // or a number of Latin seconds or minutes.
    LineResult result;
    char* mark = std::strpbrk(text, "\"'");
    double latin;
    if (mark) {
        double factor = *mark == '\'' ? 60 : 1;
        char* p = mark;
        while (p > text && (p[-1] == ' ' || p[-1] == '\t')) --p;
        char* digitsEnd = p;
        while (p > text && p[-1] >= '0' && p[-1] <= '9') --p;
        if (p < digitsEnd)
            result.note(take(std::strtod(p, nullptr) * factor, display.sampleLength));
    } else if (latinDuration(text, latin)) {
        result.note(take(latin, display.sampleLength));
    } else {
        return true;
    }
    if (display.sampleLength < ShortestSample) {
        display.sampleLength = ShortestSample;
        result.clip(format("выборка до %g\"", ShortestSample));
    }
    return result.done(clipped);
}

bool scenarioLine(Experiment& ex, char* line, TrainSetting (&settings)[3], std::string* clipped) {
    if (line[0] == ';' || (line[0] == '/' && line[1] == '/')) return true;
    while (byteAt(line) >= 1 && byteAt(line) <= 32) ++line;
    enum Kind { Sea, Train, Ship, Damp, Test, Inertia };
    struct Keyword {
        const char* word;
        Kind kind;
        int train;
    };
    // The trains' own names carry no colon (the parser expects it); the English forms end with
    // one, which is handed on as the first character of the text.
    static const Keyword Keywords[] = {
        {"Море:", Sea, 0},
        {"Sea:", Sea, 0},
        {WindWaveName, Train, WindWave},
        {"Wave:", Train, WindWave},
        {SwellName, Train, Swell},
        {"Swell:", Train, Swell},
        {SurgeName, Train, Surge},
        {"Surge:", Train, Surge},
        {"Корабль:", Ship, 0},
        {"Ship:", Ship, 0},
        {"Демпфирование:", Damp, 0},
        {"Damp:", Damp, 0},
        {"Эксперимент:", Test, 0},
        {"Test:", Test, 0},
        {"Инерция:", Inertia, 0},
        {"Inertia:", Inertia, 0},
    };
    bool read = true;
    for (const Keyword& k : Keywords) {
        if (!startsWith(line, k.word)) continue;
        char* text = line + std::strlen(k.word);
        switch (k.kind) {
            case Sea:
                read = parseSeaLine(ex.field, ex.hull, text, clipped) && read;
                break;
            case Train:
                if (text[-1] == ':') --text;
                read = parseTrainLine(ex.field.trains[k.train], ex.hull, text, settings[k.train],
                                      clipped) &&
                       read;
                break;
            case Ship:
                read = parseShipLine(ex.hull, text, clipped) && read;
                break;
            case Damp:
                read = parseDampLine(ex.hull, ex.field.subStep, text, clipped) && read;
                break;
            case Test:
                read = parseTestLine(ex.hull, ex.display, text, clipped) && read;
                break;
            case Inertia:
                read = parseInertiaLine(ex.hull, text) && read;
                break;
        }
    }
    return read;
}

namespace {

// Where the reading of a file stopped.
struct ReadEnd {
    bool atEmptyLine = false;
    bool failed = false;  // a read error: the position is not to be trusted
};

// "file, line N: «text»" for messages about a scenario line, the file by its name alone.
std::string lineReference(const std::string& path, int number, const std::string& text) {
    return std::string(fileNamePart(path.c_str())) + ", строка " +
           std::to_string(number) + ": «" + text + "»";
}

// Reads the scenario lines of an open file up to its first empty line or its end, noting in lines
// which of them set the sea area and the trains' wavelengths, and which had a field refused.
ReadEnd readScenarioLines(Experiment& ex, std::FILE* file, TrainSetting (&settings)[3],
                          const std::string& path, ScenarioLines& lines) {
    ReadEnd end;
    for (int number = 1;; ++number) {
        // A copy: a parser may read the hull again, which reuses the line buffer.
        std::string line = readLine(file);
        // Without its line feed the line was the file's last.
        bool last = std::feof(file) || std::ferror(file);
        trimRight(line);
        if (line.empty()) {
            end.atEmptyLine = !last;
            break;
        }
        const std::string text = line;  // the parsers cut their copy at the commas
        const double length = ex.field.length, width = ex.field.width;
        double wavelengths[3];
        for (int k = 0; k < 3; ++k) wavelengths[k] = settings[k].wavelength;
        std::string clipped;
        bool read = scenarioLine(ex, line.data(), settings, &clipped);
        if (!read) lines.refused.push_back(lineReference(path, number, text));
        if (!clipped.empty())
            lines.clipped.push_back(clipped + ": " + lineReference(path, number, text));
        if (ex.field.length != length || ex.field.width != width)
            lines.area = lineReference(path, number, text);
        for (int k = 0; k < 3; ++k)
            if (settings[k].wavelength != wavelengths[k])
                lines.wavelength[k] = lineReference(path, number, text);
        if (last) break;
    }
    end.failed = std::ferror(file) != 0;
    return end;
}

// Shows on the console the first scenario line with a field that could not be taken, and how
// many more there were; without one, the first line with a value brought within its limits.
void showRefusedLines(const ScenarioLines& lines) {
    const bool refused = !lines.refused.empty();
    const std::vector<std::string>& shown = refused ? lines.refused : lines.clipped;
    if (shown.empty()) return;
    setColor(78);
    std::string more = shown.size() > 1
                           ? " (и ещё строк: " + std::to_string(shown.size() - 1) + ")"
                           : "";
    printAt(2, 9, "  >>> %s%s%s", refused ? "не число, значение прежнее: " : "ограничено: ",
            shown.front().c_str(), more.c_str());
    // The rest of the row, in the normal colours, loses what a longer message left there.
    setColor(7);
    printField(consoleCursorColumn(), consoleCursorRow(), 0, "%s", "");
}

// A scenario file that is there but cannot be read is said, not passed over in silence: a FIFO
// or a device (which would hang the run or never end its line), or a file the system refuses.
// A file that is simply not there is no news.
void noteUnreadFile(Protocol& p, const std::string& path, FileKind kind, int error) {
    if (kind != FileKind::Regular) {
        p.notices.push_back({path, std::string("не прочитан, не обычный файл (") + fileKindText(kind) + ")",
                             path + " not read: not a regular file (" + fileKindEnglish(kind) +
                                 ")"});
    } else if (error != ENOENT && error != ENOTDIR) {
        const char* reason = std::strerror(error);
        p.notices.push_back(
            {path, std::string("не прочитан: ") + reason, "cannot read " + path + ": " + reason});
    }
}

}  // namespace

void readScenario(Experiment& ex, TrainSetting (&settings)[3], ScenarioLines* noted) {
    ScenarioLines local;
    ScenarioLines& lines = noted ? *noted : local;
    lines = {};
    struct ShowRefused {
        const ScenarioLines& lines;
        ~ShowRefused() { showRefusedLines(lines); }
    } showAtEnd{lines};
    Hull& hull = ex.hull;
    const std::string& hullPath = hull.hullPath;
    std::string directory(hullPath.c_str(), fileNamePart(hullPath.c_str()));
    std::string general = directory + GeneralScenarioName;
    ex.scenarioPath = general;

    Protocol& protocol = ex.protocol;
    FileKind kind;

    // Pass 1: the general file, read only.
    bool generalRead = false;
    if (std::FILE* file = openRegularFile(general.c_str(), "r", &kind)) {
        readScenarioLines(ex, file, settings, general, lines);
        std::fclose(file);
        generalRead = true;
    } else {
        noteUnreadFile(protocol, general, kind, errno);
    }

    // Pass 2: the hull's own file, opened for reading and writing but never created; it stays
    // open for the protocol. The general file never receives one.
    std::string own = hullPath;
    setExtension(own, "vil");
    if (own == general) return;
    // Whether the file is to receive the protocol.
    bool keep = !ex.scenarioReadOnly;
    std::FILE* file = openRegularFile(own.c_str(), keep ? "rb+" : "rb", &kind);
    int error = errno;
    if (!file && keep && kind == FileKind::Regular &&
        (error == EACCES || error == EROFS || error == EPERM)) {
        // A file the user may only read is still the scenario: read, but given no protocol.
        file = openRegularFile(own.c_str(), "rb", &kind);
        if (file) {
            keep = false;
            const char* reason = std::strerror(error);
            protocol.notices.push_back(
                {own, std::string("только для чтения (") + reason + "): без протокола",
                 own + " is read-only (" + reason + "): scenario read, no protocol written"});
        }
        error = errno;
    }
    if (!file) {
        noteUnreadFile(protocol, own, kind, error);
        return;
    }
    // Another run on the same hull writes its protocol here: this one reads the scenario lines,
    // which that run never touches, and writes nothing. The lock goes with the file's closing.
    if (keep && flock(fileno(file), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        keep = false;
        protocol.notices.push_back(
            {own, "занят другим запуском на этом корпусе: без протокола",
             own + " is in use by another run on this hull: no protocol written"});
    }
    ex.scenarioPath = own;
    if (!generalRead)
        for (TrainSetting& s : settings) s.wavelength *= hull.length / ReferenceShipLength;
    ReadEnd end = readScenarioLines(ex, file, settings, own, lines);
    if (!keep) {
        std::fclose(file);
        return;
    }
    long position = std::ftell(file);
    if (end.failed || position < 0) {
        // Where the scenario ends is unknown: writing a protocol could overwrite its lines.
        std::fclose(file);
        protocol.notices.push_back({own, "прочитан не до конца: без протокола",
                                    own + " could not be read to its end: no protocol written"});
        return;
    }
    protocol.path = own;
    protocol.file = file;
    ex.protocol.scenarioEnd = position;
    ex.protocol.stoppedAtEmptyLine = end.atEmptyLine;
}

std::string seaRefusal(const Field& field, const TrainSetting (&settings)[3],
                       const ScenarioLines& lines) {
    char text[1024];
    for (int k = 0; k < 3; ++k) {
        const TrainSetting& s = settings[k];
        if (!(s.wavelength > 0) || !std::isfinite(s.steepness) || !std::isfinite(s.direction)) {
            std::snprintf(text, sizeof text,
                          "Сценарий: волнение «%s» не строится (λ=%g м, α=%g, A=%g°, акватория "
                          "%g×%g м)",
                          field.trains[k].name, s.wavelength, s.steepness, s.direction,
                          field.length, field.width);
            return text;
        }
    }
    double nodes = seaNodes(field, settings);
    if (!(nodes <= MaxSeaNodes)) {
        // The line to blame: the one that set the shortest wavelength, else the sea area.
        int shortest = 0;
        for (int k = 1; k < 3; ++k)
            if (settings[k].wavelength < settings[shortest].wavelength) shortest = k;
        const std::string& line = !lines.wavelength[shortest].empty() ? lines.wavelength[shortest]
                                                                      : lines.area;
        std::snprintf(text, sizeof text,
                      "Сценарий: сетка моря из %.0f узлов больше предела %.0f (акватория %g×%g м, "
                      "λ=%g м) — %s",
                      nodes, MaxSeaNodes, field.length, field.width, settings[shortest].wavelength,
                      line.empty() ? "без строки сценария" : line.c_str());
        return text;
    }
    return {};
}

void openSea(Experiment& ex, const TrainSetting (&defaults)[3]) {
    TrainSetting settings[3] = {defaults[0], defaults[1], defaults[2]};
    ScenarioLines lines;
    readScenario(ex, settings, &lines);
    // Everything is checked before anything is allocated.
    std::string refusal = seaRefusal(ex.field, settings, lines);
    if (!refusal.empty()) fail("%s", refusal.c_str());
    // What remains is a single train's grid beyond 8193 nodes along a side, within the bound
    // only for a sea area far longer than wide.
    if (!setupSea(ex.field, settings))
        fail("Сценарий: волнение не строится (акватория %g×%g м)", ex.field.length,
             ex.field.width);
    writeProtocolHeader(ex);
}

}  // namespace zarnia
