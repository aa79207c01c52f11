#pragma once

#include <QString>

namespace test_support {

/// A record's text of some 200 KB, lines of sentences of varying length, that ends with
/// `tail`: where its last words are found, the text is shown whole.
inline QString longRecordText(const QString &tail, qsizetype size = 200 * 1024)
{
    QString text;
    for (int line = 0; text.size() < size; ++line)
        text += QStringLiteral("Línea %1 del registro, con todo lo que se habló y lo que quedó pendiente. ")
                    .arg(line)
                    .repeated(line % 7 + 1) +
                QLatin1Char('\n');
    return text + tail;
}

} // namespace test_support
