/*
 * Turns an entered PIN into a match, a refusal or a lock-out, and keeps what it needs for that as
 * one JSON record per destination in secure storage. configure writes a fresh record; verify reads
 * it, refuses while a lock-out runs, otherwise hashes the PIN with the stored salt and writes the
 * new failure count back before it answers. The methods that change a record hold the process-wide
 * lock of its key while they touch storage, whereas recordState and isConfigured only read and
 * take no lock.
 */
#include "app_lock_store.h"

#include "core/models/json.h"
#include "keyed_locks.h"
#include "session_store.h"

#include <QFuture>
#include <QRandomGenerator>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <sodium.h>

#include <array>
#include <limits>

namespace {

constexpr qsizetype saltLength = 24;
constexpr qsizetype digestLength = 32;
constexpr qint64 failuresBeforeLockout = 5;

constexpr auto base64Url = QByteArray::Base64UrlEncoding;

void wipe(QByteArray &bytes)
{
    // sodium_memzero rather than memset: the compiler may drop a plain memset on a buffer that is
    // about to die.
    if (!bytes.isEmpty())
        sodium_memzero(bytes.data(), size_t(bytes.size()));
}

// Base64url without lenience: any stray character fails, and so does a lone last character,
// which no encoder produces (Qt's strict mode lets that one pass).
std::optional<QByteArray> decodeStrictly(const QString &text)
{
    qsizetype significant = text.size();
    while (significant > 0 && text[significant - 1] == QLatin1Char('='))
        --significant;
    // A base64 character carries 6 bits, so a single one after the full groups of four cannot make
    // a byte: "QUJDR" has five characters, 5 % 4 is 1, and it is refused.
    if (significant % 4 == 1)
        return std::nullopt;
    QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(text.toLatin1(), base64Url | QByteArray::AbortOnBase64DecodingErrors);
    if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok)
        return std::nullopt;
    return std::move(decoded.decoded);
}

// PIN, ":" and the salt in base64url, then SHA-256 over and over. Runs on a worker thread.
QString hashPin(const QString &pin, const QByteArray &salt, int passes)
{
    QByteArray input = pin.toUtf8();
    input += ':';
    input += salt.toBase64(base64Url);
    std::array<unsigned char, digestLength> digest{};
    std::array<unsigned char, digestLength> next{};
    crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char *>(input.constData()),
                       quint64(input.size()));
    wipe(input);
    // The hash above is already the first pass, so the loop adds passes - 1 more: 120000 passes
    // are 1 + 119999. Each one hashes the 32 raw bytes of the one before, with `next` keeping
    // input and output apart.
    for (int pass = 1; pass < passes; ++pass) {
        crypto_hash_sha256(next.data(), digest.data(), digest.size());
        digest = next;
    }
    // The 32 bytes become 44 characters, "=" padding included. configure stores this same form, so
    // verify can compare texts without decoding.
    const QString result = QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(digest.data()), digestLength).toBase64(base64Url));
    sodium_memzero(digest.data(), digest.size());
    sodium_memzero(next.data(), next.size());
    return result;
}

bool isSixDigits(const QString &pin)
{
    if (pin.size() != 6)
        return false;
    // Compared with '0' and '9' because QChar::isDigit would also accept the digits of other
    // scripts.
    for (const QChar c : pin) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// Equal texts, without stopping at the first difference.
bool sameText(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return false;
    // Any differing unit leaves a bit set here, so the running time depends on the length and not
    // on where the texts differ.
    ushort difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= a[i].unicode() ^ b[i].unicode();
    return difference == 0;
}

} // namespace

// `object` and `salt` are filled only when `state` is configured, so check the state before using
// either.
struct AppLockStore::StoredRecord
{
    PinRecordState state = PinRecordState::missing;
    Json object;
    QByteArray salt;
};

bool AppLockResult::isLocked(const Clock &clock) const
{
    // Strictly before: at exactly `lockedUntil` the lock-out is over, as in verify.
    return clock.now().toMSecsSinceEpoch() < lockedUntil;
}

AppLockStore::AppLockStore(std::shared_ptr<SecureStorage> storage, std::shared_ptr<Clock> clock,
                           AppLockSettings settings)
    : m_storage(std::move(storage)), m_clock(std::move(clock)), m_settings(settings)
{}

qint64 AppLockStore::nowMs() const
{
    return m_clock->now().toMSecsSinceEpoch();
}

QCoro::Task<AppLockStore::StoredRecord> AppLockStore::read(QString key) const
{
    const std::optional<QString> text = co_await m_storage->read(key);
    StoredRecord record;
    if (!text)
        co_return record;
    // Set before parsing, so that each early return below reports unreadable and not missing,
    // which would invite setting a new PIN.
    record.state = PinRecordState::unreadable;
    std::optional<Json> parsed = json::parse(*text);
    if (!parsed || !parsed->is_object())
        co_return record;
    std::optional<QByteArray> salt = decodeStrictly(json::textOf(*parsed, "salt"));
    // A digest of another length could never match: the PIN screen would have no way out.
    const std::optional<QByteArray> digest = decodeStrictly(json::textOf(*parsed, "hash"));
    if (!salt || !digest || digest->size() != digestLength)
        co_return record;
    record.state = PinRecordState::configured;
    record.object = std::move(*parsed);
    record.salt = std::move(*salt);
    co_return record;
}

