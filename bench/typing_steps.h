#pragma once

// The searches a person types into a list's search field, shared by the benches that time one
// keystroke's filtering.

#include <QString>
#include <QStringList>

namespace bench {

/// `typed` entered a letter at a time and then erased: "m", "ma" … the whole text … "ma", "m", "".
inline QStringList typingSteps(const QString &typed)
{
    QStringList steps;
    for (qsizetype n = 1; n <= typed.size(); ++n)
        steps << typed.left(n);
    for (qsizetype n = typed.size() - 1; n >= 0; --n)
        steps << typed.left(n);
    return steps;
}

} // namespace bench
