#include "geometry/vector.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace zarnia;

namespace {

constexpr double Pi = std::numbers::pi;

void expectNear(const Point& a, const Point& b, double eps = 1e-12) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

void expectNear(const Matrix& a, const Matrix& b, double eps = 1e-12) {
    expectNear(a.x, b.x, eps);
    expectNear(a.y, b.y, eps);
    expectNear(a.z, b.z, eps);
}

// A skewed and scaled frame away from the origin.
Base skewedBase() {
    Base b;
    assign(b, Matrix{{2, 0.3, -0.1}, {0.5, 1.5, 0.2}, {-0.4, 0.7, 3}});
    b.origin() = {10, -4, 2.5};
    return b;
}

}  // namespace

TEST(Point, ZeroVectorHasZeroNormAndUnit) {
    EXPECT_EQ(norm(Point{}), 0.0);
    EXPECT_EQ(unit(Point{}), (Point{0, 0, 0}));
    EXPECT_EQ(norm(Point{3, 4, 12}), 13.0);
    expectNear(unit(Point{0, 3, 4}), {0, 0.6, 0.8});
}

TEST(Point, ArithmeticAndProducts) {
    Point a{1, 2, 3}, b{-4, 5, 0.5};
    EXPECT_EQ(a + b, (Point{-3, 7, 3.5}));
    EXPECT_EQ(-a, (Point{-1, -2, -3}));
    EXPECT_EQ(2.0 * a, a * 2.0);
    EXPECT_EQ(dot(a, b), -4 + 10 + 1.5);
    EXPECT_EQ(cross(Point{1, 0, 0}, Point{0, 1, 0}), (Point{0, 0, 1}));
    EXPECT_EQ(dot(cross(a, b), a), 0.0);
    EXPECT_EQ(scale(a, b), (Point{-4, 10, 1.5}));
    // A true division: 1/3 is not 1·(1/3) in floating point for every value.
    EXPECT_EQ((Point{1, 1, 1} / 3.0).x, 1.0 / 3.0);
    EXPECT_TRUE(isNonZero(a));
    EXPECT_TRUE(a != b);
}