QCoro::Task<QString> AppLockStore::hash(QString pin, QByteArray salt) const
{
    const int passes = m_settings.hashPasses;
    // The passes take tens of milliseconds: keep them off the UI thread.
    QFuture<QString> future = QtConcurrent::run([pin, salt, passes] { return hashPin(pin, salt, passes); });
    co_return co_await future;
}

// Doubles from the fifth failure on, then caps. With the default settings 4 failures give 0, 5
// give 60000 ms, 6 give 120000 and 9 give 960000; 10 would give 1920000 and is cut to 1800000.
qint64 AppLockStore::lockoutAfter(qint64 failures) const
{
    if (failures < failuresBeforeLockout)
        return 0;
    const qint64 longest = m_settings.longestLockout.count();
    qint64 lockout = m_settings.firstLockout.count();
    // Stopping at the cap keeps the doubling from overflowing on a huge count, and stopping at 0
    // avoids looping over steps that change nothing.
    for (qint64 step = failuresBeforeLockout; step < failures && lockout > 0 && lockout < longest; ++step)
        lockout *= 2;
    return std::min(lockout, longest);
}

QCoro::Task<> AppLockStore::configure(QString destinationId, QString pin) const
{
    const AppLockStore store = *this; // the wait may outlive this object
    if (!isSixDigits(pin))
        throw InvalidPinException();
    QByteArray salt(saltLength, Qt::Uninitialized);
    for (char &byte : salt)
        byte = char(QRandomGenerator::system()->bounded(256));
    // Hashed before the lock is taken: the old record plays no part, so the key is held only for
    // the write.
    const QString digest = co_await store.hash(pin, salt);

    Json record = Json::object();
    record["salt"] = salt.toBase64(base64Url).toStdString();
    record["hash"] = json::ss(digest);
    record["failures"] = 0;
    record["locked_until"] = 0;
    wipe(salt);

    const QString key = SessionStore::appLockKey(destinationId);
    const KeyedLocks::Guard guard = co_await KeyedLocks::shared().lock(key);
    co_await store.m_storage->write(key, json::dump(record));
}

QCoro::Task<AppLockResult> AppLockStore::verify(QString destinationId, QString pin) const
{
    const AppLockStore store = *this; // the wait may outlive this object
    const QString key = SessionStore::appLockKey(destinationId);
    // Every screen builds its own store: the lock is the process's, per record key.
    const KeyedLocks::Guard guard = co_await KeyedLocks::shared().lock(key);

    // The lock spans read, hash and write. Otherwise two wrong PINs checked together could both
    // read 3 failures and both store 4.
    StoredRecord stored = co_await store.read(key);
    if (stored.state == PinRecordState::missing)
        co_return AppLockResult{};
    if (stored.state == PinRecordState::unreadable)
        throw AppLockRecordException();
    Json &record = stored.object;

    const qint64 now = store.nowMs();
    const qint64 lockedUntil = json::integerOf(record, "locked_until");
    // During a lock-out nothing is hashed or counted: even the right PIN is refused.
    if (now < lockedUntil) {
        // An end further ahead than any lock-out comes from a clock that was set back: it ends
        // after the longest lock-out from now, kept so that it does not move with the clock.
        const qint64 latest = now + store.m_settings.longestLockout.count();
        if (lockedUntil <= latest)
            co_return AppLockResult{false, true, lockedUntil};
        // With now 1000000 and a stored end of 5000000, the latest allowed end is 2800000, which
        // replaces the stored one.
        record["locked_until"] = latest;
        co_await store.m_storage->write(key, json::dump(record));
        co_return AppLockResult{false, true, latest};
    }

    const QString computed = co_await store.hash(pin, stored.salt);
    wipe(stored.salt);
    if (sameText(computed, json::textOf(record, "hash"))) {
        // Written before answering: if the write throws, the caller gets that failure and no
        // unlock.
        record["failures"] = 0;
        record["locked_until"] = 0;
        co_await store.m_storage->write(key, json::dump(record));
        co_return AppLockResult{true, true, 0};
    }

    const qint64 previous = json::integerOf(record, "failures");
    // Holds at the largest value, since one more would overflow. The count survives the end of a
    // lock-out, so a sixth wrong PIN after the first wait locks for twice as long.
    const qint64 failures = previous < std::numeric_limits<qint64>::max() ? previous + 1 : previous;
    const qint64 lockout = store.lockoutAfter(failures);
    const qint64 newLockedUntil = lockout > 0 ? now + lockout : 0;
    record["failures"] = failures;
    record["locked_until"] = newLockedUntil;
    co_await store.m_storage->write(key, json::dump(record));
    co_return AppLockResult{false, true, newLockedUntil > now ? newLockedUntil : 0};
}

QCoro::Task<PinRecordState> AppLockStore::recordState(QString destinationId) const
{
    // Without the key's lock, this is a snapshot: a configure or clear under way may change the
    // record right afterwards.
    const StoredRecord stored = co_await read(SessionStore::appLockKey(destinationId));
    co_return stored.state;
}

QCoro::Task<bool> AppLockStore::isConfigured(QString destinationId) const
{
    co_return co_await recordState(std::move(destinationId)) == PinRecordState::configured;
}

QCoro::Task<> AppLockStore::clear(QString destinationId) const
{
    const AppLockStore store = *this; // the wait may outlive this object
    const QString key = SessionStore::appLockKey(destinationId);
    // Waits for a verify in flight, whose closing write would otherwise bring the removed record
    // back.
    const KeyedLocks::Guard guard = co_await KeyedLocks::shared().lock(key);
    co_await store.m_storage->remove(key);
}
