#pragma once

#include "core/models/json.h"

#include <QHash>
#include <QString>

/// The Spanish text of raw CRM record keys and values: field labels, value display, the
/// date-time format of server values and the test that hides internal fields. Stateless; every
/// lookup compares the key or code trimmed and lower-cased.
class UiText
{
public:
    UiText() = delete;

    /// The display text of a field's value, chosen by the key. A null value counts as absent.
    [[nodiscard]] static QString value(const QString &key, const Json &value);

    [[nodiscard]] static QString status(const QString &code);
    [[nodiscard]] static QString priority(const QString &code);
    [[nodiscard]] static QString relationStatus(const QString &code);
    [[nodiscard]] static QString taskKind(const QString &code);
    [[nodiscard]] static QString reminderPolicy(const QString &code);
    [[nodiscard]] static QString lifecycleStage(const QString &code);
    [[nodiscard]] static QString paymentStatus(const QString &code);
    [[nodiscard]] static QString supplyStatus(const QString &code);
    [[nodiscard]] static QString fiscalStatus(const QString &code);
    [[nodiscard]] static QString contactType(const QString &code);

    /// "dd/MM/yyyy · HH:mm" of an ISO-8601 date or date-time, read as written (a zone-suffixed
    /// value in UTC, never in local time); any other text comes back trimmed and unchanged.
    [[nodiscard]] static QString dateTime(const QString &text);
    [[nodiscard]] static QString dateTime(const Json &value);

    /// The label to show for a key: the built-in label, else the server's label, else the
    /// key in words.
    [[nodiscard]] static QString labelFor(const QString &key, const QString &serverLabel);
    /// The built-in label of a key, or the key in words.
    [[nodiscard]] static QString fieldLabel(const QString &key);
    /// Whether the key is an internal field that record views hide.
    [[nodiscard]] static bool isTechnicalField(const QString &key);

    /// A code or key in words: "_" as blanks, each word capitalised, single blanks between.
    [[nodiscard]] static QString humanize(const QString &text);

private:
    /// The text of a code in one table; a code the table lacks comes back in words.
    [[nodiscard]] static QString codeText(const QHash<QString, QString> &texts, const QString &code);
};
