/*
 * Shortens text for display; the ellipsis comes on top of the limit, so 1000 can give 1001.
 */
#include "core/presentation/display_text.h"

namespace display_text {

QString cut(const QString &text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    qsizetype end = limit;
    if (end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end) + QChar(0x2026);
}

} // namespace display_text
