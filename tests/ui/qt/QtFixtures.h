#pragma once

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

// The standard test support (TempTree, fixtures) as the Qt tests speak to it: host paths and names
// are UTF-8 bytes there and QString here.

[[nodiscard]] inline std::string bytes(const QString &text)
{
    return text.toStdString();
}

[[nodiscard]] inline QString qtText(const std::string &bytes)
{
    return QString::fromStdString(bytes);
}

[[nodiscard]] inline QStringList qtTexts(const std::vector<std::string> &names)
{
    QStringList texts;
    texts.reserve(qsizetype(names.size()));
    for (const std::string &name : names)
        texts << QString::fromStdString(name);
    return texts;
}
