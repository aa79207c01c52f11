#pragma once

// The table of screens whose creation or send keeps its form filled after a failure, shared by
// the repeat test and the files that describe the screens.

#include "core/models/json.h"
#include "core/models/session_data.h"
#include "core/presentation/modal_host.h"
#include "core/presentation/section_screen.h"
#include "tests/support/fake_crm.h"
#include "tests/support/platform_fakes.h"
#include "tests/support/test_app_context.h"

#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace submission_repeat {

/// What a screen test has at hand.
struct Env
{
    test_support::FakeCrm &fake;
    test_support::TestAppContext &app;
    SessionData staff;
    SessionData portal;
    std::vector<QCoro::Task<std::optional<std::any>>> shown;
    bool changed = false;   ///< the next press changes one field (for a field inside a dialog)
    bool asItOpens = false; ///< the next press confirms its dialog or sheet as it opens
    std::unique_ptr<SectionLink> link = {};
    std::shared_ptr<test_support::ScriptedFilePicker> files =
        std::make_shared<test_support::ScriptedFilePicker>();
    std::unique_ptr<QTemporaryDir> folder = std::make_unique<QTemporaryDir>();

    void showSheet(const ModalRequest &request) { shown.push_back(app.sheets->showForResult(request)); }
    template <typename T> T *top(ModalHost *host) const
    {
        if (!QTest::qWaitFor([host] { return qobject_cast<T *>(host->topModel()) != nullptr; }, 5000))
            return nullptr;
        return qobject_cast<T *>(host->topModel());
    }
    template <typename T> T *topDialog() const { return top<T>(app.dialogs.get()); }
    template <typename T> T *topSheet() const { return top<T>(app.sheets.get()); }
    /// The next document the file picker gives: `name` in the test's folder, with `bytes`.
    void pickFile(const QString &name, const QByteArray &bytes);
};

/// One screen whose creation or send keeps its form filled after a failure.
struct Screen
{
    QString path;                                ///< where its action posts
    Json answer;                                 ///< the server's answer to a success
    std::function<QObject *(Env &)> open;        ///< the screen shown and filled in
    std::function<void(Env &, QObject *)> press; ///< the user's press, through any dialog
    std::function<void(QObject *)> change;       ///< one field changed; none: `Env::changed`
    std::function<bool(QObject *)> busy;
    bool opensAtPress = false; ///< each press opens a dialog or sheet built anew
};

using Screens = std::map<QString, Screen>;

template <typename T, typename Read> std::function<bool(QObject *)> flag(Read read)
{
    return [read](QObject *screen) {
        auto *typed = qobject_cast<T *>(screen);
        return typed && read(typed);
    };
}

/// The screens of the field work: notes, tasks, budgets, vehicle capture, the workshop, module
/// forms, the time clock, route forms and free reports, the portal's budget decision.
void addFieldScreens(Screens &all);

} // namespace submission_repeat
