// A folder whose includes stay at and below it.
#pragma once

#include "common/span.hpp"
#include "material/material.hpp"
