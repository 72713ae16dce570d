/*
 * Turns CR LF, then any lone CR, into LF, so CR LF gives one LF and not two.
 */
#include "LineBreaks.h"

using namespace Qt::StringLiterals;

QString withLineBreaks(QString text)
{
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(u'\r', u'\n');
    return text;
}
