// The ship: its geometry read from the hull file, its frame in the sea, and the state that the
// hydrostatics and the motion keep. Not a window: the hull window draws a Hull.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "geometry/vector.h"
#include "hull/point_list.h"
#include "hull/shell.h"
#include "hull/strip_model.h"

namespace zarnia {

// The hydrostatic pass's view of the plating (hydro/hydrostatics.cpp).
struct ShellTable;
// The waterline segments one chunk of the hydrostatic pass finds: triples as in Hull::waterline,
// and the sea levels under the two ends of each.
struct PassScratch {
    std::vector<Point> waterline;
    std::vector<double> waterlineLevel;
};

// Work space of a pass over the plating: the sea position, sea level and immersion (level − z,
// positive under water) of each vertex of the plating table, and the waterline pieces of each
// chunk of the walk. Kept from pass to pass, so that a pass allocates nothing once it has grown;
// a drawing pass has its own.
struct PassWork {
    std::vector<Point> vertexSea;
    std::vector<double> vertexLevel, vertexImmersion;
    std::vector<PassScratch> chunks;
};

// The Base part is the ship's axes and origin in the sea frame.
struct Hull : Base {
    // ---- Geometry (hull coordinates: x forward, y to starboard, z up; metres) ----
    int frameCount = 0;            // N frames read from the file
    int midFrame = 1;              // midship frame, indexing frameX (the file's number + 1)
    std::vector<double> frameX;    // N + 2 stations: [0] stern end, [1..N] file frames, [N+1] stem end
    std::vector<PointList> frames; // N + 2 frame polylines, same indexing
    PointList sternContour;        // stern outline
    PointList stemContour;         // stem outline
    std::vector<ShellStrip> shell; // N + 1 strips of plating, starboard half
    double length = 1.0;           // L
    double breadth = 1.0;          // B
    double draught = 1.0;          // T
    Point fileOrigin;              // the file's point that became the hull origin
    std::string hullPath;          // path of the hull file last opened (UTF-8)
    std::optional<std::string> hullName;  // display name from the title line

    // ---- Helm, engine and settings ----
    double course = 1.5707963267948966;       // ordered course, rad
    double turnRate = 0.02617993877991494;    // rad/s (1.5°)
    double shipSpeed = 0;                     // m/s
    double orderedSpeed = 0;                  // m/s
    Point position;                           // ship's position in the sea
    std::uint8_t hydroModel = 1;
    int recordFlags = 597;
    std::uint8_t drawMode = 3;
    double metacentricHeight = 1.0;           // m
    double sampleLength = 30.0;               // s
    double trim = 0;                          // rad
    double Kv = 0.5;
    Point linearDamping{0.1, 0.8, 0.6};       // μV (ξ, η, ζ)
    Point angularDamping{0.2, 0.6, 0.8};      // μω (θ, ψ, χ)
    Point linearDampingCopy{0.1, 0.8, 0.6};   // working copies the menus compare against
    Point angularDampingCopy{0.2, 0.6, 0.8};

    // ---- Hydrostatic state (sums per ρ·g: volumes and forces in m³, moments in m⁴) ----
    double volume = 0, initialVolume = 0;                  // V, V0
    double wettedArea = 0, initialWettedArea = 0;          // Ω, Ω0
    double waterplaneArea = 0, initialWaterplaneArea = 0;  // S, S0
    Point C, initialC;        // centre of buoyancy, hull axes
    Point vF, initialVF;      // centre of the waterplane area, hull axes
    Point vW{0, 0, 1};        // integral normal of the waterplane, sea axes
    Point vD;                 // reference point of the hydrodynamic couples, hull axes
    Point vS;                 // force sum, hull axes
    Point vR;                 // moment sum, hull axes
    Matrix mW, initialMW;     // second moments of the waterplane, m⁴
    Matrix inMass;            // inertia of the initial immersed volume about the origin, m⁵
    Point gravityCentre;      // point the hydrostatic moments are taken about, hull axes
    struct Metacentre {
        double transverse = 0;    // zmT over the hull origin
        double longitudinal = 0;  // zmL
        double stability = 0;     // zmT − height of the gravity centre, in sea axes
    } metacentre, initialMetacentre;
    double gravityHeight = 0;  // zG = zmT − h of the initial pass
    PointList waterline;         // triples (normal, first end, second end), hull axes
    std::vector<double> waterlineLevel;  // sea levels under the waterline's ends, in their order
    PointList initialWaterline;  // the waterline of the initial pass
    // State of the pass: largest V so far, and the ship's motion the dynamic pressure sees.
    double peakVolume = 1e-5;
    Point shipVelocity, shipRotation;  // hull axes
    // Work storage of the pass: the plating as the pass walks it, made from the geometry when
    // that changes (never altered once made, so copies of the hull share it), and the pass's
    // work space.
    std::shared_ptr<const ShellTable> shellTable;
    PassWork passWork;

    // ---- Motion ----
    Point linearMultipliers{1, 1, 1}, angularMultipliers{1, 1, 1};  // per-step damping
    Point rotationCentre;  // point the hull turns about in a step, hull axes
    // Histories, one entry per sea sub-step, kept back as far as the recorder's sample (the
    // motion step bounds them): position; linear velocity of the rotation centre (hull axes);
    // (heel, trim, yaw); angular velocity (hull axes); (speed, course, sea level).
    PointList track, velocities, attitudes, rotations, courseLog;

    // ---- Strip theory (hydromechanics model 5) ----
    StripModel strips;
};

}  // namespace zarnia
