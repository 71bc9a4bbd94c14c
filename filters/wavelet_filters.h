// The wavelet filters: filter objects, the current filter and its selection,
// the family functions and wavelet strings.
#pragma once

#include "filters/current_filter.h"
#include "filters/family_functions.h"
#include "filters/wavelet.h"
#include "filters/wavelet_strings.h"
