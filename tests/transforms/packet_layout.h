// Where the packets lie, worked out by the tests themselves by splitting
// level after level, so that expected values do not come from the
// library's geometry: a part of length m gives ceil(m/2) samples to its
// low-pass child and floor(m/2) to its high-pass child; an even packet
// stores its low-pass child first, an odd one its high-pass child; the two
// children fill the parent's range.
#pragma once

#include <cstdint>
#include <vector>

struct Span {
    uint32_t offset;
    uint32_t length;
};

// The packets of a level of a signal of n samples, in index order.
inline std::vector<Span> level_spans(uint32_t n, uint32_t level) {
    std::vector<Span> spans{{0, n}};
    for (uint32_t l = 0; l < level; ++l) {
        std::vector<Span> children;
        for (size_t k = 0; k < spans.size(); ++k) {
            const uint32_t m = spans[k].length;
            const uint32_t low = m - m / 2;
            const uint32_t first = k % 2 == 0 ? low : m - low;
            children.push_back({spans[k].offset, first});
            children.push_back({spans[k].offset + first, m - first});
        }
        spans = children;
    }
    return spans;
}

inline Span packet_span(uint32_t n, uint32_t level, uint32_t k) {
    return level_spans(n, level)[k];
}

// Quad node numbers: the levels above come first, (4^level - 1)/3 nodes;
// inside a level bit t of the row index goes to bit 2t + 1, bit t of the
// column index to bit 2t.
inline uint32_t quad_node(uint32_t i, uint32_t j, uint32_t level) {
    uint32_t above = 0;
    for (uint32_t l = 0; l < level; ++l)
        above += 1u << (2 * l);
    uint32_t place = 0;
    for (uint32_t t = 0; t < level; ++t)
        place |= ((i >> t) & 1u) << (2 * t + 1) | ((j >> t) & 1u) << (2 * t);
    return above + place;
}

// The packet (i, j) at place m of its level in quad node order.
struct QuadPlace {
    uint32_t i;
    uint32_t j;
};
inline QuadPlace quad_place(uint32_t m, uint32_t level) {
    QuadPlace at{0, 0};
    for (uint32_t t = 0; t < level; ++t) {
        at.i |= ((m >> (2 * t + 1)) & 1u) << t;
        at.j |= ((m >> (2 * t)) & 1u) << t;
    }
    return at;
}
