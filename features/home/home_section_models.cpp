#include "home_section_models.h"

#include <QVariantMap>

// --- HomeSectionListModel

void HomeSectionListModel::setRows(std::vector<Row> rows)
{
    const auto sameSections = [&] {
        if (rows.size() != m_rows.size())
            return false;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].uid != m_rows[i].uid)
                return false;
        }
        return true;
    };
    if (!sameSections()) {
        const bool countChanges = rows.size() != m_rows.size();
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        if (countChanges)
            Q_EMIT countChanged();
        return;
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i] == m_rows[i])
            continue;
        m_rows[i] = std::move(rows[i]);
        const QModelIndex at = index(int(i));
        Q_EMIT dataChanged(at, at);
    }
}

QStringList HomeSectionListModel::titles() const
{
    QStringList titles;
    for (const Row &row : m_rows)
        titles << row.title;
    return titles;
}

int HomeSectionListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant HomeSectionListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Row &row = m_rows[std::size_t(index.row())];
    switch (role) {
    case UidRole:
        return QVariant::fromValue(row.uid);
    case TitleRole:
        return row.title;
    case IconRole:
        return row.icon;
    case SelectedRole:
        return row.selected;
    default:
        return {};
    }
}

QHash<int, QByteArray> HomeSectionListModel::roleNames() const
{
    return {{UidRole, "uid"}, {TitleRole, "title"}, {IconRole, "glyph"}, {SelectedRole, "selected"}};
}

// --- HomeSectionBody

HomeSectionBody::HomeSectionBody(const SectionConfig &section, SectionScreenPlan plan, const SessionData &session,
                                 const SectionScreenFactory *factory,
                                 std::function<void(const QString &)> selectSection, QObject *parent)
    : QObject(parent), m_sectionKey(::sectionKey(section)), m_screen(std::move(plan.screen)),
      m_identity(std::move(plan.identity)), m_title(section.title), m_icon(iconGlyph(section.icon)),
      m_link(new SectionLink(std::move(plan.arguments), section.module,
                             plan.selectsSections ? std::move(selectSection) : nullptr, this))
{
    connect(m_link, &SectionLink::argumentsChanged, this, &HomeSectionBody::argumentsChanged);
    if (!factory || !*factory)
        return;
    const SectionContext context{session,  section.key,   section.path, section.title, section.icon,
                                 section.emptyMessage,   m_screen,      m_identity,   m_link};
    NavigatorPage built = (*factory)(context);
    m_pageSource = built.source;
    m_screenModel = built.model;
    if (m_screenModel)
        m_screenModel->setParent(this);
}

HomeSectionBody::~HomeSectionBody()
{
    // The screen goes before the link it reads.
    delete m_screenModel.data();
}

QString HomeSectionBody::message() const
{
    return QStringLiteral("Esta sección estará disponible próximamente.");
}

void HomeSectionBody::update(Arguments arguments, const std::optional<StaffMobileModule> &module)
{
    m_link->setArguments(std::move(arguments));
    if (module != m_link->module())
        m_link->setModule(module);
}

// --- HomeSectionBodyListModel

void HomeSectionBodyListModel::setRows(std::vector<Row> rows)
{
    // Rows keep their place while the same sections stay in the same order: a view keeps the
    // delegates, and with them the screens' state.
    bool sameKeys = rows.size() == m_rows.size();
    for (std::size_t i = 0; sameKeys && i < rows.size(); ++i) {
        sameKeys =
            m_rows[i].body && rows[i].body && m_rows[i].body->sectionKey() == rows[i].body->sectionKey();
    }
    if (sameKeys) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].body == m_rows[i].body && rows[i].shown == m_rows[i].shown)
                continue;
            m_rows[i] = rows[i];
            const QModelIndex at = index(int(i));
            Q_EMIT dataChanged(at, at);
        }
        return;
    }
    // Sections only join (first visit) or leave (a module gone): remove the rows that left, then
    // insert the new ones where they belong, so the rows that stay are never rebuilt.
    const auto keyOf = [](const Row &row) { return row.body ? row.body->sectionKey() : QString(); };
    QStringList wanted;
    for (const Row &row : rows)
        wanted << keyOf(row);
    for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
        if (!wanted.contains(keyOf(m_rows[std::size_t(i)]))) {
            beginRemoveRows({}, i, i);
            m_rows.erase(m_rows.begin() + i);
            endRemoveRows();
        }
    }
    for (int i = 0; i < int(rows.size()); ++i) {
        const Row &row = rows[std::size_t(i)];
        if (i < int(m_rows.size()) && keyOf(m_rows[std::size_t(i)]) == keyOf(row)) {
            if (m_rows[std::size_t(i)].body != row.body || m_rows[std::size_t(i)].shown != row.shown) {
                m_rows[std::size_t(i)] = row;
                Q_EMIT dataChanged(index(i), index(i));
            }
            continue;
        }
        beginInsertRows({}, i, i);
        m_rows.insert(m_rows.begin() + i, row);
        endInsertRows();
    }
    if (m_rows.size() != rows.size()) {
        // The kept rows changed order (modules moved): start over.
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    Q_EMIT countChanged();
}

HomeSectionBody *HomeSectionBodyListModel::bodyAt(int row) const
{
    return row >= 0 && row < count() ? m_rows[std::size_t(row)].body.data() : nullptr;
}

int HomeSectionBodyListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant HomeSectionBodyListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Row &row = m_rows[std::size_t(index.row())];
    switch (role) {
    case BodyRole:
        return QVariant::fromValue(row.body.data());
    case SectionKeyRole:
        return row.body ? row.body->sectionKey() : QString();
    case ShownRole:
        return row.shown;
    default:
        return {};
    }
}

QHash<int, QByteArray> HomeSectionBodyListModel::roleNames() const
{
    return {{BodyRole, "body"}, {SectionKeyRole, "sectionKey"}, {ShownRole, "shown"}};
}
