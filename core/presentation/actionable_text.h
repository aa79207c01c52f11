#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class UrlLauncher;

/// One piece of an actionable text: plain text, or a link with the address it opens.
struct ActionableTextSegment
{
    QString text;
    std::optional<QUrl> target; ///< a web, mailto or tel address; none for plain text

    friend bool operator==(const ActionableTextSegment &, const ActionableTextSegment &) = default;
};

/// Finding the phone numbers, e-mail and web addresses in free text.
namespace actionable_text {

/// Where the link pattern matches, left to right and without overlap: the start and end of each
/// candidate, found in time that grows with the text's length.
[[nodiscard]] std::vector<std::pair<qsizetype, qsizetype>> candidates(QStringView text);

/// The text cut into plain and link pieces, left to right, without overlap; joined they give
/// the text back.
[[nodiscard]] std::vector<ActionableTextSegment> segments(const QString &text);

/// The pieces as rich text: every piece escaped, line breaks and runs of blanks kept, each
/// link an anchor in `linkColor` whose address is its index ("0", "1" …, counted from
/// `firstLink`), so server text cannot inject markup and a tap can only open an address found
/// here.
[[nodiscard]] QString richText(const std::vector<ActionableTextSegment> &segments, const QColor &linkColor,
                               int firstLink = 0);

/// The most characters a piece of `split` holds, but for a link that ends it.
inline constexpr qsizetype pieceLength = 2000;

/// The text's segments in pieces of about `length` characters that stack into the text as it
/// was written: each ends at a line break (dropped, as the next piece starts on a line of its
/// own), else after a blank, else anywhere, in the second half of its length; never inside a
/// link. A link longer than `length` is plain text, cut like any other. Joined with the breaks
/// dropped between them, the pieces give the text back. Without `findLinks` every piece is
/// plain text.
[[nodiscard]] std::vector<std::vector<ActionableTextSegment>> split(const QString &text,
                                                                    qsizetype length = pieceLength,
                                                                    bool findLinks = true);

/// The pieces of `split`, one at a time: each costs time in proportion to its own length (the
/// links are looked for as far as the piece reaches), so a long text's first pieces come at
/// once and the rest when they are asked for.
class Splitter
{
public:
    explicit Splitter(const QString &text, qsizetype length = pieceLength, bool findLinks = true);
    ~Splitter();
    Splitter(const Splitter &) = delete;
    Splitter &operator=(const Splitter &) = delete;

    /// The next piece; none once the text is all given.
    [[nodiscard]] std::optional<std::vector<ActionableTextSegment>> next();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace actionable_text

class ActionableTextModel;

/// The pieces `ActionableText` stacks, as they come: role `text` (rich text when `rich`, else
/// plain).
class ActionableTextPieces : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role { TextRole = Qt::UserRole + 1, RichRole };

    explicit ActionableTextPieces(ActionableTextModel *owner);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

private:
    friend class ActionableTextModel;
    ActionableTextModel *m_owner;
};

/// What `ActionableText` draws: its text, whole, as pieces of rich text with the links they
/// hold (plain text where a piece holds none), and the opening of a tapped link in an external
/// application.
///
/// A text laid out as one item costs the item the whole layout at once (200 KB: 30-80 ms
/// plain, some 2 µs and 400 bytes a character rich), and a page of a few such texts stops for
/// a second. Laid out in pieces of `actionable_text::pieceLength` characters, a few pieces
/// come at once and the rest a few at each turn of the event loop, so no turn lays out much.
class ActionableTextModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    /// The free text to show, whole.
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    /// The colour of the links (and of their underline).
    Q_PROPERTY(QColor linkColor READ linkColor WRITE setLinkColor NOTIFY textChanged)
    /// Whether links are found and opened (true); otherwise the text is plain throughout.
    Q_PROPERTY(bool findsLinks READ findsLinks WRITE setFindsLinks NOTIFY textChanged)
    /// The pieces made so far, in order.
    Q_PROPERTY(ActionableTextPieces *pieces READ pieces CONSTANT)
    /// Every piece is made.
    Q_PROPERTY(bool complete READ complete NOTIFY completeChanged)

public:
    /// What the pieces a text shows at once lay out at most, in characters of plain text; a
    /// character of rich text counts as `richWeight`. Some screens' height of text.
    static constexpr qsizetype firstBudget = 4000;
    /// The same for the pieces of all texts at each later turn of the event loop (at least one
    /// piece comes at each turn; the texts made first come first).
    static constexpr qsizetype turnBudget = 8000;
    static constexpr qsizetype richWeight = 4;

    explicit ActionableTextModel(QObject *parent = nullptr);
    ~ActionableTextModel() override;

    [[nodiscard]] QString text() const { return m_text; }
    void setText(const QString &text);
    [[nodiscard]] QColor linkColor() const { return m_linkColor; }
    void setLinkColor(const QColor &color);
    [[nodiscard]] bool findsLinks() const { return m_findsLinks; }
    void setFindsLinks(bool finds);
    [[nodiscard]] ActionableTextPieces *pieces() const { return m_pieceModel; }
    [[nodiscard]] bool complete() const { return !m_splitter && !m_pending; }
    /// The addresses the links of the pieces made so far open, by anchor index.
    [[nodiscard]] const std::vector<QUrl> &targets() const { return m_targets; }

    /// Opens the link of an anchor in its external application; only the launcher's allowed
    /// schemes are opened. False when nothing was opened.
    Q_INVOKABLE bool activate(const QString &anchor);

    /// The launcher every model opens links with (the desktop's handler until one is set).
    static void setUrlLauncher(std::shared_ptr<UrlLauncher> launcher);

    /// Makes the pieces of one turn, of the texts waiting for theirs in turn (at each turn of
    /// the event loop while any waits).
    static void takeTurn();

Q_SIGNALS:
    void textChanged();
    void completeChanged();

private:
    friend class ActionableTextPieces;
    void rebuild();
    /// Cuts the next piece and draws it: rich text with its links' targets, else plain.
    std::optional<std::pair<QString, bool>> cutPiece();
    /// The next pieces within `budget` (at least one), without telling the views; what they
    /// cost.
    qsizetype makePieces(qsizetype budget, std::vector<std::pair<QString, bool>> &into);
    /// Makes the next pieces within `budget` and shows them; what they cost.
    qsizetype showMore(qsizetype budget);
    /// The texts still to make pieces, the first made first.
    static QList<ActionableTextModel *> &waiting();

    QString m_text;
    QColor m_linkColor = Qt::blue;
    bool m_findsLinks = true;
    /// What is left of the text to cut; none once it is all cut.
    std::unique_ptr<actionable_text::Splitter> m_splitter;
    /// The piece cut that did not fit in the last turn.
    std::optional<std::pair<QString, bool>> m_pending;
    std::vector<std::pair<QString, bool>> m_pieces; ///< the pieces shown: text, rich
    std::vector<QUrl> m_targets; ///< the tap targets of the pieces shown
    ActionableTextPieces *m_pieceModel;
};
