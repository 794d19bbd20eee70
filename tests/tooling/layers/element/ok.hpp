// Includes of the folder itself, of the folders below it and of the system; a commented-out
// include is no include.
#pragma once

#include <vector>

#include "common/span.hpp"
#include "element/loops/upward.hpp"
#include "material/material.hpp"
// #include "analysis/analysis.hpp"
