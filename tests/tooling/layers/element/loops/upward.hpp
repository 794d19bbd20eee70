// A header in a subfolder that reaches above its folder twice.
#pragma once

#include "analysis/analysis.hpp"
#include "element/ok.hpp"
#include "shell/shell.hpp"
