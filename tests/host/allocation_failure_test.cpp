// Storage refused to the pack: functions of every part of it, called through
// their records, answer "out of memory" whichever of their allocations fails,
// leave no block of the pack's behind, and answer as before once storage is
// there again. The pack's allocations are told from the host's by their
// caller's module; only the pack's are refused.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <ostream>
#include <new>
#include <vector>

#include "harness/loader.h"
#include "harness/test_host.h"

#if defined(__SANITIZE_ADDRESS__)
#define PACK_ALLOCATION_SWITCH 0  // the sanitizer owns malloc
#else
#define PACK_ALLOCATION_SWITCH 1
#endif

#if PACK_ALLOCATION_SWITCH

namespace {

const void* g_pack_base = nullptr;
long g_countdown = -1;  // the number of pack allocations still granted; -1: all
bool g_refused = false;

bool from_pack(const void* caller) {
    Dl_info info;
    return g_pack_base && dladdr(caller, &info) && info.dli_fbase == g_pack_base;
}

bool refuse() {
    if (g_countdown < 0) return false;
    if (g_countdown-- > 0) return false;
    g_countdown = -1;
    g_refused = true;
    return true;
}

// The blocks that the pack took and nobody has freed yet: an open-addressed
// set, since the heap it watches cannot serve it.
constexpr size_t kSlots = size_t{1} << 16;
const void* g_held[kSlots];
long g_held_count = 0;

size_t slot_of(const void* p) {
    return (reinterpret_cast<uintptr_t>(p) >> 3) * 2654435761u % kSlots;
}

void hold(const void* p) {
    if (!p) return;
    size_t i = slot_of(p);
    while (g_held[i]) i = (i + 1) % kSlots;
    g_held[i] = p;
    ++g_held_count;
}

void forget(const void* p) {
    if (!p || g_held_count == 0) return;
    for (size_t i = slot_of(p); g_held[i]; i = (i + 1) % kSlots) {
        if (g_held[i] != p) continue;
        // Move later entries of the run back so that their probes still
        // reach them.
        size_t gap = i;
        for (size_t j = (i + 1) % kSlots; g_held[j]; j = (j + 1) % kSlots) {
            const size_t home = slot_of(g_held[j]);
            const bool between = gap <= j ? (home > gap && home <= j) : (home > gap || home <= j);
            if (!between) {
                g_held[gap] = g_held[j];
                gap = j;
            }
        }
        g_held[gap] = nullptr;
        --g_held_count;
        return;
    }
}

template <typename Allocate>
void* pack_allocation(const void* caller, Allocate allocate) {
    if (!from_pack(caller)) return allocate();
    if (refuse()) return nullptr;
    void* p = allocate();
    hold(p);
    return p;
}

}  // namespace

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);

void* malloc(size_t n) {
    return pack_allocation(__builtin_return_address(0), [n] { return __libc_malloc(n); });
}
void* calloc(size_t n, size_t size) {
    return pack_allocation(__builtin_return_address(0), [=] { return __libc_calloc(n, size); });
}
void* realloc(void* p, size_t n) {
    if (!from_pack(__builtin_return_address(0))) return __libc_realloc(p, n);
    if (refuse()) return nullptr;
    void* q = __libc_realloc(p, n);
    if (q) {
        forget(p);
        hold(q);
    }
    return q;
}
void free(void* p) {
    forget(p);
    __libc_free(p);
}
}

void* operator new(size_t n, const std::nothrow_t&) noexcept {
    return pack_allocation(__builtin_return_address(0), [n] { return __libc_malloc(n); });
}

