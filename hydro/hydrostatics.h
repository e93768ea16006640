// Hydrostatics of the hull cut by the sea surface: every shell triangle is split by the surface,
// and volume, wetted area, waterplane, centres, inertia and pressure sums are integrated over the
// wetted part. All sums are per ρ·g (volumes and forces in m³, moments in m⁴).
#pragma once

#include <cstdint>

#include "geometry/vector.h"
#include "hull/hull.h"

namespace zarnia {

class Field;

// The six hydromechanics models (Hull::hydroModel) and their names; 5 is strip theory
// (hydro/strip_theory.h).
constexpr int HydroModelCount = 6;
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
// the waterplane first, then the dry ones), and the waterline (triples as in Hull::waterline)
// between the two sweeps.
struct HydroVisitor {
    virtual ~HydroVisitor() = default;
    // halfSign is +1 for a triangle whose vertex heights sum to ≥ 0 in hull axes, else −1.
    virtual void triangle(int triangleClass, int halfSign, const ShellVertex& a,
                          const ShellVertex& b, const ShellVertex& c) = 0;
    virtual void waterline(const Hull& hull, const PointList& waterline) = 0;
};

// The first pass over the shell of a ship just placed: it integrates in the still water of its
// own draught (the pressures of the waterplane z = 0) and fixes the reference values (initial
// volume, waterplane and metacentre, the centre of gravity h under the metacentre, the inertia of
// the displaced water). False when the hull has no waterline there: it cannot float, and the
// values are not usable.
bool firstPass(Hull& hull, const Field& field);

// A later pass over the shell, in the sea as it stands: the sums, the centres, the metacentre and
// the waterline of the hull cut by the sea.
Hull& updateHydrostatics(Hull& hull, const Field& field);

// A drawing pass: the plating cut by the sea as the last computing pass cut it (the same sea, the
// same pose), classified and handed to the visitor in order (the wetted triangles and the
// waterplane, the waterline, then the dry triangles), in the work space given. The hull is only
// read.
void visitShell(const Hull& hull, const Field& field, HydroVisitor& visitor, PassWork& work);

// A new metacentric height (Hull::metacentricHeight) where previousHeight was in force: the centre
// of gravity moves down by the difference (up for a smaller h), and the inertia with it.
void moveGravityCentre(Hull& hull, double previousHeight);

// Clears the sums before a computing pass; before the first one (first) also the reference values.
void resetHydrostatics(Hull& hull, const Field& field, bool first);

// One shell vertex of the hull at the local point p.
ShellVertex shellVertex(const Hull& hull, const Field& field, const Point& p);

}  // namespace zarnia
