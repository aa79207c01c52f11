#pragma once

#include <QString>

/// How much of a text from outside a label lays out. Qt lays out the whole text of a label even
/// where it shows a line of it: a 200 KB name costs a card some 70 ms and 10 MB. A label lays
/// out what it can show and no more; the text itself is kept whole by whoever holds it.
namespace display_text {

/// The most characters one line lays out: more than the widest window shows of the narrowest
/// letters, so a cut line looks as the line elided by the label.
inline constexpr qsizetype lineLength = 1000;
/// The most characters a text that wraps without a line limit lays out: some 180 lines of a
/// phone's width, a few milliseconds to lay out.
inline constexpr qsizetype wrappedLength = 10000;

/// `text` when it holds at most `limit` characters; else its first `limit` (one fewer when the
/// last would split a surrogate pair) followed by "…".
[[nodiscard]] QString cut(const QString &text, qsizetype limit);

} // namespace display_text
