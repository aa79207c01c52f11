#include "core/widgets/text_wrap.h"

#include <QMetaMethod>
#include <QTextOption>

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

TextWrapAttached::TextWrapAttached(QObject *target) : QObject(target), m_target(target)
{
    setMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // A text edit's text also changes as the user types or pastes.
    const QMetaObject *meta = target->metaObject();
    const int changed = meta->indexOfSignal("textChanged()");
    if (changed >= 0) {
        connect(target, meta->method(changed), this,
                staticMetaObject.method(staticMetaObject.indexOfSlot("followTarget()")));
    }
}

void TextWrapAttached::setText(const QString &text)
{
    if (!m_target || (text == m_text && m_target->property("text").toString() == text))
        return;
    m_text = text;
    // Under word wrap neither the old text nor the new one may be a long run.
    const int mode = TextWrap::modeFor(text);
    if (mode == QTextOption::WrapAnywhere)
        setMode(mode);
    m_target->setProperty("text", text);
    setMode(mode);
    Q_EMIT textChanged();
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
