#pragma once

#include "SizeFigures.h"

#include <vector>

// The figures as text on standard output: one block per size as it is measured, then a table of
// all sizes, the growth from one size to the next, and how the largest size stands against the
// targets.
namespace FigurePrinter {

void printSize(const SizeFigures &figures);
void printSummary(const std::vector<SizeFigures> &all);

} // namespace FigurePrinter
