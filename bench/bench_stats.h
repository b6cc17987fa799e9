/*
 * Reduces a set of timings to a few order statistics by sorting it and picking single samples,
 * converted from nanoseconds to fractional microseconds.
 */
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

// Median, 90th and 99th percentile of a set of durations, in microseconds.
struct LatencySummary {
    double median_us = 0;
    double p90_us = 0;
    double p99_us = 0;
    double max_us = 0;
};

inline LatencySummary Summarise(std::vector<std::chrono::nanoseconds> samples) {
    LatencySummary summary;
    // An empty set reports zeros; going on would wrap size() - 1 and call back() on nothing.
    if (samples.empty()) {
        return summary;
    }
    // Sorts the by-value copy, so the caller's order stays.
    std::sort(samples.begin(), samples.end());
    const auto at = [&](double fraction) {
        // Truncates without interpolating: four samples at 0.5 give index 2, the upper middle one.
        const std::size_t index =
            std::min(samples.size() - 1,
                     static_cast<std::size_t>(fraction * static_cast<double>(samples.size())));
        return static_cast<double>(samples[index].count()) / 1000.0;
    };
    summary.median_us = at(0.5);
    summary.p90_us = at(0.9);
    summary.p99_us = at(0.99);
    summary.max_us = static_cast<double>(samples.back().count()) / 1000.0;
    return summary;
}
