// Deep packet bases that cover, for the tests of deep basis checks.
#pragma once

#include <vector>

// A basis of depth d that covers: (1, 1), (2, 1), .., (d, 1), (d, 0), or in
// two dimensions the three detail packets of each level and (d, 0, 0).
inline std::vector<std::vector<double>> wavelet_chain(int depth, bool two_dimensional) {
    std::vector<std::vector<double>> rows;
    for (int l = depth; l >= 1; --l) {
        if (two_dimensional) {
            rows.push_back({double(l), 0, 1});
            rows.push_back({double(l), 1, 0});
            rows.push_back({double(l), 1, 1});
        } else {
            rows.push_back({double(l), 1});
        }
    }
    rows.push_back(two_dimensional ? std::vector<double>{double(depth), 0, 0}
                                   : std::vector<double>{double(depth), 0});
    return rows;
}
