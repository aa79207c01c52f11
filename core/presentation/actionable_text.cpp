#include "actionable_text.h"

#include "core/services/platform/url_launcher.h"
#include "text_patterns.h"

#include <QRegularExpression>

namespace actionable_text {

namespace {

const QRegularExpression &linkPattern()
{
    // A web address up to the next blank, "<" or ">"; an e-mail address; or a run of at least
    // eight characters of digits, blanks, parentheses, dots and hyphens that starts (after an
    // optional "+") and ends with a digit. `\w` and `\d` are ASCII only, as in JavaScript.
    static const QRegularExpression pattern(
        QStringLiteral(
            "(?:(?:https?://|www\\.)[^%1<>]+|[\\w.+-]+@[\\w-]+(?:\\.[\\w-]+)+|\\+?\\d[\\d%1().-]{6,}\\d)")
            .arg(text_patterns::whiteSpaceClassMembers()),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

bool isOrStartsWithDate(const QString &candidate)
{
    // A year-month-day date alone is no number either: the phone run stops before the "T" of
    // "2026-01-12T10:00:00Z" and leaves the date by itself.
    static const QRegularExpression pattern(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}(?:[%1]|T|$)").arg(text_patterns::whiteSpaceClassMembers()));
    return pattern.match(candidate).hasMatch();
}

bool isEmailAddress(const QString &candidate)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[\\w.+-]+@[\\w-]+(?:\\.[\\w-]+)+")));
    return pattern.match(candidate).hasMatch();
}

bool startsWith(const QString &candidate, QLatin1String prefix)
{
    return candidate.startsWith(prefix, Qt::CaseInsensitive);
}

std::optional<QUrl> webAddress(const QString &text)
{
    const QUrl url(text, QUrl::TolerantMode);
    // An address without a host opens nothing.
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

std::optional<QUrl> targetOf(const QString &candidate)
{
    if (candidate.isEmpty() || isOrStartsWithDate(candidate))
        return std::nullopt;
    if (isEmailAddress(candidate)) {
        QUrl url;
        url.setScheme(QStringLiteral("mailto"));
        url.setPath(candidate);
        return url;
    }
    if (startsWith(candidate, QLatin1String("http://")) || startsWith(candidate, QLatin1String("https://")))
        return webAddress(candidate);
    if (startsWith(candidate, QLatin1String("www.")))
        return webAddress(QStringLiteral("https://") + candidate);
    QString number;
    qsizetype digits = 0;
    for (const QChar c : candidate) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            ++digits;
            number.append(c);
        } else if (c == QLatin1Char('+')) {
            number.append(c);
        }
    }
    if (digits > 6) {
        QUrl url;
        url.setScheme(QStringLiteral("tel"));
        url.setPath(number);
        return url;
    }
    return std::nullopt;
}

void appendPlain(std::vector<ActionableTextSegment> &segments, const QString &text)
{
    if (text.isEmpty())
        return;
    if (!segments.empty() && !segments.back().target)
        segments.back().text += text;
    else
        segments.push_back({text, std::nullopt});
}

bool isClosingPunctuation(QChar c)
{
    return QStringView(u".,;:!?").contains(c);
}

} // namespace

std::vector<ActionableTextSegment> segments(const QString &text)
{
    std::vector<ActionableTextSegment> result;
    qsizetype position = 0;
    QRegularExpressionMatchIterator matches = linkPattern().globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        appendPlain(result, text.mid(position, match.capturedStart() - position));
        position = match.capturedEnd();

        // Sentence punctuation after an address is no part of it.
        QString candidate = match.captured();
        qsizetype end = candidate.size();
        while (end > 0 && isClosingPunctuation(candidate.at(end - 1)))
            --end;
        const QString tail = candidate.mid(end);
        candidate.truncate(end);

        if (std::optional<QUrl> target = targetOf(candidate))
            result.push_back({candidate, std::move(target)});
        else
            appendPlain(result, candidate);
        appendPlain(result, tail);
    }
    appendPlain(result, text.mid(position));
    return result;
}

QString richText(const std::vector<ActionableTextSegment> &segments, const QColor &linkColor)
{
    // Rich text folds blanks and line breaks: a break becomes <br>, and a blank after a blank
    // (or at the start of a line) a no-break space, so the text reads as written and still
    // wraps at its blanks.
    QString html;
    bool afterBlank = true;
    const auto append = [&html, &afterBlank](const QString &text) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                continue;
            if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
                html += QLatin1String("<br>");
                afterBlank = true;
            } else if (c == QLatin1Char(' ')) {
                html += afterBlank ? QLatin1String("&nbsp;") : QLatin1String(" ");
                afterBlank = true;
            } else if (c == QLatin1Char('\t')) {
                html += QLatin1String("&nbsp;&nbsp;&nbsp;&nbsp;");
                afterBlank = true;
            } else {
                html += QString(c).toHtmlEscaped();
                afterBlank = false;
            }
        }
    };
    // Qt draws anchors underlined in their text colour; a styled underline would be drawn twice.
    const QString anchor = QStringLiteral("<a href=\"%1\" style=\"color:%2\">");
    int link = 0;
    for (const ActionableTextSegment &segment : segments) {
        if (segment.target) {
            html += anchor.arg(link++).arg(linkColor.name(QColor::HexRgb));
            append(segment.text);
            html += QLatin1String("</a>");
        } else {
            append(segment.text);
        }
    }
    return html;
}

} // namespace actionable_text

namespace {

std::shared_ptr<UrlLauncher> &sharedLauncher()
{
    static std::shared_ptr<UrlLauncher> launcher = std::make_shared<DesktopUrlLauncher>();
    return launcher;
}

} // namespace

ActionableTextModel::ActionableTextModel(QObject *parent) : QObject(parent)
{
    rebuild();
}

ActionableTextModel::~ActionableTextModel() = default;

void ActionableTextModel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    rebuild();
}

void ActionableTextModel::setLinkColor(const QColor &color)
{
    if (color == m_linkColor)
        return;
    m_linkColor = color;
    rebuild();
}

void ActionableTextModel::rebuild()
{
    // The taps of the previous drawing go with it.
    m_targets.clear();
    const std::vector<ActionableTextSegment> pieces = actionable_text::segments(m_text);
    for (const ActionableTextSegment &piece : pieces) {
        if (piece.target)
            m_targets.push_back(*piece.target);
    }
    m_richText = actionable_text::richText(pieces, m_linkColor);
    Q_EMIT textChanged();
}

bool ActionableTextModel::activate(const QString &anchor)
{
    bool ok = false;
    const qsizetype index = anchor.toLongLong(&ok);
    if (!ok || index < 0 || index >= qsizetype(m_targets.size()))
        return false;
    const std::shared_ptr<UrlLauncher> launcher = sharedLauncher();
    return launcher && launcher->open(m_targets[size_t(index)]);
}

void ActionableTextModel::setUrlLauncher(std::shared_ptr<UrlLauncher> launcher)
{
    sharedLauncher() = std::move(launcher);
}
