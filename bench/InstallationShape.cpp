#include "InstallationShape.h"

std::vector<InstallationShape> InstallationShape::standard()
{
    return {
        {QStringLiteral("S"), 5, 10, 500, 125},
        {QStringLiteral("M"), 20, 25, 5000, 1250},
        {QStringLiteral("L"), 50, 100, 20000, 5000},
    };
}
