#pragma once

#include "row_list_model.h"

#include <QPointer>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <any>
#include <memory>
#include <optional>
#include <vector>

/// One sheet or dialog to show: its QML component and its view-model, which the host owns
/// from the moment it is handed over (the component gets it as `model`).
struct ModalRequest
{
    QUrl source;
    QObject *model = nullptr;
    /// Whether a tap outside, a drag down or back closes it (without a value).
    bool dismissible = true;
};

class OneShotResult;

/// One layer as its host lists it, with the result its caller waits for.
struct ModalLayer
{
    QUrl source;
    QPointer<QObject> model;
    bool dismissible = true;
    std::shared_ptr<OneShotResult> result;
    [[nodiscard]] const OneShotResult *key() const { return result.get(); }
    static const RowRoles<ModalLayer> &roles();
    bool operator==(const ModalLayer &) const = default;
};

/// The modal layers over the screens, topmost last. C++ opens them and awaits what they
/// close with; QML draws the list (roles `source`, `contentModel`, `dismissible`). A wait
/// ends exactly once: with the value the layer closed with, or with nothing when it was
/// dismissed, closed without a value or taken down with the host.
class ModalHost : public VANTELIA_ROW_LIST_MODEL(ModalLayer)
{
    Q_OBJECT
    /// Layers shown.
    Q_PROPERTY(int depth READ depth NOTIFY depthChanged)

public:
    enum Role { SourceRole = firstRole, ContentModelRole, DismissibleRole };

    explicit ModalHost(QObject *parent = nullptr);
    ~ModalHost() override;

    /// Shows the layer and waits until it closes; its value when it closed with one.
    template <typename T> [[nodiscard]] QCoro::Task<std::optional<T>> show(ModalRequest request)
    {
        std::optional<std::any> value = co_await showForResult(std::move(request));
        if (!value)
            co_return std::nullopt;
        co_return std::any_cast<T>(std::move(*value));
    }
    [[nodiscard]] QCoro::Task<std::optional<std::any>> showForResult(ModalRequest request);

    /// Closes the layer showing `model`, wherever it stands, with `value`; the layers above it
    /// close without one. False when no layer shows it.
    bool close(const QObject *model, std::optional<std::any> value = std::nullopt);
    /// Closes the top layer with `value`. False when none is shown.
    bool closeTop(std::optional<std::any> value = std::nullopt);
    /// Closes every layer without a value.
    void closeAll();

    /// A tap outside, a drag down or back: the top layer closes without a value, unless it
    /// is not dismissible. False when nothing closed.
    Q_INVOKABLE bool dismiss();
    /// The top layer closes with a value given in QML (its caller awaits a QVariant).
    Q_INVOKABLE bool closeWith(const QVariant &value);

    [[nodiscard]] int depth() const { return count(); }
    [[nodiscard]] QObject *topModel() const;

Q_SIGNALS:
    void depthChanged();

private:
    void closeFrom(std::size_t index, std::optional<std::any> value);
};

/// The bottom sheets over the screens.
class SheetHost : public ModalHost
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the root view")
public:
    using ModalHost::ModalHost;
};

/// The dialogs over the screens and sheets.
class DialogHost : public ModalHost
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the root view")
public:
    using ModalHost::ModalHost;
};
