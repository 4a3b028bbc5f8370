#pragma once

// The angle conversions of the optics run in single precision on purpose:
// the beams a saved table shows depend on these exact values.

inline constexpr float kPi = 3.14159265f;
inline constexpr float kRadToDeg = 180.0f / kPi; // 57.2957763671875

// Degrees to radians as the lab does it: a float quotient, widened.
inline double LabRadians(float degrees)
{
    return static_cast<double>(degrees / kRadToDeg);
}
