#include "actionable_text.h"

#include "core/services/platform/url_launcher.h"
#include "text_patterns.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <iterator>
#include <tuple>

namespace actionable_text {

namespace {

// The links are found as the expression
//   (?:(?:https?://|www\.)[^\s<>]+|[\w.+-]+@[\w-]+(?:\.[\w-]+)+|\+?\d[\d\s().-]{6,}\d)
// finds them (letters in any case, `\w` and `\d` ASCII only, as in JavaScript, `\s` as
// text_patterns counts it), left to right and at each place the first that matches, by a scanner
// whose time grows with the text's length: an engine that backtracks takes the square of it on a
// long run that ends in no link (18 s for 200 KB without its compiler).

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isWordChar(QChar c)
{
    return isDigit(c) || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c == QLatin1Char('_');
}

// [\w.+-]: the part of an e-mail address before the "@".
bool isMailboxChar(QChar c)
{
    return isWordChar(c) || c == QLatin1Char('.') || c == QLatin1Char('+') || c == QLatin1Char('-');
}

// [\w-]: a label of a domain.
bool isDomainChar(QChar c)
{
    return isWordChar(c) || c == QLatin1Char('-');
}

// [\d\s().-]: what a phone number runs through.
bool isPhoneChar(QChar c)
{
    return isDigit(c) || text_patterns::isWhiteSpace(c) || c == QLatin1Char('(') || c == QLatin1Char(')') ||
           c == QLatin1Char('.') || c == QLatin1Char('-');
}

qsizetype runEnd(QStringView text, qsizetype from, bool (*member)(QChar))
{
    while (from < text.size() && member(text[from]))
        ++from;
    return from;
}

// Where the domain `[\w-]+(?:\.[\w-]+)+` that starts at `from` ends; -1 when none does.
qsizetype domainEnd(QStringView text, qsizetype from)
{
    qsizetype end = runEnd(text, from, isDomainChar);
    if (end == from)
        return -1;
    bool dotted = false;
    while (end + 1 < text.size() && text[end] == QLatin1Char('.') && isDomainChar(text[end + 1])) {
        end = runEnd(text, end + 1, isDomainChar);
        dotted = true;
    }
    return dotted ? end : -1;
}

bool startsWith(QStringView text, qsizetype at, QLatin1String prefix)
{
    return text.sliced(at).startsWith(prefix, Qt::CaseInsensitive);
}

/// The scan of one text. Every run it measures is measured once: a run that ends in no link is
/// not measured again from each of its characters.
class LinkScanner
{
public:
    explicit LinkScanner(QStringView text) : m_text(text) {}

    /// The next link candidate at or after `from`: [start, end), or start -1.
    std::pair<qsizetype, qsizetype> next(qsizetype from)
    {
        for (qsizetype at = from; at < m_text.size(); ++at) {
            if (const qsizetype end = webEnd(at); end > at)
                return {at, end};
            if (const qsizetype end = mailEnd(at); end > at)
                return {at, end};
            if (const qsizetype end = phoneEnd(at); end > at)
                return {at, end};
        }
        return {-1, -1};
    }

private:
    // (?:https?://|www\.)[^\s<>]+
    qsizetype webEnd(qsizetype at) const
    {
        qsizetype from = -1;
        if (startsWith(m_text, at, QLatin1String("http://")))
            from = at + 7;
        else if (startsWith(m_text, at, QLatin1String("https://")))
            from = at + 8;
        else if (startsWith(m_text, at, QLatin1String("www.")))
            from = at + 4;
        if (from < 0)
            return -1;
        qsizetype end = from;
        while (end < m_text.size() && !text_patterns::isWhiteSpace(m_text[end]) && m_text[end] != QLatin1Char('<') &&
               m_text[end] != QLatin1Char('>'))
            ++end;
        return end > from ? end : -1;
    }

