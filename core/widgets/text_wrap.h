#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

/// What `TextWrap.text` and `TextWrap.line` do on their Text, Label, TextEdit or TextArea.
class TextWrapAttached : public QObject
{
    Q_OBJECT
    /// The text of a wrapped item, whole.
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    /// The text of a label that does not wrap, whole.
    Q_PROPERTY(QString line READ line WRITE setLine NOTIFY lineChanged)
    QML_ANONYMOUS

public:
    explicit TextWrapAttached(QObject *target);

    [[nodiscard]] QString text() const { return m_text; }
    void setText(const QString &text);
    [[nodiscard]] QString line() const { return m_line; }
    void setLine(const QString &line);

Q_SIGNALS:
    void textChanged();
    void lineChanged();

private Q_SLOTS:
    void followTarget();
    void showText();

private:
    void startWrapping();
    void setMode(int mode);
    /// What of `text` the target lays out, by its kind and its line limit.
    [[nodiscard]] QString shownText(const QString &text) const;

    QPointer<QObject> m_target;
    QString m_text;
    QString m_line;
    bool m_wrapping = false;
};

/// `TextWrap.text: …` in place of `text:` and `wrapMode:` on every wrapped label, text edit or
/// text area of text that is not fixed; `TextWrap.line: …` in place of `text:` on every other
/// label of such text.
///
/// Qt 6.4 wraps a word longer than its line (`Text.Wrap`) in time that grows with the square of
/// the word's length: a tenant's 200 KB without a blank takes most of a minute to lay out. A text
/// holding a run that long wraps anywhere, which is linear; every other text keeps its words
/// whole and wraps as `Text.Wrap` does. The item lays text out as soon as either is set, so the
/// two are set in the order that never lays out a long run under word wrap.
///
/// A label lays out its whole text even where it shows a line of it, so a label is given only
/// what it can show (display_text): a line, or each of its `maximumLineCount` lines, up to
/// `display_text::lineLength` characters, a wrapped label without a limit up to
/// `display_text::wrappedLength`, cut with an ellipsis. Text edits and rich text (built bounded
/// by ActionableText) are given whole: what a user selects, copies or types is all there.
class TextWrap : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("TextWrap is only an attached property")
    QML_ATTACHED(TextWrapAttached)

public:
    using QObject::QObject;

    /// Runs up to this many characters without a break cost well under a millisecond to wrap.
    static constexpr qsizetype longestWord = 1000;

    /// `Text.Wrap`, or `Text.WrapAnywhere` when some run of the text is longer than
    /// `longestWord` (the same values as TextEdit's).
    [[nodiscard]] static int modeFor(const QString &text);

    static TextWrapAttached *qmlAttachedProperties(QObject *target);
};
