// Placeholder until the selection lands: nothing is selectable yet.
#include "filters/current_filter.h"

Wavelet* select_filter(const aMatrix*, const aMatrix*, const aMatrix*) { return nullptr; }
Wavelet* select_filter_offsets(const aMatrix*, const aMatrix*) { return nullptr; }
Wavelet* select_filter_default(KivCallContext*, const aMatrix*) { return nullptr; }
bool default_filter_params(const aMatrix*, FilterParams*) { return false; }
