#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

/// What `TextWrap.text` does on its Text, Label, TextEdit or TextArea.
class TextWrapAttached : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    QML_ANONYMOUS

public:
    explicit TextWrapAttached(QObject *target);

    [[nodiscard]] QString text() const { return m_text; }
    void setText(const QString &text);

Q_SIGNALS:
    void textChanged();

private Q_SLOTS:
    void followTarget();

private:
    void setMode(int mode);

    QPointer<QObject> m_target;
    QString m_text;
};

/// `TextWrap.text: …` in place of `text:` and `wrapMode:` on every wrapped label, text edit or
/// text area of text that is not fixed. Qt 6.4 wraps a word longer than its line (`Text.Wrap`)
/// in time that grows with the square of the word's length: a tenant's 200 KB without a blank
/// takes most of a minute to lay out. A text holding a run that long wraps anywhere, which is
/// linear; every other text keeps its words whole and wraps as `Text.Wrap` does. The item lays
/// text out as soon as either is set, so the two are set in the order that never lays out a long
/// run under word wrap.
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
