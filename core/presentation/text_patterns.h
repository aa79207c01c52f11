#pragma once

#include <QString>

/// Pieces of regular expressions shared by the text helpers.
namespace text_patterns {

/// The members of a character class for white space as JavaScript counts it (blanks, tabs,
/// line breaks and the Unicode space characters); `\s` of QRegularExpression misses most of
/// them without the Unicode option, which would also widen `\d` and `\w`.
inline QString whiteSpaceClassMembers()
{
    return QStringLiteral("\\t\\n\\x{0B}\\f\\r \\x{00A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}"
                          "\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}");
}

/// Whether `c` is one of `whiteSpaceClassMembers`, for the scanners that need no expression.
inline bool isWhiteSpace(QChar c)
{
    switch (c.unicode()) {
    case u'\t':
    case u'\n':
    case 0x0B:
    case u'\f':
    case u'\r':
    case u' ':
    case 0x00A0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
        return true;
    default:
        return c.unicode() >= 0x2000 && c.unicode() <= 0x200A;
    }
}

} // namespace text_patterns
