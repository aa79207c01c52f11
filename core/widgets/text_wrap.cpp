#include "core/widgets/text_wrap.h"

#include "core/presentation/display_text.h"

#include <QMetaMethod>
#include <QTextOption>

#include <algorithm>

namespace {

// Where a line may break for certain. A no-break space joins its neighbours into one word, so
// it does not count; anything doubtful counts as part of the word, which only risks wrapping
// anywhere a text that did not need it.
bool breaksLine(QChar c)
{
    switch (c.unicode()) {
    case 0x00A0: // no-break space
    case 0x2007: // figure space
    case 0x202F: // narrow no-break space
        return false;
    case u'\t':
    case u'\n':
    case u'\r':
    case 0x200B: // zero-width space
    case 0x2028: // line separator
    case 0x2029: // paragraph separator
        return true;
    default:
        return c.category() == QChar::Separator_Space;
    }
}

} // namespace

int TextWrap::modeFor(const QString &text)
{
    if (text.size() > longestWord) {
        qsizetype run = 0;
        for (const QChar c : text) {
            run = breaksLine(c) ? 0 : run + 1;
            if (run > longestWord)
                return QTextOption::WrapAnywhere;
        }
    }
    return QTextOption::WrapAtWordBoundaryOrAnywhere;
}

TextWrapAttached *TextWrap::qmlAttachedProperties(QObject *target)
{
    return new TextWrapAttached(target);
}

TextWrapAttached::TextWrapAttached(QObject *target) : QObject(target), m_target(target) {}

void TextWrapAttached::startWrapping()
{
    if (m_wrapping || !m_target)
        return;
    m_wrapping = true;
    setMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    const QMetaObject *meta = m_target->metaObject();
    const auto follow = [this, meta](const char *signal, const char *slot) {
        const int index = meta->indexOfSignal(signal);
        if (index >= 0)
            connect(m_target, meta->method(index), this, staticMetaObject.method(staticMetaObject.indexOfSlot(slot)));
    };
    // A text edit's text also changes as the user types or pastes.
    follow("textChanged()", "followTarget()");
    // A label shows as many characters as its lines can.
    follow("maximumLineCountChanged()", "showText()");
}

void TextWrapAttached::setText(const QString &text)
{
    if (!m_target)
        return;
    const bool started = m_wrapping;
    startWrapping();
    const QString shown = shownText(text);
    if (started && text == m_text && m_target->property("text").toString() == shown)
        return;
    m_text = text;
    // Under word wrap neither the old text nor the new one may be a long run.
    const int mode = TextWrap::modeFor(shown);
    if (mode == QTextOption::WrapAnywhere)
        setMode(mode);
    m_target->setProperty("text", shown);
    setMode(mode);
    Q_EMIT textChanged();
}

void TextWrapAttached::setLine(const QString &line)
{
    if (!m_target)
        return;
    const QString shown = display_text::cut(line, display_text::lineLength);
    if (line == m_line && m_target->property("text").toString() == shown)
        return;
    m_line = line;
    m_target->setProperty("text", shown);
    Q_EMIT lineChanged();
}

void TextWrapAttached::showText()
{
    if (!m_target)
        return;
    const QString shown = shownText(m_text);
    if (m_target->property("text").toString() == shown)
        return;
    const int mode = TextWrap::modeFor(shown);
    if (mode == QTextOption::WrapAnywhere)
        setMode(mode);
    m_target->setProperty("text", shown);
    setMode(mode);
}

QString TextWrapAttached::shownText(const QString &text) const
{
    // What a user types, selects or copies is there whole; rich text is built bounded.
    if (!m_target || !m_target->inherits("QQuickText") || m_target->property("textFormat").toInt() == Qt::RichText)
        return text;
    const qsizetype lines = m_target->property("maximumLineCount").toInt();
    return display_text::cut(text, std::min(std::max<qsizetype>(lines, 1) * display_text::lineLength,
                                            display_text::wrappedLength));
}

void TextWrapAttached::followTarget()
{
    if (m_target)
        setMode(TextWrap::modeFor(m_target->property("text").toString()));
}

void TextWrapAttached::setMode(int mode)
{
    if (m_target && m_target->property("wrapMode").toInt() != mode)
        m_target->setProperty("wrapMode", mode);
}