    // [\w.+-]+@[\w-]+(?:\.[\w-]+)+: the mailbox runs to the first character that is not one of
    // its own, which must be the "@"; every start inside the run meets the same "@".
    qsizetype mailEnd(qsizetype at)
    {
        if (!isMailboxChar(m_text[at]))
            return -1;
        if (at >= m_mailboxEnd) {
            m_mailboxEnd = runEnd(m_text, at, isMailboxChar);
            m_mailEnd = m_mailboxEnd < m_text.size() && m_text[m_mailboxEnd] == QLatin1Char('@')
                            ? domainEnd(m_text, m_mailboxEnd + 1)
                            : -1;
        }
        return m_mailEnd;
    }

    // \+?\d[\d\s().-]{6,}\d: from the first digit the run goes as far as it can and gives back
    // up to its last digit, which must leave six characters or more between the two.
    qsizetype phoneEnd(qsizetype at)
    {
        const qsizetype first = m_text[at] == QLatin1Char('+') ? at + 1 : at;
        if (first >= m_text.size() || !isDigit(m_text[first]))
            return -1;
        if (first + 1 >= m_phoneRunEnd || first + 1 < m_phoneRunStart) {
            m_phoneRunStart = first + 1;
            m_phoneRunEnd = runEnd(m_text, first + 1, isPhoneChar);
            m_phoneLastDigit = -1;
            for (qsizetype i = m_phoneRunEnd - 1; i >= m_phoneRunStart; --i) {
                if (isDigit(m_text[i])) {
                    m_phoneLastDigit = i;
                    break;
                }
            }
        }
        return m_phoneLastDigit >= first + 7 ? m_phoneLastDigit + 1 : -1;
    }

