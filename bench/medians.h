// Medians of run times, the contenders taking turns within each round, so
// that a busy machine slows them all alike and their ratios hold.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace bench {

inline std::vector<double> interleaved_medians(int rounds, const std::vector<std::function<void()>>& runs) {
    using clock_type = std::chrono::steady_clock;
    std::vector<std::vector<double>> t(runs.size());
    for (int r = 0; r < rounds; r++) {
        for (size_t i = 0; i < runs.size(); i++) {
            const auto a = clock_type::now();
            runs[i]();
            t[i].push_back(std::chrono::duration<double>(clock_type::now() - a).count());
        }
    }
    std::vector<double> m;
    for (auto& v : t) {
        std::sort(v.begin(), v.end());
        m.push_back(v[v.size() / 2]);
    }
    return m;
}

}  // namespace bench
