// Keyed reloads of a 5,000-row RowListModel: a reload that changes, moves, adds and drops a few
// rows, the same reload with nothing changed, the first fill and emptying, many far moves, and a
// re-sort. Prints the median and the signals each reload sends.
//
//   row_list_model_bench [rounds]

#include "core/presentation/row_list_model.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// The builders below use fixed positions up to 4800, so a smaller count must stay above that or
// those positions must change with it.
constexpr int rowCount = 5000;

struct TaskRow
{
    qint64 id = 0;
    QString title;
    QString subtitle;
    QString status;
    bool overdue = false;

    // The id stays the same when other fields change, which lets a keyed reload tell an edited or
    // moved row from a new one.
    [[nodiscard]] qint64 key() const { return id; }
    static const RowRoles<TaskRow> &roles()
    {
        // Built on the first call and shared by every later one; the returned reference stays
        // valid until the program ends.
        static const RowRoles<TaskRow> table{
            fieldRole("taskId", &TaskRow::id), fieldRole("title", &TaskRow::title),
            fieldRole("subtitle", &TaskRow::subtitle), fieldRole("status", &TaskRow::status),
            fieldRole("overdue", &TaskRow::overdue)};
        return table;
    }
    // Compares every field, so two rows with the same id but another status are unequal and count
    // as a change.
    bool operator==(const TaskRow &) const = default;
};

std::vector<TaskRow> tasks()
{
    std::vector<TaskRow> rows;
    rows.reserve(rowCount);
    // Everything derives from i, so two calls give equal lists; the "nothing changed" case depends
    // on that. Row 0 gets id 1, "En curso" and overdue; row 1 gets id 2, "Pendiente" and not
    // overdue.
    for (int i = 0; i < rowCount; ++i)
        rows.push_back({i + 1, QStringLiteral("Revisar la instalación del cliente %1").arg(i),
                        QStringLiteral("Cliente Número %1 · 12/03/2024").arg(i % 300),
                        i % 3 ? QStringLiteral("Pendiente") : QStringLiteral("En curso"), i % 7 == 0});
    return rows;
}

// ~10 rows changed, 3 moved, 2 added, 2 dropped.
std::vector<TaskRow> reloaded()
{
    std::vector<TaskRow> rows = tasks();
    // Touches rows 137, 617 and so on up to 4457. The base rows never have this status, so each of
    // the ten is a real change, and none of them is among the rows dropped below.
    for (int i = 0; i < 10; ++i)
        rows[std::size_t(137 + i * 480)].status = QStringLiteral("Completada");
    // Takes row 20 to position 2499 and shifts rows 21 to 2499 up by one: a single far move,
    // though 2,480 positions now hold another row.
    std::rotate(rows.begin() + 20, rows.begin() + 21, rows.begin() + 2500);
    // The opposite direction: row 4800 goes to position 3000 and those between shift down by one.
    // The swap after it is the third move, between neighbours.
    std::rotate(rows.begin() + 3000, rows.begin() + 4800, rows.begin() + 4801);
    std::swap(rows[900], rows[901]);
    // The higher position goes first, so that erasing it does not shift the row at 1700.
    rows.erase(rows.begin() + 4200);
    rows.erase(rows.begin() + 1700);
    // The ids 5001 and 5002 are used by no base row, so both count as new. With two rows dropped
    // and two added the list is back at 5,000.
    rows.insert(rows.begin(),
                TaskRow{rowCount + 1, QStringLiteral("Nueva tarea"), {}, QStringLiteral("Pendiente")});
    rows.insert(rows.begin() + 2222,
                TaskRow{rowCount + 2, QStringLiteral("Otra tarea"), {}, QStringLiteral("Pendiente")});
    return rows;
}

std::vector<TaskRow> reversed()
{
    std::vector<TaskRow> rows = tasks();
    std::reverse(rows.begin(), rows.end());
    return rows;
}

// Counts signals, not rows: one signal can cover a whole range of rows.
struct Signals
{
    int removes = 0;
    int moves = 0;
    int inserts = 0;
    int changes = 0;
    int resets = 0;
};

struct Figures
{
    double medianMs = 0;
    Signals sent;
};

// Median of `rounds` reloads of a model holding `before` to `after`; the rows are built outside
// the timing.
Figures measure(int rounds, const std::function<std::vector<TaskRow>()> &before,
                const std::function<std::vector<TaskRow>()> &after)
{
    std::vector<double> times;
    Figures figures;
    for (int i = 0; i < rounds; ++i) {
        // A fresh model each round, so every reload starts from `before` and not from the result
        // of the last round.
        RowListModel<TaskRow> model;
        // Filled before the counters are connected, so the signals of this first fill are not
        // counted.
        model.setRows(before());
        std::vector<TaskRow> next = after();
        Signals sent;
        // The counters run directly inside the timed setRows, so their small cost is part of the
        // figure.
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [&] { ++sent.removes; });
        QObject::connect(&model, &QAbstractItemModel::rowsMoved, [&] { ++sent.moves; });
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] { ++sent.inserts; });
        QObject::connect(&model, &QAbstractItemModel::dataChanged, [&] { ++sent.changes; });
        QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++sent.resets; });
        QElapsedTimer timer;
        timer.start();
        model.setRows(std::move(next));
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        // Every round reloads the same data, so the counts of the last round stand for all.
        figures.sent = sent;
    }
    std::sort(times.begin(), times.end());
    // Needs at least one round, which main ensures. With 30 rounds this is index 15, the upper of
    // the two middle times.
    figures.medianMs = times[times.size() / 2];
    return figures;
}

// 30 pairs of rows far apart swap places: 60 moves, just inside the steps a reload takes
// before it resets.
std::vector<TaskRow> scattered()
{
    std::vector<TaskRow> rows = tasks();
    // Pairs rows 0 and 80, 160 and 240, up to 4640 and 4720. No row is in two pairs, so no swap
    // undoes part of another.
    for (int i = 0; i < 30; ++i)
        std::swap(rows[std::size_t(i * 160)], rows[std::size_t(i * 160 + 80)]);
    return rows;
}

void print(const char *name, const Figures &figures)
{
    std::printf("%-44s %8.3f ms   removes %d, moves %d, inserts %d, changes %d, resets %d\n", name,
                figures.medianMs, figures.sent.removes, figures.sent.moves, figures.sent.inserts,
                figures.sent.changes, figures.sent.resets);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Text that is not a number converts to 0, which the lower bound turns into one round.
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 30;
    std::printf("RowListModel, %d rows, median of %d rounds\n", rowCount, rounds);
    print("reload: 10 changed, 3 moved, 2 added, 2 gone", measure(rounds, tasks, reloaded));
    // Both builders return equal rows, so this shows what a reload costs when it only has to find
    // that nothing differs.
    print("reload: nothing changed", measure(rounds, tasks, tasks));
    print("first fill", measure(
                            rounds, [] { return std::vector<TaskRow>{}; }, tasks));
    print("everything gone", measure(rounds, tasks, [] { return std::vector<TaskRow>{}; }));
    print("re-sort (reversed): resets", measure(rounds, tasks, reversed));
    print("reload: 60 rows moved far", measure(rounds, tasks, scattered));
    return 0;
}
