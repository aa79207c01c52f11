#pragma once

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
/// link an anchor in `linkColor` whose address is its index ("0", "1" …), so server text
/// cannot inject markup and a tap can only open an address found here.
[[nodiscard]] QString richText(const std::vector<ActionableTextSegment> &segments, const QColor &linkColor);

} // namespace actionable_text

/// What `ActionableText` draws: its text as escaped rich text with the links it holds, and
/// the opening of a tapped link in an external application. A text of more than
/// `display_text::wrappedLength` characters is drawn cut there, with an ellipsis, and its links
/// are found in what is drawn.
class ActionableTextModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    /// The free text to show, whole.
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    /// The colour of the links (and of their underline).
    Q_PROPERTY(QColor linkColor READ linkColor WRITE setLinkColor NOTIFY textChanged)
    /// Whether what is drawn holds a link: drawn as `richText`, else as `plainText`.
    Q_PROPERTY(bool linked READ linked NOTIFY textChanged)
    /// The text as drawn when it holds links: rich text, links as anchors; empty otherwise.
    Q_PROPERTY(QString richText READ richText NOTIFY textChanged)
    /// The text as drawn when it holds no link (plain text lays out some times faster); empty
    /// otherwise.
    Q_PROPERTY(QString plainText READ plainText NOTIFY textChanged)

public:
    explicit ActionableTextModel(QObject *parent = nullptr);
    ~ActionableTextModel() override;

    [[nodiscard]] QString text() const { return m_text; }
    void setText(const QString &text);
    [[nodiscard]] QColor linkColor() const { return m_linkColor; }
    void setLinkColor(const QColor &color);
    [[nodiscard]] bool linked() const { return !m_targets.empty(); }
    [[nodiscard]] QString richText() const { return m_richText; }
    [[nodiscard]] QString plainText() const { return m_plainText; }
    /// The addresses the links of the current text open, by anchor index.
    [[nodiscard]] const std::vector<QUrl> &targets() const { return m_targets; }

    /// Opens the link of an anchor in its external application; only the launcher's allowed
    /// schemes are opened. False when nothing was opened.
    Q_INVOKABLE bool activate(const QString &anchor);

    /// The launcher every model opens links with (the desktop's handler until one is set).
    static void setUrlLauncher(std::shared_ptr<UrlLauncher> launcher);

Q_SIGNALS:
    void textChanged();

private:
    void rebuild();

    QString m_text;
    QColor m_linkColor = Qt::blue;
    QString m_richText;
    QString m_plainText;
    std::vector<QUrl> m_targets; ///< the tap targets of the current drawing
};