namespace {

// What a call answers, as text: an error's message and position, or the
// shape of an array.
struct Summary {
    char text[96];
    bool operator==(const Summary& other) const { return std::strcmp(text, other.text) == 0; }
};

Summary summary(const Anyval* v) {
    Summary s{};
    if (!v)
        std::snprintf(s.text, sizeof s.text, "nothing");
    else if (v->tag == TAG_ERROR)
        std::snprintf(s.text, sizeof s.text, "%s at %d", error_text(v), error_position(v));
    else if (v->tag == TAG_ARRAY)
        std::snprintf(s.text, sizeof s.text, "array %d x %d", static_cast<const aMatrix*>(v)->rows,
                      static_cast<const aMatrix*>(v)->cols);
    else
        std::snprintf(s.text, sizeof s.text, "tag %u", v->tag);
    return s;
}

std::ostream& operator<<(std::ostream& out, const Summary& s) { return out << s.text; }

struct Call {
    const char* name;
    std::function<std::vector<Anyval*>(TestHost&)> arguments;
    // For a call whose first success makes a filter object that the pack
    // keeps: its answer. Storage is refused before it ever succeeded.
    const char* first_answer = nullptr;
    // How a refusal begins.
    const char* refusal = "out of memory at ";
    // Another answer a refusal may give, where the call reports a failed
    // check whatever made it fail.
    const char* check_refusal = nullptr;
};

bool begins_with(const char* text, const char* prefix) {
    return prefix && std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

std::vector<double> signal(int n) {
    std::vector<double> x(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) x[i] = std::sin(0.7 * i) + 0.1 * i;
    return x;
}

std::vector<std::vector<double>> image(int rows, int cols) {
    std::vector<std::vector<double>> m(static_cast<size_t>(rows), std::vector<double>(cols));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) m[r][c] = std::cos(0.3 * r + 0.5 * c);
    return m;
}

std::vector<Call> calls(const PackLoader& pack) {
    auto d4 = [](TestHost& h) {
        return h.vector({0.4829629131445341, 0.8365163037378077, 0.2241438680420134,
                         -0.1294095225512603});
    };
    auto pair = [](TestHost& h) {
        const double s = std::sqrt(2.0);
        return h.matrix({{-s / 8, s / 4}, {s / 4, s / 2}, {3 * s / 4, s / 4}, {s / 4, 0}, {-s / 8, 0}});
    };
    auto square = [](TestHost& h) {
        return h.function([&h](Anyval* x) {
            const double v = static_cast<aComplex*>(x)->re;
            return h.scalar(v * v);
        });
    };
    auto identity = [](TestHost& h) { return h.function([](Anyval* x) { return x; }); };
    auto total = [](TestHost& h) {
        return h.function([&h](Anyval* x) {
            double sum = 0;
            for (const auto& row : matrix_rows(x)) sum += row[0];
            return h.scalar(sum);
        });
    };
    auto vec = [](TestHost& h) { return h.vector(signal(16)); };
    auto mat = [](TestHost& h) { return h.matrix(image(8, 8)); };
    auto basis = [](TestHost& h) { return h.matrix({{1, 0}, {2, 2}, {2, 3}}); };
    auto basis2d = [](TestHost& h) { return h.matrix({{1, 0, 0}, {1, 0, 1}, {1, 1, 0}, {1, 1, 1}}); };
    auto n = [](double v) { return [v](TestHost& h) -> Anyval* { return h.scalar(v); }; };
    using Maker = std::function<Anyval*(TestHost&)>;
    auto args = [](std::vector<Maker> makers) {
        return [makers](TestHost& h) {
            std::vector<Anyval*> v;
            for (const Maker& m : makers) v.push_back(m(h));
            return v;
        };
    };
    // A packet table made by the pack before storage is refused.
    auto table = [&pack, d4](TestHost& h) {
        return pack.call(h.context(), *pack.find("wpt"), {h.vector(signal(16)), h.scalar(2), d4(h)});
    };
    auto bell = [](TestHost& h) {
        return h.function([&h](Anyval* x) {
            return h.scalar(std::sqrt((1 + static_cast<aComplex*>(x)->re) / 2));
        });
    };
    auto text = [](const char* t) { return [t](TestHost& h) -> Anyval* { return h.string(t); }; };
    auto block = [](TestHost& h) { return h.matrix(image(4, 4)); };
    auto quarter = [](TestHost& h) { return h.vector(signal(4)); };
    auto halves = [](TestHost& h) { return h.matrix({{1, 0}, {1, 1}}); };
    return {
        // A new Battle-Lemarie order and a new user filter.
        {"bl", args({n(5)}), "array 39 x 1"},
        // A filter selection without storage fails, and the caller blames the filter.
        {"dwt", args({vec, n(1), [](TestHost& h) { return h.vector({0.6, 0.8}); }}), "array 16 x 1",
         "filter unimplemented at 3"},
        {"daublet", args({n(8)})},
        {"Bspline", args({n(2), n(2)})},
        {"dwt", args({vec, n(3), d4})},
        {"idwt", args({mat, n(2), d4})},
        {"dwts", args({mat, n(2), pair})},
        {"idwts", args({vec, n(2), pair})},
        {"dwti", args({vec, n(1), d4})},
        {"idwti", args({mat, n(1), d4})},
        {"wpt", args({vec, n(2), d4})},
        {"wpt", args({mat, basis2d, d4})},
        {"iwpt", args({vec, basis, d4})},
        {"wpts", args({vec, n(2), pair})},
        {"iwpti", args({vec, basis, d4})},
        {"get_subband", args({vec, n(2), n(1)})},
        {"put_detail2d", args({mat, n(1), block, text("D")})},
        {"wavebs", args({n(3), n(2)})},
        {"basis_display2d", args({basis2d})},
        {"wavelet", args({n(0.3), n(1), n(0), n(0), d4})},
        {"father", args({n(0.3), text("d4")})},
        {"waveterp", args({n(1.5), vec, n(1), n(1), d4})},
        {"swaveterp", args({n(1.5), [](TestHost& h) { return h.vector(signal(8)); }, n(1), n(1),
                            pair})},
        {"cpt", args({vec, n(2)})},
        {"cpt", args({mat, n(1)})},
        {"icpt", args({vec, n(1), halves})},
        {"best_basis", args({table, square})},
        {"evaltbl", args({table, total})},
        {"applytbl", args({table, identity})},
        {"evalbs", args({vec, basis, total})},
        {"applybs", args({mat, basis2d, identity})},
        {"symmlet", args({n(8)})},
        {"coiflet", args({n(12)})},
        {"iwpts", args({vec, basis, pair})},
        {"wpti", args({vec, basis, d4})},
        {"dlwavelet", args({n(0.3), n(1), n(0), n(0), d4})},
        {"wavelet2d", args({n(0.3), n(0.6), n(1), n(2), n(0), n(0), n(0), d4})},
        {"dlwavelet2d", args({n(0.3), n(0.6), n(1), n(2), n(0), n(0), n(0), d4})},
        {"waveterp2d", args({n(1.5), n(2.5), mat, n(1), n(1), n(0), d4})},
        {"swaveterp2d", args({n(1.5), n(2.5), mat, n(1), n(1), n(0), pair})},
        {"get_subband2d", args({mat, n(1), n(0), n(1)})},
        {"put_subband", args({vec, n(2), n(1), quarter})},
        {"put_subband2d", args({mat, n(1), n(0), n(1), block})},
        {"get_smooth", args({vec, n(2)})},
        {"get_detail", args({vec, n(2)})},
        {"put_smooth", args({vec, n(2), quarter})},
        {"put_detail", args({vec, n(2), quarter})},
        {"get_smooth2d", args({mat, n(1)})},
        {"get_detail2d", args({mat, n(1), text("H")})},
        {"put_smooth2d", args({mat, n(1), block})},
        {"lct", args({vec, n(2), bell})},
        {"ilct", args({vec, n(1), halves, bell})},
        // The matrix form answers any failure of the basis check as an
        // invalid basis.
        {"icpt", args({mat, n(1), basis2d}), nullptr, "out of memory at ", "invalid packet basis at 2"},
        {"extract_basis", args({table, basis})},
        {"create_level", args({n(2), n(1)})},
        {"mother", args({n(0.3), text("d4")})},
        {"dlfather", args({n(0.3), text("d4")})},
        {"dlmother", args({n(0.3), text("d4")})},
        {"father2d", args({n(0.3), n(0.6), text("d4")})},
        {"mother2d", args({n(0.3), n(0.6), text("d4"), text("D")})},
        {"dlfather2d", args({n(0.3), n(0.6), text("d4")})},
        {"dlmother2d", args({n(0.3), n(0.6), text("d4"), text("H")})},
    };
}

}  // namespace