    QStringView m_text;
    qsizetype m_mailboxEnd = 0;
    qsizetype m_mailEnd = -1;
    qsizetype m_phoneRunStart = 0;
    qsizetype m_phoneRunEnd = 0;
    qsizetype m_phoneLastDigit = -1;
};

// ^\d{4}-\d{2}-\d{2}(?:\s|T|$): a year-month-day date alone is no number either, and the
// phone run stops before the "T" of "2026-01-12T10:00:00Z" and leaves the date by itself.
bool isOrStartsWithDate(QStringView candidate)
{
    static constexpr char shape[] = "dddd-dd-dd";
    if (candidate.size() < 10)
        return false;
    for (qsizetype i = 0; i < 10; ++i) {
        if (shape[i] == 'd' ? !isDigit(candidate[i]) : candidate[i] != QLatin1Char('-'))
            return false;
    }
    return candidate.size() == 10 || text_patterns::isWhiteSpace(candidate[10]) || candidate[10] == QLatin1Char('T');
}

// ^[\w.+-]+@[\w-]+(?:\.[\w-]+)+$
bool isEmailAddress(QStringView candidate)
{
    const qsizetype at = runEnd(candidate, 0, isMailboxChar);
    return at > 0 && at < candidate.size() && candidate[at] == QLatin1Char('@') &&
           domainEnd(candidate, at + 1) == candidate.size();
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
    if (candidate.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
        candidate.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return webAddress(candidate);
    if (candidate.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        return webAddress(QStringLiteral("https://") + candidate);
    QString number;
    qsizetype digits = 0;
    for (const QChar c : candidate) {
        if (isDigit(c)) {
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

void appendPlain(std::vector<ActionableTextSegment> &segments, QStringView text)
{
    if (text.isEmpty())
        return;
    if (!segments.empty() && !segments.back().target)
        segments.back().text += text;
    else
        segments.push_back({text.toString(), std::nullopt});
}

bool isClosingPunctuation(QChar c)
{
    return QStringView(u".,;:!?").contains(c);
}

} // namespace

std::vector<std::pair<qsizetype, qsizetype>> candidates(QStringView text)
{
    std::vector<std::pair<qsizetype, qsizetype>> found;
    LinkScanner scanner(text);
    for (auto [start, end] = scanner.next(0); start >= 0; std::tie(start, end) = scanner.next(end))
        found.emplace_back(start, end);
    return found;
}

std::vector<ActionableTextSegment> segments(const QString &text)
{
    std::vector<ActionableTextSegment> result;
    qsizetype position = 0;
    for (const auto &[start, end] : candidates(text)) {
        appendPlain(result, QStringView(text).sliced(position, start - position));
        position = end;

        // Sentence punctuation after an address is no part of it.
        qsizetype kept = end;
        while (kept > start && isClosingPunctuation(text.at(kept - 1)))
            --kept;
        const QString candidate = text.sliced(start, kept - start);
        if (std::optional<QUrl> target = targetOf(candidate))
            result.push_back({candidate, std::move(target)});
        else
            appendPlain(result, candidate);
        appendPlain(result, QStringView(text).sliced(kept, end - kept));
    }
    appendPlain(result, QStringView(text).sliced(position));
    return result;
}

QString richText(const std::vector<ActionableTextSegment> &segments, const QColor &linkColor, int firstLink)
{
    // Rich text folds blanks and line breaks: a break becomes <br>, and a blank after a blank
    // (or at the start of a line) a no-break space, so the text reads as written and still
    // wraps at its blanks.
    QString html;
    qsizetype length = 0;
    for (const ActionableTextSegment &segment : segments)
        length += segment.text.size();
    html.reserve(length + length / 4 + 64);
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
                switch (c.unicode()) {
                case u'<': html += QLatin1String("&lt;"); break;
                case u'>': html += QLatin1String("&gt;"); break;
                case u'&': html += QLatin1String("&amp;"); break;
                case u'"': html += QLatin1String("&quot;"); break;
                default: html += c;
                }
                afterBlank = false;
            }
        }
    };
    // Qt draws anchors underlined in their text colour; a styled underline would be drawn twice.
    const QString anchor = QStringLiteral("<a href=\"%1\" style=\"color:%2\">");
    int link = firstLink;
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

namespace {

bool isLineBreak(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x2028) || c == QChar(0x2029);
}

// A blank a line may break after: a no-break space joins its neighbours.
bool isBreakingBlank(QChar c)
{
    if (c == QLatin1Char(' ') || c == QLatin1Char('\t'))
        return true;
    return c.category() == QChar::Separator_Space && c != QChar(0x00A0) && c != QChar(0x2007) && c != QChar(0x202F);
}

struct FoundLink
{
    qsizetype start;
    qsizetype end;
    QUrl target;
};

} // namespace

struct Splitter::State
{
    State(const QString &text, qsizetype length, bool findLinks)
        : text(text), length(length), findLinks(findLinks), scanner(this->text)
    {
    }

    /// Finds the links that start at or before `limit`.
    void findLinksTo(qsizetype limit)
    {
        while (findLinks && lastStart <= limit) {
            const auto [start, end] = scanner.next(scanned);
            if (start < 0) {
                findLinks = false;
                break;
            }
            scanned = end;
            lastStart = start;
            // As `segments` reads a candidate. Links too long for a piece would make one piece
            // of them (a 200 KB address laid out as rich text at once); they are plain text.
            qsizetype kept = end;
            while (kept > start && isClosingPunctuation(text.at(kept - 1)))
                --kept;
            if (kept - start > length)
                continue;
            if (std::optional<QUrl> target = targetOf(text.sliced(start, kept - start)))
                links.push_back({start, kept, std::move(*target)});
        }
    }

    /// The link that holds the character at `index`, if any.
    const FoundLink *linkAt(qsizetype index) const
    {
        const auto after = std::partition_point(links.begin(), links.end(),
                                                [index](const FoundLink &link) { return link.start <= index; });
        if (after == links.begin() || index >= std::prev(after)->end)
            return nullptr;
        return &*std::prev(after);
    }

    bool cutsLink(qsizetype cut) const
    {
        const FoundLink *link = linkAt(cut);
        return link && link->start < cut;
    }

    const QString text;
    const qsizetype length;
    bool findLinks;
    LinkScanner scanner;
    qsizetype scanned = 0;
    qsizetype lastStart = -1;
    std::deque<FoundLink> links; ///< found and not yet given, in order
    qsizetype start = 0;
    int given = 0;
    bool droppedBreak = false;
};

Splitter::Splitter(const QString &text, qsizetype length, bool findLinks)
    : m_state(std::make_unique<State>(text, length, findLinks))
{
}

Splitter::~Splitter() = default;

std::optional<std::vector<ActionableTextSegment>> Splitter::next()
{
    State &state = *m_state;
    const QString &text = state.text;
    const qsizetype length = state.length;
    if (state.start >= text.size()) {
        // A text that ends in the break a piece dropped, or holds nothing, still ends in a line.
        if (state.given > 0 && !state.droppedBreak)
            return std::nullopt;
        ++state.given;
        state.droppedBreak = false;
        return std::vector<ActionableTextSegment>();
    }
    const qsizetype start = state.start;
    qsizetype end = text.size();
    qsizetype next = text.size();
    state.droppedBreak = false;
    if (text.size() - start > length) {
        const qsizetype limit = start + length;
        const qsizetype half = start + length / 2;
        state.findLinksTo(limit);
        end = -1;
        for (qsizetype i = limit; i > half && end < 0; --i) {
            if (isLineBreak(text.at(i)) && !state.linkAt(i)) {
                end = i;
                next = i + (text.at(i) == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')
                                ? 2
                                : 1);
                state.droppedBreak = true;
            }
        }
        for (qsizetype cut = limit; cut > half && end < 0; --cut) {
            if (isBreakingBlank(text.at(cut - 1)) && !state.cutsLink(cut))
                end = next = cut;
        }
        if (end < 0) {
            qsizetype cut = text.at(limit - 1).isHighSurrogate() ? limit - 1 : limit;
            if (const FoundLink *link = state.linkAt(cut); link && link->start < cut)
                cut = link->start > start ? link->start : link->end;
            end = next = cut;
        }
    } else {
        state.findLinksTo(text.size());
    }
    std::vector<ActionableTextSegment> piece;
    qsizetype position = start;
    const auto plain = [&](qsizetype until) {
        if (until > position)
            piece.push_back({text.sliced(position, until - position), std::nullopt});
        position = until;
    };
    while (!state.links.empty() && state.links.front().end <= end) {
        FoundLink &link = state.links.front();
        plain(link.start);
        piece.push_back({text.sliced(link.start, link.end - link.start), std::move(link.target)});
        position = link.end;
        state.links.pop_front();
    }
    plain(end);
    state.start = next;
    ++state.given;
    return piece;
}

std::vector<std::vector<ActionableTextSegment>> split(const QString &text, qsizetype length, bool findLinks)
{
    std::vector<std::vector<ActionableTextSegment>> pieces;
    Splitter splitter(text, length, findLinks);
    while (std::optional<std::vector<ActionableTextSegment>> piece = splitter.next())
        pieces.push_back(std::move(*piece));
    return pieces;
}

} // namespace actionable_text

namespace {

std::shared_ptr<UrlLauncher> &sharedLauncher()
{
    static std::shared_ptr<UrlLauncher> launcher = std::make_shared<DesktopUrlLauncher>();
    return launcher;
}

} // namespace

ActionableTextPieces::ActionableTextPieces(ActionableTextModel *owner) : QAbstractListModel(owner), m_owner(owner) {}

int ActionableTextPieces::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_owner->m_pieces.size());
}

