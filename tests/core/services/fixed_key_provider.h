#pragma once

#include "core/services/platform/master_key_provider.h"

namespace test_support {

/// A master key that is always the same 32 bytes, for tests and benchmarks that use the real
/// encrypted storage without the OS key store.
class FixedKeyProvider : public MasterKeyProvider
{
public:
    explicit FixedKeyProvider(char fill = 'k') : m_key(32, fill) {}
    // A copy: QCoro moves out of a non-const lvalue given to co_return.
    [[nodiscard]] QCoro::Task<QByteArray> masterKey() override { co_return QByteArray(m_key); }

private:
    QByteArray m_key;
};

} // namespace test_support
