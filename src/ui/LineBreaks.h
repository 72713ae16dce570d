#pragma once

#include <QString>

// Texts of two lines separate them with a CR alone (or CR LF); labels and boxes want a LF.
[[nodiscard]] QString withLineBreaks(QString text);
