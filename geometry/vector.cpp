#include "geometry/vector.h"

#include <cstdint>
#include <initializer_list>
#include <numbers>

namespace zarnia {

Matrix& rotate(Matrix& m, const Matrix& r) {
    for (Point* v : {&m.x, &m.y, &m.z}) *v = {dot(r.x, *v), dot(r.y, *v), dot(r.z, *v)};
    return m;
}

Matrix pointInertia(const Point& r) {
    return {{r.y * r.y + r.z * r.z, -r.x * r.y, -r.x * r.z},
            {-r.x * r.y, r.x * r.x + r.z * r.z, -r.y * r.z},
            {-r.x * r.z, -r.y * r.z, r.x * r.x + r.y * r.y}};
}

Matrix steinerLess(const Matrix& m, const Point& p) { return m - pointInertia(p); }

Matrix steinerMove(const Matrix& m, const Point& p, const Point& q) {
    return m + pointInertia(q) - pointInertia(p);
}

Matrix rotationX(double a) {
    double c = std::cos(a), s = std::sin(a);
    return {{1, 0, 0}, {0, c, -s}, {0, s, c}};
}

Matrix rotationY(double a) {
    double c = std::cos(a), s = std::sin(a);
    return {{c, 0, s}, {0, 1, 0}, {-s, 0, c}};
}

Matrix rotationZ(double a) {
    double c = std::cos(a), s = std::sin(a);
    return {{c, -s, 0}, {s, c, 0}, {0, 0, 1}};
}

Matrix rotationAxis(double a, const Point& n) {
    double c = std::cos(a), s = std::sin(a), k = 1 - c;
    return {{c + k * n.x * n.x, k * n.x * n.y - s * n.z, k * n.x * n.z + s * n.y},
            {k * n.x * n.y + s * n.z, c + k * n.y * n.y, k * n.y * n.z - s * n.x},
            {k * n.x * n.z - s * n.y, k * n.y * n.z + s * n.x, c + k * n.z * n.z}};
}

Matrix rotationAngles(double alpha, double beta, double gamma) {
    double ca = std::cos(alpha), sa = std::sin(alpha);
    double cb = std::cos(beta), sb = std::sin(beta);
    double cg = std::cos(gamma), sg = std::sin(gamma);
    return {{cg * cb, sg * cb, -sb},
            {cg * sb * sa - sg * ca, sg * sb * sa + cg * ca, cb * sa},
            {cg * sb * ca + sg * sa, sg * sb * ca - cg * sa, cb * ca}};
}

void Tensor::update() {
    Point c = cross(x, y);
    det = dot(z, c);
    rx = cross(y, z) / det;
    ry = cross(z, x) / det;
    rz = c / det;
}

// Scaling keeps the invariant without update: axes × s, reciprocal axes ÷ s, det × s³.
Tensor& Tensor::operator*=(double s) {
    x *= s, y *= s, z *= s;
    rx /= s, ry /= s, rz /= s;
    det *= s * s * s;
    return *this;
}

Tensor& Tensor::operator/=(double s) {
    x /= s, y /= s, z /= s;
    rx *= s, ry *= s, rz *= s;
    det /= s * s * s;
    return *this;
}

Tensor& assign(Tensor& t, const Matrix& m) {
    static_cast<Matrix&>(t) = m;
    t.update();
    return t;
}

Tensor& rotate(Tensor& t, const Matrix& r) {
    rotate(static_cast<Matrix&>(t), r);
    t.update();
    return t;
}

Tensor& setRotationZ(Tensor& t, double a) {
    double c = std::cos(a), s = std::sin(a);
    return assign(t, {{c, s, 0}, {-s, c, 0}, {0, 0, 1}});
}

Tensor& setRotationY(Tensor& t, double a) {
    double c = std::cos(a), s = std::sin(a);
    return assign(t, {{c, 0, -s}, {0, 1, 0}, {s, 0, c}});
}

Tensor& setRotationX(Tensor& t, double a) {
    double c = std::cos(a), s = std::sin(a);
    return assign(t, {{1, 0, 0}, {0, c, s}, {0, -s, c}});
}

Tensor& rotateZ(Tensor& t, double a) { return rotate(t, rotationZ(a)); }
Tensor& rotateY(Tensor& t, double a) { return rotate(t, rotationY(a)); }
Tensor& rotateX(Tensor& t, double a) { return rotate(t, rotationX(a)); }
Tensor& rotateAxis(Tensor& t, double a, const Point& n) { return rotate(t, rotationAxis(a, n)); }

void wrapAngle(double& a) { a = std::remainder(a, 2 * std::numbers::pi); }

int mixSigned(int p, int q) {
    // The product wraps as 32-bit integer arithmetic does.
    auto product = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(p) * q));
    if (product >= 0) return p >= 0 ? (p > q ? p : q) : (p < q ? p : q);
    std::int64_t sum = static_cast<std::int64_t>(p) + q;
    auto magnitude = static_cast<int>(std::sqrt(std::fabs(static_cast<double>(product))));
    return sum >= 0 ? magnitude : -magnitude;
}

}  // namespace zarnia
