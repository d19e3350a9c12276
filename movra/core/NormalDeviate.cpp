#include "movra/core/NormalDeviate.h"

#include <cmath>

namespace velmora::movra {

double NormalDeviate::next() {
    if (m_reserve) {
        double reserved = *m_reserve;
        m_reserve.reset();
        return reserved;
    }
    double a = 0.0;
    double b = 0.0;
    double s = 0.0;
    // A pair at the very centre (s = 0) has no direction and would take the log
    // of 0, so it is drawn again like a pair outside the circle.
    do {
        m_source.reseedFromClock();
        double u1 = m_source.next();
        m_source.reseedFromClock();
        double u2 = m_source.next();
        a = 2.0 * u1 - 1.0;
        b = 2.0 * u2 - 1.0;
        s = a * a + b * b;
    } while (s > 1.0 || s == 0.0);
    double f = std::sqrt(-2.0 * std::log(s) / s);
    m_reserve = a * f;
    return b * f;
}

}  // namespace velmora::movra
