#include "form_text_field.h"

#include <QTextBoundaryFinder>
#include <QTimer>

namespace {

// Grapheme boundaries: a cut there never splits what a person sees as one character.
qsizetype boundaryAtOrBefore(const QString &text, qsizetype position)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(position);
    return finder.isAtBoundary() ? position : std::max<qsizetype>(0, finder.toPreviousBoundary());
}

qsizetype boundaryAtOrAfter(const QString &text, qsizetype position)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(position);
    if (finder.isAtBoundary())
        return position;
    const qsizetype next = finder.toNextBoundary();
    return next < 0 ? text.size() : next;
}

// Where the first `count` characters of `text` end.
qsizetype endOfCharacters(const QString &text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (int i = 0; i < count; ++i) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            break;
        end = next;
    }
    return end;
}

qsizetype commonPrefix(const QString &a, const QString &b)
{
    const qsizetype limit = std::min(a.size(), b.size());
    qsizetype n = 0;
    while (n < limit && a[n] == b[n])
        ++n;
    return n;
}

qsizetype commonSuffix(const QString &a, const QString &b, qsizetype limit)
{
    qsizetype n = 0;
    while (n < limit && a[a.size() - 1 - n] == b[b.size() - 1 - n])
        ++n;
    return n;
}

} // namespace

FormTextFieldModel::FormTextFieldModel(QObject *parent) : FormFieldModel(parent) {}

int FormTextFieldModel::characterCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() >= 0)
        ++count;
    return count;
}

QString FormTextFieldModel::limitedEdit(const QString &before, const QString &typed, int maxLength)
{
    if (maxLength <= 0)
        return typed;
    const int typedCount = characterCount(typed);
    // An over-long text the form set may be shortened, or changed without growing.
    if (typedCount <= maxLength || typedCount <= characterCount(before))
        return typed;

    // The edit replaced the middle: keep what was before and after it, cut what was inserted.
    const qsizetype headEnd = boundaryAtOrBefore(typed, commonPrefix(before, typed));
    const qsizetype tailLength = commonSuffix(before, typed, std::min(before.size(), typed.size()) - headEnd);
    const qsizetype tailStart = boundaryAtOrAfter(typed, typed.size() - tailLength);
    const QString head = typed.left(headEnd);
    const QString tail = typed.mid(tailStart);
    const QString inserted = typed.mid(headEnd, tailStart - headEnd);

    const int room = maxLength - characterCount(head + tail);
    if (room <= 0)
        return head + tail;
    qsizetype cut = endOfCharacters(inserted, room);
    QString kept = head + inserted.left(cut) + tail;
    // Characters may join across the seams; give back one more until it fits.
    while (cut > 0 && characterCount(kept) > maxLength) {
        cut = boundaryAtOrBefore(inserted, cut - 1);
        kept = head + inserted.left(cut) + tail;
    }
    return kept;
}

void FormTextFieldModel::setHelpText(const QString &text)
{
    updateSetting(m_helpText, text);
}

void FormTextFieldModel::setMaxLength(int length)
{
    length = std::max(0, length);
    if (length == m_maxLength)
        return;
    m_maxLength = length;
    Q_EMIT settingsChanged();
    Q_EMIT counterChanged();
}

void FormTextFieldModel::setLines(int lines)
{
    lines = std::max(1, lines);
    if (lines == m_lines)
        return;
    m_lines = lines;
    Q_EMIT settingsChanged();
}

void FormTextFieldModel::setMaxLines(int lines)
{
    lines = std::max(1, lines);
    if (lines == m_maxLines)
        return;
    m_maxLines = lines;
    Q_EMIT settingsChanged();
}

void FormTextFieldModel::setText(const QString &text)
{
    if (text == m_text)
        return;
    storeText(text);
    Q_EMIT textChanged();
}

void FormTextFieldModel::storeText(const QString &text)
{
    m_text = text;
    m_length = characterCount(text);
    Q_EMIT counterChanged();
}

QString FormTextFieldModel::counterText() const
{
    return counterVisible() ? QStringLiteral("%1/%2").arg(m_length).arg(m_maxLength) : QString();
}

void FormTextFieldModel::edit(const QString &typed)
{
    const QString kept = limitedEdit(m_text, typed, m_maxLength);
    const bool changed = kept != m_text;
    if (changed) {
        storeText(kept);
        clearErrorOnChange();
    }
    if (kept == typed) {
        if (changed)
            Q_EMIT textChanged();
    } else if (!m_resetPending) {
        // The field shows what was typed and must show what is kept, also when the text
        // stays; told once the edit is over, as a text area must not be changed from within
        // its own change.
        m_resetPending = true;
        QTimer::singleShot(0, this, [this] {
            m_resetPending = false;
            Q_EMIT textChanged();
        });
    }
    if (changed)
        Q_EMIT edited();
}