QVariant ActionableTextPieces::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || size_t(index.row()) >= m_owner->m_pieces.size())
        return {};
    const auto &[text, rich] = m_owner->m_pieces[size_t(index.row())];
    if (role == TextRole)
        return text;
    if (role == RichRole)
        return rich;
    return {};
}

QHash<int, QByteArray> ActionableTextPieces::roleNames() const
{
    return {{TextRole, "pieceText"}, {RichRole, "rich"}};
}

ActionableTextModel::ActionableTextModel(QObject *parent)
    : QObject(parent), m_pieceModel(new ActionableTextPieces(this))
{
    rebuild();
}

ActionableTextModel::~ActionableTextModel()
{
    waiting().removeAll(this);
}

void ActionableTextModel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    rebuild();
}

void ActionableTextModel::setFindsLinks(bool finds)
{
    if (finds == m_findsLinks)
        return;
    m_findsLinks = finds;
    rebuild();
}

void ActionableTextModel::setLinkColor(const QColor &color)
{
    if (color == m_linkColor)
        return;
    m_linkColor = color;
    // Only the links are drawn in it.
    if (!m_targets.empty())
        rebuild();
    else
        Q_EMIT textChanged();
}

namespace {

qsizetype costOf(const std::pair<QString, bool> &piece)
{
    return piece.second ? piece.first.size() * ActionableTextModel::richWeight : piece.first.size();
}

QTimer &turnTimer()
{
    static QTimer *timer = [] {
        auto *made = new QTimer(QCoreApplication::instance());
        made->setSingleShot(true);
        made->setInterval(0);
        QObject::connect(made, &QTimer::timeout, made, [] { ActionableTextModel::takeTurn(); });
        return made;
    }();
    return *timer;
}

} // namespace

