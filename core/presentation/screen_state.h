#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <exception>
#include <optional>
#include <utility>

/// What a screen's pending load holds now: whether it still waits, whether a value arrived
/// and whether it failed. `MobileAsyncView` draws it; the three `shows…` flags say which of
/// spinner, content or error view it picks.
struct AsyncSnapshot
{
    Q_GADGET
    QML_VALUE_TYPE(asyncSnapshot)
    /// The load has not ended yet.
    Q_PROPERTY(bool waiting MEMBER waiting)
    /// A value is held (the previous one while a replacing load waits).
    Q_PROPERTY(bool hasValue MEMBER hasValue)
    /// The last load failed.
    Q_PROPERTY(bool failed MEMBER failed)
    /// The failure's text form; empty without a failure.
    Q_PROPERTY(QString failureText MEMBER failureText)
    Q_PROPERTY(bool showsSpinner READ showsSpinner)
    Q_PROPERTY(bool showsContent READ showsContent)
    Q_PROPERTY(bool showsError READ showsError)

public:
    bool waiting = true;
    bool hasValue = false;
    bool failed = false;
    QString failureText;

    /// Still waiting and nothing to show yet.
    [[nodiscard]] bool showsSpinner() const { return waiting && !hasValue; }
    /// A value and no failure: the content, also while a reload waits.
    [[nodiscard]] bool showsContent() const { return !showsSpinner() && !failed && hasValue; }
    /// A failure, or a load that ended without a value.
    [[nodiscard]] bool showsError() const { return !showsSpinner() && !showsContent(); }

    friend bool operator==(const AsyncSnapshot &, const AsyncSnapshot &) = default;
};

/// The text a screen shows for a failure: a `CrmApiException`'s message, which is its text
/// form, and the text form of any other failure.
[[nodiscard]] QString failureText(const std::exception &failure);

/// The pending load that a screen holds and shows. A reload replaces it: `begin` hands out a
/// ticket, and only the ticket of the newest load may settle it, so a late answer of a
/// replaced load changes nothing. The value of the previous load stays while a reload waits;
/// a failure drops it.
template <typename T> class PendingLoad
{
public:
    using Ticket = unsigned long long;

    /// Starts a load that replaces the one before. A new holder starts waiting already.
    [[nodiscard]] Ticket begin()
    {
        m_waiting = true;
        return ++m_generation;
    }
    /// Whether `ticket` is still the newest load.
    [[nodiscard]] bool isCurrent(Ticket ticket) const { return ticket == m_generation; }

    /// The load ended with `value`; false (and nothing changed) when it was replaced.
    bool finish(Ticket ticket, T value)
    {
        if (!isCurrent(ticket))
            return false;
        m_waiting = false;
        m_value.emplace(std::move(value));
        m_failure.reset();
        return true;
    }
    /// The load ended without a value and without a failure.
    bool finishEmpty(Ticket ticket)
    {
        if (!isCurrent(ticket))
            return false;
        m_waiting = false;
        m_value.reset();
        m_failure.reset();
        return true;
    }
    /// The load failed with the text of its failure.
    bool fail(Ticket ticket, QString text)
    {
        if (!isCurrent(ticket))
            return false;
        m_waiting = false;
        m_value.reset();
        m_failure = std::move(text);
        return true;
    }

    [[nodiscard]] const std::optional<T> &value() const { return m_value; }
    [[nodiscard]] bool waiting() const { return m_waiting; }
    [[nodiscard]] AsyncSnapshot snapshot() const
    {
        return AsyncSnapshot{m_waiting, m_value.has_value(), m_failure.has_value(),
                             m_failure.value_or(QString())};
    }

private:
    Ticket m_generation = 0;
    bool m_waiting = true;
    std::optional<T> m_value;
    std::optional<QString> m_failure;
};
