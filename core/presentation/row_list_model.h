#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <algorithm>
#include <concepts>
#include <functional>
#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

/// One role of a list: the name QML reads it by and how a row gives its value.
template <typename Row> struct RowRole
{
    QByteArray name;
    std::function<QVariant(const Row &)> value;
};

/// A list's roles in role order: the first is `Qt::UserRole + 1`, each next one more, so a
/// list's `Role` enum lists them in the same order.
template <typename Row> using RowRoles = std::vector<RowRole<Row>>;

/// A role that shows one field of the row as it stands.
template <typename Row, typename Field>
[[nodiscard]] RowRole<Row> fieldRole(QByteArray name, Field Row::*field)
{
    return {std::move(name), [field](const Row &row) { return QVariant::fromValue(row.*field); }};
}

/// What a row type of a `RowListModel` gives: its role table, once per type (`static const
/// RowRoles<Row> &roles()`), the key that tells the same row apart across reloads
/// (`key()`, hashable by QHash), and `==`, false when something shown changed.
template <typename Row>
concept ListRow = std::equality_comparable<Row> && std::movable<Row> && requires(const Row &row)
{
    {
        Row::roles()
        } -> std::convertible_to<const RowRoles<Row> &>;
    {
        row.key() == row.key()
        } -> std::convertible_to<bool>;
};

/// What every `RowListModel` shares, and what QML sees of it: the rows as a list model with a
/// `count`. Templates cannot carry Q_OBJECT, so the property and its signal live here.
class RowListModelBase : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS
    /// Rows listed.
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    /// The role of a list's first role-table entry.
    static constexpr int firstRole = Qt::UserRole + 1;

    using QAbstractListModel::QAbstractListModel;

    [[nodiscard]] int count() const { return rowCount(); }

    /// One structural step of a keyed update, in the positions of the list as it stands when the
    /// step is taken. `Move` takes rows `first`..`last` before the row at `destination`, as
    /// `beginMoveRows` counts it; `Insert` puts the new list's rows `first`..`last` at `first`.
    struct Step
    {
        enum class Kind { Remove, Move, Insert };
        Kind kind = Kind::Remove;
        int first = 0;
        int last = 0;
        int destination = 0;
        friend bool operator==(const Step &, const Step &) = default;
    };

    /// How the rows are brought to the new list: the steps in order, or a reset when there are
    /// more than `maxSteps` of them (a re-sort rather than a reload; each step costs a pass
    /// over the rows, and the view would redo nearly every delegate anyway).
    struct UpdatePlan
    {
        bool reset = false;
        std::vector<Step> steps;
    };

    /// Steps a keyed update may take before it resets instead.
    static constexpr std::size_t maxSteps = 64;

    /// The plan for `oldCount` rows becoming the new list, where `newToOld[j]` is the old row
    /// that new row `j` keeps (each at most once) or -1 for a new row. Rows that stay in their
    /// relative order never move: only the fewest that must (outside a longest increasing run)
    /// do, side by side ones together. O(n log n) and at most `maxSteps` passes.
    [[nodiscard]] static UpdatePlan planUpdate(const std::vector<int> &newToOld, int oldCount);

Q_SIGNALS:
    void countChanged();
};

/// The base a list class names: `class NoteListModel : public VANTELIA_ROW_LIST_MODEL(NoteRow)`.
/// moc and the QML tools are shown `RowListModelBase`, whose metaobject the template shares: they
/// cannot follow a template base, and QML would lose the list's `count` and its model type.
#ifdef Q_MOC_RUN
#define VANTELIA_ROW_LIST_MODEL(Row) RowListModelBase
#else
#define VANTELIA_ROW_LIST_MODEL(Row) RowListModel<Row>
#endif

