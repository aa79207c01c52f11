/*
 * Keeps a stack of modal layers and pairs each with a one-shot result that its opener awaits.
 * showForResult adds a layer and suspends; close, closeTop, closeAll and dismiss all lead to
 * closeFrom, which removes a layer with everything above it and completes their results.
 * Destroying the host also ends the waits, without values.
 */
#include "modal_host.h"

#include "one_shot_result.h"

const RowRoles<ModalLayer> &ModalLayer::roles()
{
    static const RowRoles<ModalLayer> table{
        fieldRole("source", &ModalLayer::source),
        {"contentModel", [](const ModalLayer &layer) { return QVariant::fromValue(layer.model.data()); }},
        fieldRole("dismissible", &ModalLayer::dismissible)};
    return table;
}

ModalHost::ModalHost(QObject *parent) : RowListModel(parent) {}

ModalHost::~ModalHost()
{
    // Whoever still waits learns that its layer is gone.
    std::vector<ModalLayer> layers = takeRowsSilently();
    // Topmost first, the same order as in closeFrom. Models are deleted at once here, before their
    // waiters are told.
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        delete it->model.data();
        it->result->complete();
    }
}

QCoro::Task<std::optional<std::any>> ModalHost::showForResult(ModalRequest request)
{
    if (request.model != nullptr)
        request.model->setParent(this);
    auto result = std::make_shared<OneShotResult>();
    std::vector<ModalLayer> layers = rows();
    layers.push_back({std::move(request.source), request.model, request.dismissible, result});
    setRows(std::move(layers));
    Q_EMIT depthChanged();
    std::optional<std::any> value = co_await OneShotResult::wait(std::move(result));
    co_return value;
}

bool ModalHost::close(const QObject *model, std::optional<std::any> value)
{
    for (std::size_t i = 0; i < rows().size(); ++i) {
        // The null test matters because a layer's model pointer turns null when its model is
        // destroyed, and a null argument would then match that layer.
        if (rows()[i].model == model && model != nullptr) {
            closeFrom(i, std::move(value));
            return true;
        }
    }
    return false;
}

bool ModalHost::closeTop(std::optional<std::any> value)
{
    if (rows().empty())
        return false;
    closeFrom(rows().size() - 1, std::move(value));
    return true;
}

void ModalHost::closeAll()
{
    if (!rows().empty())
        closeFrom(0, std::nullopt);
}

bool ModalHost::dismiss()
{
    if (rows().empty() || !rows().back().dismissible)
        return false;
    return closeTop(std::nullopt);
}

bool ModalHost::closeWith(const QVariant &value)
{
    // The QVariant itself is wrapped, so the caller must have used show<QVariant>; another type
    // makes the any_cast throw.
    return closeTop(std::any(value));
}

void ModalHost::closeFrom(std::size_t index, std::optional<std::any> value)
{
    // The list is settled before any waiting caller resumes.
    const auto from = rows().begin() + std::ptrdiff_t(index);
    // The index must be below the row count, since the code below relies on at least one closed
    // layer. The layers are copied out before setRows replaces the list that the iterator points
    // into.
    std::vector<ModalLayer> closed(from, rows().end());
    setRows(std::vector<ModalLayer>(rows().begin(), from));
    Q_EMIT depthChanged();
    // The view may still be drawing the layers: delete their models later.
    for (ModalLayer &layer : closed) {
        if (layer.model)
            layer.model->deleteLater();
    }
    // Those above the closed layer end first, without a value.
    for (std::size_t i = closed.size() - 1; i > 0; --i)
        closed[i].result->complete();
    // With layers A, B and C, closing A with a value completes C, then B, both empty, and A last
    // with the value.
    closed.front().result->complete(std::move(value));
}

QObject *ModalHost::topModel() const
{
    return rows().empty() ? nullptr : rows().back().model.data();
}
