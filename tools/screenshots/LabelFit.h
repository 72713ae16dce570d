#pragma once

#include <QStringList>

class QWidget;

// The labels of a window whose whole text does not fit inside them, one description each.
[[nodiscard]] QStringList clippedLabels(const QWidget *window);
