/*
 * Builds the camera-to-clip matrix from the window and the near and far distances, laid out for
 * row vectors, so the translation terms sit in the last row.
 */
#include "platform/usd/GfFrustum.h"

namespace Ptv::Usd {

GfMatrix4d GfFrustum::ComputeProjectionMatrix() const
{
    const double n = m_nearFar.GetMin();
    const double f = m_nearFar.GetMax();
    double l = m_window.GetMin()[0];
    double r = m_window.GetMax()[0];
    double b = m_window.GetMin()[1];
    double t = m_window.GetMax()[1];
    GfMatrix4d m;
    if (m_projectionType == Perspective) {
        // The window is given at distance 1, so it is scaled to the near plane.
        l *= n;
        r *= n;
        b *= n;
        t *= n;
        m[0][0] = 2.0 * n / (r - l);
        m[1][1] = 2.0 * n / (t - b);
        m[2][0] = (r + l) / (r - l);
        m[2][1] = (t + b) / (t - b);
        m[2][2] = -(f + n) / (f - n);
        // Puts -z into w; with near 1 and far 10, z = -10 gives 10 / 10 = 1.
        m[2][3] = -1.0;
        m[3][2] = -2.0 * f * n / (f - n);
    } else {
        m[0][0] = 2.0 / (r - l);
        m[1][1] = 2.0 / (t - b);
        m[2][2] = -2.0 / (f - n);
        m[3][0] = -(r + l) / (r - l);
        m[3][1] = -(t + b) / (t - b);
        m[3][2] = -(f + n) / (f - n);
        m[3][3] = 1.0;
    }
    return m;
}

} // namespace Ptv::Usd
