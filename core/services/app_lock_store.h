#pragma once

#include "platform/clock.h"
#include "platform/secure_storage.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <stdexcept>

/// The answer of AppLockStore::verify.
struct AppLockResult
{
    bool unlocked = false;   ///< the PIN matched
    bool configured = false; ///< a PIN record exists
    qint64 lockedUntil = 0;  ///< end of the lock-out in ms since the epoch; 0 when none is in force

    /// True while the clock's time is before the end of the lock-out.
    [[nodiscard]] bool isLocked(const Clock &clock) const;

    bool operator==(const AppLockResult &) const = default;
};

/// What is stored for a destination's PIN. Only `missing` may lead to setting a new PIN:
/// an unreadable record still guards a stored session.
enum class PinRecordState {
    missing,    ///< nothing stored: the destination has no PIN yet
    configured, ///< a record that can verify a PIN
    unreadable, ///< something is stored, but it is no usable record (not JSON, bad salt or hash)
};

/// A stored PIN record that exists but cannot be used. Its text never carries stored values.
class AppLockRecordException : public std::runtime_error
{
public:
    AppLockRecordException() : std::runtime_error("El PIN guardado en este dispositivo no se puede leer.") {}
};

/// A PIN handed to `configure` that is not six ASCII digits. Names the argument, never its value.
class InvalidPinException : public std::invalid_argument
{
public:
    InvalidPinException() : std::invalid_argument("Invalid argument (pin): must be six digits") {}
    [[nodiscard]] static QString name() { return QStringLiteral("pin"); }
};

/// Costs and lengths of the PIN lock. Defaults are the production values; tests shrink them.
struct AppLockSettings
{
    /// SHA-256 passes per PIN. Stored records only verify with the value they were made with.
    int hashPasses = 120000;
    /// The lock-out after the fifth wrong PIN in a row; each further one doubles it.
    std::chrono::milliseconds firstLockout{60000};
    /// Cap of every lock-out, also of a stored end that lies further ahead.
    std::chrono::milliseconds longestLockout{1800000};
};

/// The six-digit PIN of each destination as a salted, iterated SHA-256 hash with its failure
/// count and lock-out end, in secure storage. The PIN itself is never stored. Changes of one
/// destination's record run one at a time across all instances; the hashing runs on a worker
/// thread. Failures of the storage itself reach the caller.
class AppLockStore
{
public:
    AppLockStore(std::shared_ptr<SecureStorage> storage, std::shared_ptr<Clock> clock,
                 AppLockSettings settings = {});

    /// Replaces the destination's record with a new salt and hash of `pin`, count and lock-out
    /// reset. Throws InvalidPinException when `pin` is not six ASCII digits.
    [[nodiscard]] QCoro::Task<> configure(QString destinationId, QString pin) const;
    /// Checks an entered PIN as typed, counting wrong ones and setting the lock-out. Throws
    /// AppLockRecordException when the stored record is unreadable.
    [[nodiscard]] QCoro::Task<AppLockResult> verify(QString destinationId, QString pin) const;
    /// True only for a readable record.
    [[nodiscard]] QCoro::Task<bool> isConfigured(QString destinationId) const;
    /// Missing, configured or unreadable: an unreadable record must not be replaced by a new PIN
    /// while a session is stored.
    [[nodiscard]] QCoro::Task<PinRecordState> recordState(QString destinationId) const;
    [[nodiscard]] QCoro::Task<> clear(QString destinationId) const;

private:
    struct StoredRecord;

    [[nodiscard]] QCoro::Task<StoredRecord> read(QString key) const;
    [[nodiscard]] QCoro::Task<QString> hash(QString pin, QByteArray salt) const;
    [[nodiscard]] qint64 lockoutAfter(qint64 failures) const;
    [[nodiscard]] qint64 nowMs() const;

    std::shared_ptr<SecureStorage> m_storage;
    std::shared_ptr<Clock> m_clock;
    AppLockSettings m_settings;
};