/// A list model over `Row`s, for every list the app shows: a list declares its row type with
/// its roles and key, and hands in the whole new list on each reload.
///
/// `setRows` is a keyed update: rows whose key stays keep their delegates (and with them what
/// the view holds, scroll position included): they stay or are moved, new rows are inserted,
/// gone rows removed, and a kept row that changed gets `dataChanged` for itself alone. Only a
/// reorder of more than `maxSteps` steps resets. Rows with the same key are told apart by
/// their order: the first of them in the new list is the first of them in the old one, and so
/// on.
template <ListRow Row> class RowListModel : public RowListModelBase
{
public:
    using Key = std::remove_cvref_t<decltype(std::declval<const Row &>().key())>;

    using RowListModelBase::RowListModelBase;

    void setRows(std::vector<Row> rows)
    {
        const int before = int(m_rows.size());
        const std::vector<int> newToOld = matchKeys(rows);
        const UpdatePlan plan = planUpdate(newToOld, before);
        if (plan.reset) {
            beginResetModel();
            m_rows = std::move(rows);
            endResetModel();
        } else {
            for (const Step &step : plan.steps)
                apply(step, rows);
            announceChanges(rows, newToOld);
        }
        if (int(m_rows.size()) != before)
            Q_EMIT countChanged();
    }

    [[nodiscard]] const std::vector<Row> &rows() const { return m_rows; }
    /// The row listed at `row`, which must be listed.
    [[nodiscard]] const Row &rowAt(int row) const { return m_rows[std::size_t(row)]; }

    [[nodiscard]] int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }

    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override
    {
        const RowRoles<Row> &roles = Row::roles();
        const int entry = role - firstRole;
        if (!index.isValid() || index.row() >= int(m_rows.size()) || entry < 0 || entry >= int(roles.size()))
            return {};
        return roles[std::size_t(entry)].value(m_rows[std::size_t(index.row())]);
    }

    [[nodiscard]] QHash<int, QByteArray> roleNames() const override
    {
        QHash<int, QByteArray> names;
        const RowRoles<Row> &roles = Row::roles();
        for (std::size_t i = 0; i < roles.size(); ++i)
            names.insert(firstRole + int(i), roles[i].name);
        return names;
    }

protected:
    /// Empties the list without telling any view: only for a destructor, when nothing may read
    /// the list any more.
    [[nodiscard]] std::vector<Row> takeRowsSilently() { return std::exchange(m_rows, {}); }

private:
    // For each new row the old row it keeps, or -1.
    [[nodiscard]] std::vector<int> matchKeys(const std::vector<Row> &rows) const
    {
        // Old rows by key, each key's rows chained in list order.
        QHash<Key, int> firstOld;
        firstOld.reserve(qsizetype(m_rows.size()));
        std::vector<int> nextOld(m_rows.size(), -1);
        for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
            Key key = m_rows[std::size_t(i)].key();
            const auto found = firstOld.find(key);
            if (found == firstOld.end()) {
                firstOld.insert(std::move(key), i);
            } else {
                nextOld[std::size_t(i)] = *found;
                *found = i;
            }
        }
        std::vector<int> newToOld(rows.size(), -1);
        for (std::size_t j = 0; j < rows.size(); ++j) {
            const auto found = firstOld.find(rows[j].key());
            if (found == firstOld.end() || *found < 0)
                continue;
            newToOld[j] = *found;
            *found = nextOld[std::size_t(*found)];
        }
        return newToOld;
    }

    void apply(const Step &step, std::vector<Row> &rows)
    {
        const auto at = [this](int row) { return m_rows.begin() + std::ptrdiff_t(row); };
        switch (step.kind) {
        case Step::Kind::Remove:
            beginRemoveRows({}, step.first, step.last);
            m_rows.erase(at(step.first), at(step.last + 1));
            endRemoveRows();
            break;
        case Step::Kind::Move:
            beginMoveRows({}, step.first, step.last, {}, step.destination);
            if (step.destination > step.last)
                std::rotate(at(step.first), at(step.last + 1), at(step.destination));
            else
                std::rotate(at(step.destination), at(step.first), at(step.last + 1));
            endMoveRows();
            break;
        case Step::Kind::Insert: {
            const auto from = rows.begin() + std::ptrdiff_t(step.first);
            beginInsertRows({}, step.first, step.last);
            m_rows.insert(at(step.first), std::make_move_iterator(from),
                          std::make_move_iterator(from + (step.last - step.first + 1)));
            endInsertRows();
            break;
        }
        }
    }

    // The rows now stand in the new order: kept rows take their new values, each run of changed
    // rows told once.
    void announceChanges(std::vector<Row> &rows, const std::vector<int> &newToOld)
    {
        int runStart = -1;
        for (int j = 0; j <= int(rows.size()); ++j) {
            const bool changed = j < int(rows.size()) && newToOld[std::size_t(j)] >= 0 &&
                                 !(m_rows[std::size_t(j)] == rows[std::size_t(j)]);
            if (changed) {
                m_rows[std::size_t(j)] = std::move(rows[std::size_t(j)]);
                if (runStart < 0)
                    runStart = j;
            } else if (runStart >= 0) {
                Q_EMIT dataChanged(index(runStart), index(j - 1));
                runStart = -1;
            }
        }
    }

    std::vector<Row> m_rows;
};
