// The bell of a local cosine transform: rising samples r[t] and their
// complements q[t] = sqrt(1 - r[t]^2), t counting from a block edge inward.
// One bell serves every edge of every block of a transform.
#pragma once

#include "host/user_functions.h"
#include "host/work_memory.h"

// b rising samples at x_k = 0.5 + (k + 1/2)/(2b): the built-in
// sin(pi/4 (1 - cos(pi x))) without a bell function, else the function's
// values, asked in ascending order. Null when memory is short. The array is
// owned while the samples are asked, since a user bell can trap.
WorkBuffer<double> make_bell(int b, double_to_double_func* bell_function);

// A bell with its complement, owned for one call.
struct Bell {
    WorkBuffer<double> r;
    WorkBuffer<double> q;
    int b = 0;
};

// Fills `bell` for half-length b. Answers "out of memory" or null. A rising
// sample above 1 in magnitude makes the complement's square root trap.
const char* make_bell_pair(Bell& bell, int b, double_to_double_func* bell_function);
