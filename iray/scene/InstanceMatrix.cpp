/*
 * Builds and inverts 4×4 transforms using no state outside the arguments. Angles go through
 * sineCosine into a rotation, while lookAt builds an orthogonal set of axes from cross and
 * normalise and multiplies it onto a translation. Only invert changes its argument, and it works
 * on a copy until the result is complete. The element order follows the row-vector convention, so
 * in a product the left matrix acts first.
 */
#include "iray/scene/InstanceMatrix.h"

#include <cmath>
#include <utility>

namespace Ptv::IRay::InstanceMatrix {

namespace {

using Vector3 = std::array<double, 3>;

// A zero vector gives 1/0, which is infinite, so it is left as it is instead of turning into NaNs.
void normalise(Vector3& v)
{
    const double inverse = 1.0 / std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (!std::isfinite(inverse))
        return;
    for (double& c : v)
        c *= inverse;
}

Vector3 cross(const Vector3& a, const Vector3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

/// Sine and cosine of an angle, the angle itself and 1 for small angles.
std::pair<double, double> sineCosine(float angle)
{
    const double a = angle;
    if (std::abs(a) > double(0.00024f))
        return {std::sin(a), std::cos(a)};
    return {a, 1.0};
}

} // namespace

Matrix identity()
{
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

Matrix fromFloats(const float* values)
{
    Matrix matrix{};
    // Reads 16 consecutive floats, so the caller must supply all of them; widening to double is
    // exact.
    for (std::size_t i = 0; i < 16; ++i)
        matrix[i] = values[i];
    return matrix;
}

bool invert(Matrix& matrix)
{
    Matrix a = matrix;
    auto at = [&a](int r, int c) -> double& { return a[std::size_t(r * 4 + c)]; };
    double scale[4];
    int pivots[4];
    // Each row's weight is the reciprocal of its largest magnitude, so pivots are compared
    // relative to their row. A 2 in a row whose largest element is 100 has merit 0.02 and loses to
    // a 1 in a row whose largest is 1. A row of zeros means a singular matrix.
    for (int i = 0; i < 4; ++i) {
        double largest = 0.0;
        for (int j = 0; j < 4; ++j)
            largest = std::max(largest, std::abs(at(i, j)));
        if (largest == 0.0)
            return false;
        scale[i] = 1.0 / largest;
    }
    for (int j = 0; j < 4; ++j) {
        // Elements above the diagonal become U; they need the L and U parts of the earlier
        // columns, hence the column by column order.
        for (int i = 0; i < j; ++i) {
            double sum = at(i, j);
            for (int k = 0; k < i; ++k)
                sum -= at(i, k) * at(k, j);
            at(i, j) = sum;
        }
        double best = 0.0;
        int pivot = j;
        for (int i = j; i < 4; ++i) {
            double sum = at(i, j);
            for (int k = 0; k < j; ++k)
                sum -= at(i, k) * at(k, j);
            at(i, j) = sum;
            const double merit = scale[i] * std::abs(sum);
            if (merit >= best) {
                best = merit;
                pivot = i;
            }
        }
        if (pivot != j) {
            for (int k = 0; k < 4; ++k)
                std::swap(at(pivot, k), at(j, k));
            // Row j is finished, so only the weight of the row moved down is still needed.
            scale[pivot] = scale[j];
        }
        pivots[j] = pivot;
        if (at(j, j) == 0.0)
            return false;
        const double inverse = 1.0 / at(j, j);
        for (int i = j + 1; i < 4; ++i)
            at(i, j) *= inverse;
    }
    // Solves A·x = e for each unit vector e; each solution is one column of the inverse.
    Matrix result{};
    for (int column = 0; column < 4; ++column) {
        double b[4] = {0, 0, 0, 0};
        b[column] = 1.0;
        // The index of the first nonzero element; the terms before it are zero and are skipped.
        // For column 2 without row swaps, only i = 3 has anything to subtract.
        int first = -1;
        for (int i = 0; i < 4; ++i) {
            const int p = pivots[i];
            double sum = b[p];
            // Replays the row swaps of the decomposition on the right-hand side, in the same
            // order.
            b[p] = b[i];
            if (first >= 0) {
                for (int k = first; k < i; ++k)
                    sum -= at(i, k) * b[k];
            } else if (sum != 0.0) {
                first = i;
            }
            b[i] = sum;
        }
        // Back substitution through U; the decomposition has already refused a zero on the
        // diagonal, so the division is defined.
        for (int i = 3; i >= 0; --i) {
            double sum = b[i];
            for (int k = i + 1; k < 4; ++k)
                sum -= at(i, k) * b[k];
            b[i] = sum / at(i, i);
        }
        for (int r = 0; r < 4; ++r)
            result[std::size_t(r * 4 + column)] = b[r];
    }
    matrix = result;
    return true;
}

Matrix rotation(float x, float y, float z)
{
    const auto [sx, cx] = sineCosine(x);
    const auto [sy, cy] = sineCosine(y);
    const auto [sz, cz] = sineCosine(z);
    // Turns about x first, then y, then z. With z = 90° alone, the point (1, 0, 0) goes to (0, 1,
    // 0), the first row.
    return {cz * cy,
            sz * cy,
            -sy,
            0,
            sy * sx * cz - sz * cx,
            sy * sx * sz + cz * cx,
            cy * sx,
            0,
            sy * cx * cz + sz * sx,
            sy * cx * sz - cz * sx,
            cy * cx,
            0,
            0,
            0,
            0,
            1};
}

Matrix lookAt(const Vector& position, const Vector& target, const Vector& up)
{
    const Vector3 p{position[0], position[1], position[2]};
    const Vector3 t{target[0], target[1], target[2]};
    const Vector3 u{up[0], up[1], up[2]};
    // The z axis points from the target back to the camera, so the view runs along negative z.
    // Position and target must differ, and up must not lie along the line between them, or an axis
    // has no direction.
    Vector3 z{p[0] - t[0], p[1] - t[1], p[2] - t[2]};
    normalise(z);
    Vector3 x = cross(u, z);
    normalise(x);
    Vector3 y = cross(z, x);
    normalise(y);
    // The axes stand in the columns, so a row vector times r yields its dot product with each
    // axis.
    const Matrix r = {x[0], y[0], z[0], 0, x[1], y[1], z[1], 0, x[2], y[2], z[2], 0, 0, 0, 0, 1};
    Matrix translation = identity();
    translation[12] = -p[0];
    translation[13] = -p[1];
    translation[14] = -p[2];
    // Translation first, then rotation: from position (0, 0, 5) towards the origin with up (0, 1,
    // 0), the origin maps to (0, 0, -5).
    Matrix result{};
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += translation[std::size_t(row * 4 + k)] * r[std::size_t(k * 4 + column)];
            result[std::size_t(row * 4 + column)] = sum;
        }
    }
    return result;
}

} // namespace Ptv::IRay::InstanceMatrix