QList<ActionableTextModel *> &ActionableTextModel::waiting()
{
    static QList<ActionableTextModel *> models;
    return models;
}

void ActionableTextModel::takeTurn()
{
    qsizetype budget = turnBudget;
    while (!waiting().isEmpty() && budget > 0) {
        ActionableTextModel *model = waiting().front();
        budget -= model->showMore(budget);
        if (model->complete())
            waiting().removeFirst();
    }
    if (!waiting().isEmpty())
        turnTimer().start();
}

void ActionableTextModel::rebuild()
{
    m_pieceModel->beginResetModel();
    // The taps of the previous drawing go with it.
    m_targets.clear();
    m_pieces.clear();
    m_pending.reset();
    m_splitter = std::make_unique<actionable_text::Splitter>(m_text, actionable_text::pieceLength, m_findsLinks);
    makePieces(firstBudget, m_pieces);
    m_pieceModel->endResetModel();
    waiting().removeAll(this);
    if (!complete()) {
        waiting().append(this);
        turnTimer().start();
    }
    Q_EMIT textChanged();
    Q_EMIT completeChanged();
}

std::optional<std::pair<QString, bool>> ActionableTextModel::cutPiece()
{
    if (!m_splitter)
        return std::nullopt;
    std::optional<std::vector<ActionableTextSegment>> piece = m_splitter->next();
    if (!piece) {
        m_splitter.reset();
        return std::nullopt;
    }
    const int firstLink = int(m_targets.size());
    for (const ActionableTextSegment &segment : *piece) {
        if (segment.target)
            m_targets.push_back(*segment.target);
    }
    if (int(m_targets.size()) > firstLink)
        return std::pair(actionable_text::richText(*piece, m_linkColor, firstLink), true);
    // A piece without links is laid out as plain text, in a fraction of the time.
    QString plain;
    for (const ActionableTextSegment &segment : *piece)
        plain += segment.text;
    return std::pair(std::move(plain), false);
}

qsizetype ActionableTextModel::makePieces(qsizetype budget, std::vector<std::pair<QString, bool>> &into)
{
    qsizetype spent = 0;
    for (;;) {
        std::optional<std::pair<QString, bool>> piece = m_pending ? std::move(m_pending) : cutPiece();
        m_pending.reset();
        if (!piece)
            break;
        const qsizetype cost = costOf(*piece);
        if (spent > 0 && spent + cost > budget) {
            m_pending = std::move(piece);
            break;
        }
        spent += cost;
        into.push_back(std::move(*piece));
    }
    // Whether the text is all cut shows only once a piece more is asked for.
    if (!m_pending && m_splitter) {
        if (std::optional<std::pair<QString, bool>> piece = cutPiece())
            m_pending = std::move(piece);
    }
    return spent;
}

qsizetype ActionableTextModel::showMore(qsizetype budget)
{
    if (complete())
        return 0;
    std::vector<std::pair<QString, bool>> made;
    const qsizetype spent = makePieces(budget, made);
    if (!made.empty()) {
        const int first = int(m_pieces.size());
        m_pieceModel->beginInsertRows({}, first, first + int(made.size()) - 1);
        std::move(made.begin(), made.end(), std::back_inserter(m_pieces));
        m_pieceModel->endInsertRows();
    }
    if (complete())
        Q_EMIT completeChanged();
    return spent;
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