TEST(AllocationFailure, EveryAllocationOfThePackMayFail) {
    PackLoader pack(PACK_LIBRARY_PATH);
    ASSERT_TRUE(pack.ok()) << pack.error();
    Dl_info info;
    ASSERT_TRUE(dladdr(pack.symbol("theKiv"), &info));
    g_pack_base = info.dli_fbase;

    for (const Call& call : calls(pack)) {
        SCOPED_TRACE(call.name);
        const PackFunction* f = pack.find(call.name);
        ASSERT_NE(f, nullptr);
        TestHost host;
        auto run = [&](long granted) {
            std::vector<Anyval*> values = call.arguments(host);
            g_refused = false;
            g_countdown = granted;
            const Summary answer = summary(pack.call(host.context(), *f, values));
            g_countdown = -1;
            host.heap().release_all();
            return answer;
        };
        const Summary expected = call.first_answer ? Summary{} : run(-1);
        ASSERT_EQ(std::strstr(expected.text, " at "), nullptr) << "the call itself fails: " << expected;
        // Until the object is made, a refusal answers the call's own way and
        // keeps nothing; once made it stays, and later refusals are plain.
        bool made = !call.first_answer;
        const char* refusal = call.refusal;
        for (long granted = 0;; ++granted) {
            SCOPED_TRACE(granted);
            const long held = g_held_count;
            const Summary answer = run(granted);
            const bool own_refusal = g_refused && begins_with(answer.text, call.refusal);
            if (!made && g_held_count != held && !own_refusal) {
                made = true;
                refusal = "out of memory at ";
            } else {
                EXPECT_EQ(g_held_count, held) << "blocks left behind";
            }
            if (!g_refused) {
                EXPECT_STREQ(answer.text, call.first_answer ? call.first_answer : expected.text);
                break;
            }
            // Storage of the call's own answers "out of memory" at 0; a failing
            // table copy or basis check gives its text at its argument.
            EXPECT_TRUE(begins_with(answer.text, refusal) ||
                        begins_with(answer.text, call.check_refusal))
                << answer;
            ASSERT_LT(granted, 1000);
        }
        EXPECT_TRUE(made) << "no object was kept";
        // With storage, the call answers as before and keeps nothing new.
        const long held = g_held_count;
        EXPECT_STREQ(run(-1).text, call.first_answer ? call.first_answer : expected.text);
        EXPECT_EQ(g_held_count, held);
    }
    g_pack_base = nullptr;
}

#else

TEST(AllocationFailure, EveryAllocationOfThePackMayFail) {
    GTEST_SKIP() << "AddressSanitizer replaces malloc; the switch needs the C library's";
}

#endif