TEST(Matrix, ProductsAndInertia) {
    Matrix m{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    EXPECT_EQ(m * Point(1, 0, 0), (Point{1, 2, 3}));
    EXPECT_EQ(Point(1, 1, 1) * m, (Point{6, 15, 24}));
    Matrix i = pointInertia({1, 2, 3});
    expectNear(i, Matrix{{13, -2, -3}, {-2, 10, -6}, {-3, -6, 5}});
    // Moving an inertia there and back is the identity; removing the point term leaves the rest.
    expectNear(steinerMove(steinerMove(m, {1, 2, 3}, {-2, 0, 5}), {-2, 0, 5}, {1, 2, 3}), m);
    expectNear(steinerLess(i, {1, 2, 3}), Matrix{});
}

TEST(Rotation, BuildersAgreeWithEachOther) {
    const double a = 0.7;
    // rotationAxis about a coordinate axis is the matching elementary rotation.
    expectNear(rotationAxis(a, {1, 0, 0}), rotationX(a));
    expectNear(rotationAxis(a, {0, 1, 0}), rotationY(a));
    expectNear(rotationAxis(a, {0, 0, 1}), rotationZ(a));
    // rotationAngles (0, 0, γ) turns the opposite way to rotationZ (γ).
    for (double g : {0.3, -1.2, 2.9}) {
        Matrix m1 = identityMatrix(), m2 = identityMatrix();
        rotate(m1, rotationAngles(0, 0, g));
        rotate(m2, rotationZ(-g));
        expectNear(m1, m2);
    }
    // rotationAngles (α, β, γ) turns by −γ about z, then −β about y, then −α about x.
    Matrix composed = identityMatrix();
    rotate(composed, rotationZ(-0.9));
    rotate(composed, rotationY(-0.5));
    rotate(composed, rotationX(-0.2));
    Matrix direct = identityMatrix();
    rotate(direct, rotationAngles(0.2, 0.5, 0.9));
    expectNear(direct, composed);
}

TEST(Rotation, PositiveAngleTurnsCounterClockwiseSeenFromAxisTip) {
    Matrix m = identityMatrix();
    rotate(m, rotationZ(Pi / 2));
    expectNear(m.x, {0, 1, 0});  // x turns towards y about z
    m = identityMatrix();
    rotate(m, rotationX(Pi / 2));
    expectNear(m.y, {0, 0, 1});  // y towards z about x
    m = identityMatrix();
    rotate(m, rotationY(Pi / 2));
    expectNear(m.z, {1, 0, 0});  // z towards x about y
}

TEST(Tensor, SetRotationEqualsRotatingTheIdentity) {
    struct Case {
        Tensor& (*set)(Tensor&, double);
        Tensor& (*turn)(Tensor&, double);
    };
    for (Case c : {Case{setRotationX, rotateX}, Case{setRotationY, rotateY}, Case{setRotationZ, rotateZ}}) {
        for (double a : {0.4, -2.2}) {
            Tensor t1, t2;
            c.set(t1, a);
            c.turn(t2, a);
            expectNear(t1, t2);
            EXPECT_NEAR(t1.det, 1, 1e-12);
            expectNear(t1.rx, t1.x);
        }
    }
}

TEST(Tensor, ReciprocalFrameOfSkewedAndScaledFrames) {
    Tensor identity;
    EXPECT_EQ(Point(1, -2, 3) / identity, (Point{1, -2, 3}));

    Tensor t(Matrix{{2, 0.3, -0.1}, {0.5, 1.5, 0.2}, {-0.4, 0.7, 3}});
    EXPECT_NEAR(t.det, dot(t.x, cross(t.y, t.z)), 1e-12);
    const Point* axes[] = {&t.x, &t.y, &t.z};
    const Point* recip[] = {&t.rx, &t.ry, &t.rz};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(dot(*recip[i], *axes[j]), i == j ? 1 : 0, 1e-12);
    Point v{0.3, -7, 2};
    expectNear((t * v) / t, v);

    // Scaling keeps the invariant without update.
    Tensor s;
    s *= 2;
    EXPECT_EQ(s.det, 8);
    EXPECT_EQ(norm(s.rx), 0.5);
    t *= 1.5;
    t /= 3;
    Tensor fresh(static_cast<const Matrix&>(t));
    EXPECT_NEAR(t.det, fresh.det, 1e-12);
    expectNear(t.ry, fresh.ry);
}

TEST(Base, LocalAndGlobalAreInverse) {
    Base plain;
    EXPECT_EQ(toGlobal(plain, {1, 2, 3}), (Point{1, 2, 3}));
    Base b = skewedBase();
    for (Point p : {Point{0, 0, 0}, Point{1, -2, 3}, Point{-50, 8, 0.25}}) {
        expectNear(toLocal(b, toGlobal(b, p)), p, 1e-11);
        expectNear(toGlobal(b, toLocal(b, p)), p, 1e-11);
    }
    // The origin is the frame's zero; a Base converts to its origin.
    expectNear(toGlobal(b, {}), {10, -4, 2.5});
    const Point& asPoint = b;
    EXPECT_EQ(asPoint, (Point{10, -4, 2.5}));
}

TEST(Scalar, WrapAngle) {
    struct Case {
        double in, out;
    } cases[] = {{3 * Pi / 2, -Pi / 2}, {-3 * Pi / 2, Pi / 2}, {0.5, 0.5}, {7 * Pi + 0.25, -Pi + 0.25}};
    for (auto c : cases) {
        double a = c.in;
        wrapAngle(a);
        EXPECT_NEAR(a, c.out, 1e-12) << c.in;
        EXPECT_LE(std::fabs(a), Pi);
    }
}

TEST(Scalar, MixSigned) {
    struct Case {
        int p, q, result;
    } cases[] = {{0, 5, 5},   {0, -5, 0},  {-3, -7, -7}, {4, -9, -6}, {9, -4, 6},
                 {-4, 9, 6},  {3, 8, 8},   {-5, 5, 5},   {-8, 2, -4}, {0, 0, 0}};
    for (auto c : cases) EXPECT_EQ(mixSigned(c.p, c.q), c.result) << c.p << ", " << c.q;
}
