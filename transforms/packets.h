// The wavelet and packet transforms: packet geometry, packet tables, the
// one-level filter-bank steps and the transforms built on them.
#pragma once

#include "transforms/filter_steps.h"
#include "transforms/packet_basis.h"
#include "transforms/packet_geometry.h"
#include "transforms/packet_table.h"
#include "transforms/packet_transform_driver.h"
#include "transforms/packet_transforms.h"
#include "transforms/transform_driver.h"
#include "transforms/wavelet_transforms.h"
