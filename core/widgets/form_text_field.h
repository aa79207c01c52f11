#pragma once

#include "form_field.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <algorithm>

/// View-model of `FormTextField`, the outlined text field of the app's forms: its label, the
/// hint shown while it is empty, a help line, the error of the last check, an optional
/// maximum length with its counter ("12/200"), and one line or several.
///
/// Lengths count the characters a person sees (grapheme clusters: "é" written as e plus an
/// accent, a flag or a family emoji each count once), as the counter shows them; a cut never
/// splits one, let alone a surrogate pair. What the user types goes through `edit`, which
/// holds to the limit by cutting the inserted part and keeping what was there. A text the form
/// sets is kept whole even when it is over the limit (nothing the server sent is dropped): the
/// counter then shows it as over, and edits may shorten it but not lengthen it.
class FormTextFieldModel : public FormFieldModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the form that owns the field")
    /// The line under the box while there is no error.
    Q_PROPERTY(QString helpText READ helpText WRITE setHelpText NOTIFY settingsChanged)
    /// Most characters the user may type; 0 for no limit and no counter.
    Q_PROPERTY(int maxLength READ maxLength WRITE setMaxLength NOTIFY settingsChanged)
    /// Lines the field is high: 1 for a one-line field.
    Q_PROPERTY(int lines READ lines WRITE setLines NOTIFY settingsChanged)
    /// Lines a multi-line field grows to before it scrolls; never fewer than `lines`.
    Q_PROPERTY(int maxLines READ maxLines WRITE setMaxLines NOTIFY settingsChanged)
    /// The text, shown as plain text. Writing it sets it whole; typing goes through `edit`.
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    /// The field takes several lines (a line break is typed, not a submit).
    Q_PROPERTY(bool multiLine READ multiLine NOTIFY settingsChanged)
    /// The characters of the text, as counted against `maxLength`.
    Q_PROPERTY(int length READ length NOTIFY counterChanged)
    Q_PROPERTY(bool counterVisible READ counterVisible NOTIFY settingsChanged)
    /// "length/maxLength"; empty without a limit.
    Q_PROPERTY(QString counterText READ counterText NOTIFY counterChanged)
    /// The text is longer than the limit (it was set so by the form).
    Q_PROPERTY(bool overLimit READ overLimit NOTIFY counterChanged)
    /// The help line is shown: there is one and no error hides it.
    Q_PROPERTY(bool helpVisible READ helpVisible NOTIFY settingsChanged)
    /// The line under the box: the error, else the help line.
    Q_PROPERTY(QString supportText READ supportText NOTIFY settingsChanged)

public:
    explicit FormTextFieldModel(QObject *parent = nullptr);

    [[nodiscard]] QString helpText() const { return m_helpText; }
    void setHelpText(const QString &text);
    [[nodiscard]] int maxLength() const { return m_maxLength; }
    void setMaxLength(int length);
    [[nodiscard]] int lines() const { return m_lines; }
    void setLines(int lines);
    [[nodiscard]] int maxLines() const { return std::max(m_lines, m_maxLines); }
    void setMaxLines(int lines);
    [[nodiscard]] QString text() const { return m_text; }
    void setText(const QString &text);

    [[nodiscard]] bool multiLine() const { return maxLines() > 1; }
    [[nodiscard]] int length() const { return m_length; }
    [[nodiscard]] bool counterVisible() const { return m_maxLength > 0; }
    [[nodiscard]] QString counterText() const;
    [[nodiscard]] bool overLimit() const { return m_maxLength > 0 && m_length > m_maxLength; }
    [[nodiscard]] bool helpVisible() const { return !m_helpText.isEmpty() && !errorVisible(); }
    [[nodiscard]] QString supportText() const { return errorVisible() ? errorText() : m_helpText; }

    /// The field's text after the user changed it to `typed`; what is kept (cut to the limit)
    /// becomes the text at once. When that differs from `typed`, `textChanged` follows from
    /// the event loop, so the field shows what is kept.
    Q_INVOKABLE void edit(const QString &typed);

    /// The characters of `text` as a person sees them.
    [[nodiscard]] static int characterCount(const QString &text);
    /// What an edit from `before` to `typed` keeps under `maxLength` (0: no limit).
    [[nodiscard]] static QString limitedEdit(const QString &before, const QString &typed, int maxLength);

Q_SIGNALS:
    void textChanged();
    void counterChanged();
    /// The user changed the text (not the form).
    void edited();

private:
    void storeText(const QString &text);

    QString m_helpText;
    int m_maxLength = 0;
    int m_lines = 1;
    int m_maxLines = 1;
    QString m_text;
    int m_length = 0;
    bool m_resetPending = false;
};
