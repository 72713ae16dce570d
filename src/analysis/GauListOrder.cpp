#include "GauListOrder.h"

namespace GauModule {

bool gauListLess(const QString &a, const QString &b)
{
    const int folded = QString::compare(a, b, Qt::CaseInsensitive);
    if (folded != 0)
        return folded < 0;
    return a < b;
}

} // namespace GauModule
