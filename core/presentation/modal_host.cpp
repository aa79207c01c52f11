#include "modal_host.h"

#include "one_shot_result.h"

ModalHost::ModalHost(QObject *parent) : QAbstractListModel(parent) {}

ModalHost::~ModalHost()
{
    // Whoever still waits learns that its layer is gone.
    std::vector<Layer> layers = std::move(m_layers);
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        delete it->model.data();
        it->result->complete();
    }
}

QCoro::Task<std::optional<std::any>> ModalHost::showForResult(ModalRequest request)
{
    if (request.model != nullptr)
        request.model->setParent(this);
    Layer layer{std::move(request.source), request.model, request.dismissible,
                std::make_shared<OneShotResult>()};
    std::shared_ptr<OneShotResult> result = layer.result;
    const int row = depth();
    beginInsertRows(QModelIndex(), row, row);
    m_layers.push_back(std::move(layer));
    endInsertRows();
    Q_EMIT depthChanged();
    std::optional<std::any> value = co_await OneShotResult::wait(std::move(result));
    co_return value;
}

bool ModalHost::close(const QObject *model, std::optional<std::any> value)
{
    for (std::size_t i = 0; i < m_layers.size(); ++i) {
        if (m_layers[i].model == model && model != nullptr) {
            closeFrom(i, std::move(value));
            return true;
        }
    }
    return false;
}

bool ModalHost::closeTop(std::optional<std::any> value)
{
    if (m_layers.empty())
        return false;
    closeFrom(m_layers.size() - 1, std::move(value));
    return true;
}

void ModalHost::closeAll()
{
    if (!m_layers.empty())
        closeFrom(0, std::nullopt);
}

bool ModalHost::dismiss()
{
    if (m_layers.empty() || !m_layers.back().dismissible)
        return false;
    return closeTop(std::nullopt);
}

bool ModalHost::closeWith(const QVariant &value)
{
    return closeTop(std::any(value));
}

void ModalHost::closeFrom(std::size_t index, std::optional<std::any> value)
{
    // The list is settled before any waiting caller resumes.
    beginRemoveRows(QModelIndex(), int(index), depth() - 1);
    std::vector<Layer> closed(std::make_move_iterator(m_layers.begin() + qsizetype(index)),
                              std::make_move_iterator(m_layers.end()));
    m_layers.erase(m_layers.begin() + qsizetype(index), m_layers.end());
    endRemoveRows();
    Q_EMIT depthChanged();
    // The view may still be drawing the layers: delete their models later.
    for (Layer &layer : closed) {
        if (layer.model)
            layer.model->deleteLater();
    }
    // Those above the closed layer end first, without a value.
    for (std::size_t i = closed.size() - 1; i > 0; --i)
        closed[i].result->complete();
    closed.front().result->complete(std::move(value));
}

QObject *ModalHost::topModel() const
{
    return m_layers.empty() ? nullptr : m_layers.back().model.data();
}

int ModalHost::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : depth();
}

QVariant ModalHost::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= depth())
        return {};
    const Layer &layer = m_layers[std::size_t(index.row())];
    switch (role) {
    case SourceRole:
        return layer.source;
    case ContentModelRole:
        return QVariant::fromValue(layer.model.data());
    case DismissibleRole:
        return layer.dismissible;
    default:
        return {};
    }
}

QHash<int, QByteArray> ModalHost::roleNames() const
{
    return {{SourceRole, "source"}, {ContentModelRole, "contentModel"}, {DismissibleRole, "dismissible"}};
}

