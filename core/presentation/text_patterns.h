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

} // namespace text_patterns
