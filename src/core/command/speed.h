#pragma once

#include <algorithm>
#include <cstdint>

// A speed as an exact fraction of a camera's top speed, signed for its direction (0 = still).
// Each protocol maps it onto its own steps; being exact, the mapping never drifts with rounding:
// the slowest speed of any input is the first step of every protocol and the top speed its top.
class Speed {
public:
    constexpr Speed() = default;
    // numerator/denominator of the top speed; the numerator's sign is the direction. Fractions
    // beyond 1 are taken as the top speed.
    constexpr Speed(int numerator, int denominator)
        : m_numerator(std::clamp(numerator, -std::max(denominator, 1), std::max(denominator, 1))),
          m_denominator(std::max(denominator, 1)) {}
    static constexpr Speed Full(int sign = 1) { return {sign > 0 ? 1 : -1, 1}; }

    constexpr bool IsZero() const { return m_numerator == 0; }
    constexpr int Sign() const { return (m_numerator > 0) - (m_numerator < 0); }
    constexpr Speed Negated() const { return {-m_numerator, m_denominator}; }
    // On a protocol's scale of 1..top: the smallest step at or above this fraction of the top
    // (ceil(|fraction| * top)); 0 for a still axis.
    constexpr int Steps(int top) const {
        const std::int64_t numerator = m_numerator < 0 ? -m_numerator : m_numerator;
        return static_cast<int>((numerator * top + m_denominator - 1) / m_denominator);
    }

    constexpr bool operator==(const Speed& other) const {
        return std::int64_t{m_numerator} * other.m_denominator ==
               std::int64_t{other.m_numerator} * m_denominator;
    }

private:
    int m_numerator = 0;
    int m_denominator = 1;
};
