// The ship: what is read once from the hull file, what the user sets, what a step changes, what
// the hydrostatic pass computes and what its first pass fixes, each a part of its own; a Hull is
// all of them with the pass's work space. Not a window: the hull window draws a Hull.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "geometry/vector.h"
#include "hull/plating_table.h"
#include "hull/point_list.h"
#include "hull/shell.h"
#include "hull/strip_model.h"

namespace zarnia {

// What is read once: the hull file's geometry (hull coordinates: x forward, y to starboard, z up;
// metres) and the plating table made from it.
struct HullGeometry {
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
    // The plating as the hydrostatic pass walks it, made with the geometry (never altered once
    // made, so copies of the hull share it).
    std::shared_ptr<const PlatingTable> plating;
};

// What the user sets: the helm, the engine, the model and its factors, what the protocol records.
struct ShipSettings {
    double course = 1.5707963267948966;       // ordered course, rad
    double orderedSpeed = 0;                  // m/s
    std::uint8_t hydroModel = 1;
    int recordFlags = 597;
    double metacentricHeight = 1.0;           // m
    double trim = 0;                          // rad
    double Kv = 0.5;
    Point linearDamping{0.1, 0.8, 0.6};       // μV (ξ, η, ζ)
    Point angularDamping{0.2, 0.6, 0.8};      // μω (θ, ψ, χ)
};

// What a step changes: the pose, the velocities, the rudder, the histories.
struct ShipState {
    Tensor axes;     // the hull's axes in sea axes
    Point position;  // the ship's position in the sea; z is its heave
    double shipSpeed = 0;                     // m/s
    double turnRate = 0.02617993877991494;    // rad/s (1.5°)
    // The ship's motion the dynamic pressure sees (hull axes), and the largest V so far.
    Point shipVelocity, shipRotation;
    double peakVolume = 1e-5;
    Point linearMultipliers{1, 1, 1}, angularMultipliers{1, 1, 1};  // per-step damping
    Point rotationCentre;  // point the hull turns about in a step, hull axes
    // Histories, one entry per sea sub-step, kept back as far as the recorder's sample (the
    // motion step bounds them): position; linear velocity of the rotation centre (hull axes);
    // (heel, trim, yaw); angular velocity (hull axes); (speed, course, sea level).
    PointList track, velocities, attitudes, rotations, courseLog;

    // The hull's frame in the sea. The sea is laid around the ship, so the frame's origin stands
    // at the sea's centre, at the ship's heave.
    Base frame() const {
        Base b;
        b.axes() = axes;
        b.origin() = Point{0, 0, position.z};
        return b;
    }
};

// What the hydrostatic pass computes (sums per ρ·g: volumes and forces in m³, moments in m⁴).
struct PassResults {
    double volume = 0;          // V
    double wettedArea = 0;      // Ω
    double waterplaneArea = 0;  // S
    Point C;                    // centre of buoyancy, hull axes
    Point vF;                   // centre of the waterplane area, hull axes
    Point vW{0, 0, 1};          // integral normal of the waterplane, sea axes
    Point vD;                   // reference point of the hydrodynamic couples, hull axes
    Point vS;                   // force sum, hull axes
    Point vR;                   // moment sum, hull axes
    Matrix mW;                  // second moments of the waterplane, m⁴
    struct Metacentre {
        double transverse = 0;    // zmT over the hull origin
        double longitudinal = 0;  // zmL
        double stability = 0;     // zmT − height of the gravity centre, in sea axes
    } metacentre;
    PointList waterline;                 // triples (normal, first end, second end), hull axes
    std::vector<double> waterlineLevel;  // sea levels under the waterline's ends, in their order
};

// What the first pass fixes: the initial values, the inertia, the centre of gravity.
struct References {
    double initialVolume = 0;          // V0
    double initialWettedArea = 0;      // Ω0
    double initialWaterplaneArea = 0;  // S0
    Point initialC, initialVF;
    Matrix initialMW;
    Matrix inMass;             // inertia of the initial immersed volume about the origin, m⁵
    Point gravityCentre;       // point the hydrostatic moments are taken about, hull axes
    PassResults::Metacentre initialMetacentre;
    double gravityHeight = 0;  // zG = zmT − h of the initial pass
    PointList initialWaterline;  // the waterline of the initial pass
};

// The waterline segments one chunk of the hydrostatic pass finds: triples as in
// PassResults::waterline, and the sea levels under the two ends of each.
// Also the next chunk's first frame, when the chunk had to find it itself.
struct PassScratch {
    std::vector<Point> waterline;
    std::vector<double> waterlineLevel;
    std::vector<Point> nextSea;
    std::vector<double> nextLevel, nextImmersion;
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

struct Hull : HullGeometry, ShipSettings, ShipState, PassResults, References {
    PassWork passWork;
    // Hydromechanics model 5 (strip theory): its settings, the sectional coefficients made from
    // the frames when the ship starts, and its motion's state, in parts of their own.
    StripModel strips;
};

// A point in hull axes, in sea axes, and back.
inline Point toGlobal(const ShipState& ship, const Point& p) { return toGlobal(ship.frame(), p); }
inline Point toLocal(const ShipState& ship, const Point& p) { return toLocal(ship.frame(), p); }

}  // namespace zarnia
