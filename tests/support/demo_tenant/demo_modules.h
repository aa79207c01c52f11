#pragma once

#include "tests/support/fake_crm.h"

#include <QList>
#include <QPair>
#include <QString>

#include <vector>

namespace test_support {

/// The demo tenant's own module screens: "visitas" (a list whose records the form edits and
/// creates, with a field of every kind) and "solicitudes" (a form without a list). What the
/// app saves is kept in memory while the tenant runs.
class DemoModules
{
public:
    DemoModules();

    /// The modules as "/staff/modules" lists them.
    [[nodiscard]] static std::vector<Json> modules();
    /// Method and path of every route the modules serve.
    [[nodiscard]] static QList<QPair<QByteArray, QString>> routes();

    [[nodiscard]] FakeResponse answer(const RecordedRequest &request);

    [[nodiscard]] const std::vector<Json> &visits() const { return m_visits; }
    [[nodiscard]] const std::vector<Json> &requests() const { return m_requests; }

private:
    FakeResponse saveVisit(const Json &body);

    std::vector<Json> m_visits;
    std::vector<Json> m_requests;
    qint64 m_lastVisit = 0;
};

} // namespace test_support
