/*
 * Keeps the busy flag current even after disposal, when listeners are no longer told.
 */
#include "mobile_mutation_runner.h"

void MobileMutationRunner::dispose()
{
    m_disposed = true;
    disconnect(this, &MobileMutationRunner::busyChanged, nullptr, nullptr);
}

void MobileMutationRunner::setBusy(bool busy)
{
    m_busy = busy;
    if (!m_disposed)
        Q_EMIT busyChanged();
}
