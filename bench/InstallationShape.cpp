/*
 * Defines the three standard shapes: name, groups, aircraft per group, gauge files, unused gauges.
 */
#include "InstallationShape.h"

using namespace Qt::StringLiterals;

std::vector<InstallationShape> InstallationShape::standard()
{
    return {
        {u"S"_s, 5, 10, 500, 125},
        {u"M"_s, 20, 25, 5000, 1250},
        {u"L"_s, 50, 100, 20000, 5000},
    };
}
