// Hydrostatics of the hull cut by the sea surface: every shell triangle is split by the surface,
// and volume, wetted area, waterplane, centres, inertia and pressure sums are integrated over the
// wetted part. All sums are per ρ·g (volumes and forces in m³, moments in m⁴).
#pragma once

#include <cstdint>

#include "geometry/vector.h"
#include "hull/hull.h"

namespace zarnia {

class Field;

// The five hydromechanics models (Hull::hydroModel) and their names.
constexpr int HydroModelCount = 5;
extern const char* const HydroModelNames[HydroModelCount];

// Triangle classes: whole wetted, wetted piece of a cut triangle, waterplane, dry piece, whole dry.
enum TriangleClass : int {
    WholeWetted = -2,
    WettedPiece = -1,
    WaterplaneTriangle = 0,
    DryPiece = 1,
    WholeDry = 2,
};

// A shell point in hull axes, the same point in the sea frame, and the sea level under it.
struct ShellVertex {
    Point local;
    Point sea;
    double level = 0;
};

// What a drawing pass hands out instead of integrating: every classified triangle (wetted ones and
// the waterplane first, then the dry ones), and the waterline between the two sweeps.
struct HydroVisitor {
    virtual ~HydroVisitor() = default;
    // halfSign is +1 for a triangle whose vertex heights sum to ≥ 0 in hull axes, else −1.
    virtual void triangle(int triangleClass, int halfSign, const ShellVertex& a,
                          const ShellVertex& b, const ShellVertex& c) = 0;
    virtual void waterline(const Hull& hull) = 0;
};

// The whole pass over the shell. Without a visitor it integrates: the initial pass (the sea's step
// counter at 0) fixes the reference values and sets the counter to 1; a hull without a waterline
// in the initial pass ends the program with a fatal alert. With a visitor it only classifies and
// hands out the triangles.
Hull& updateHydrostatics(Hull& hull, Field& field, HydroVisitor* visitor = nullptr);

// A new metacentric height (Hull::metacentricHeight) where previousHeight was in force: the centre
// of gravity moves down by the difference (up for a smaller h), and the inertia with it.
void moveGravityCentre(Hull& hull, double previousHeight);

// Clears the sums before a computing pass (see the source for what the initial pass also clears).
void resetHydrostatics(Hull& hull, const Field& field);

// One shell vertex of the hull at the local point p.
ShellVertex shellVertex(const Hull& hull, const Field& field, const Point& p);

}  // namespace zarnia
