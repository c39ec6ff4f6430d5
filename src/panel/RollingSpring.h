#pragma once

namespace orvane {

// The spring that carries a rolling digit from its start (0) to its place (1): damped harmonic with
// damping ratio 0.88, stiff enough that it stays within 0.001 of its place from 0.36 s on. Being
// under-damped it passes its place by a few thousandths before it settles.
class RollingSpring
{
public:
    static constexpr double dampingRatio = 0.88;
    static constexpr double settlingDuration = 0.36;
    static constexpr double epsilon = 0.001;

    // The spring created once for every rolling text.
    static const RollingSpring& shared();

    // The position at `elapsed` seconds after release from 0 with no velocity; 0 before it starts.
    double value(double elapsed) const;

private:
    RollingSpring();

    double decay;
    double dampedFrequency;
};

} // namespace orvane
