/*
 * Checks that a list model turns a whole new set of rows into the few signals a view needs. Rows
 * are written as short strings, loaded with setRows(), and replayed by a follower that keeps its
 * own copy from the signals alone. If that copy equals the new rows, the signals were right in
 * content and order, and the follower's counters show how economical they were. Fixed cases pin
 * the exact counts, seeded random reloads look for sequences nobody thought of, and two large
 * lists show when the model keeps to single steps and when it resets.
 */
#include "core/presentation/row_list_model.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// Row type for the model under test. Rows with the same key count as the same row across a reload,
// even when their text differs.
struct Item
{
    QString id;
    QString text;

    [[nodiscard]] QString key() const { return id; }
    static const RowRoles<Item> &roles();
    bool operator==(const Item &) const = default;
};

const RowRoles<Item> &Item::roles()
{
    // The order of the entries gives the role numbers: itemId gets the first role and text the
    // next. idRole and textRole below rely on it, so reordering the table means changing them too.
    static const RowRoles<Item> table{{"itemId", [](const Item &item) { return QVariant(item.id); }},
                                      fieldRole("text", &Item::text)};
    return table;
}

using ItemListModel = RowListModel<Item>;
constexpr int idRole = RowListModelBase::firstRole;
constexpr int textRole = RowListModelBase::firstRole + 1;

// "a b=x c": rows a, b and c; b's text is "x", the others' their key.
std::vector<Item> itemsOf(const QString &spec)
{
    std::vector<Item> items;
    // Skipping empty parts makes an empty spec give no rows instead of one row with an empty key.
    for (const QString &word : spec.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const qsizetype equals = word.indexOf(QLatin1Char('='));
        // For "b=x" the sign is at 1, so the key is left(1), "b", and the text is mid(2), "x".
        items.push_back(equals < 0 ? Item{word, word} : Item{word.left(equals), word.mid(equals + 1)});
    }
    return items;
}

// Inverse of itemsOf(), so that a failed comparison prints readable specs. It gives back the same
// string only for specs with single spaces and no "a=a", which would come back as "a".
QString specOf(const std::vector<Item> &items)
{
    QStringList words;
    for (const Item &item : items)
        words << (item.text == item.id ? item.id : item.id + QLatin1Char('=') + item.text);
    return words.join(QLatin1Char(' '));
}

// What a view sees: it follows the model's signals only, reading a row when it is inserted or
// said to have changed, and counts the signals of each kind.
class SignalFollower
{
public:
    explicit SignalFollower(QAbstractItemModel *model) : m_model(model), m_rows(readAll())
    {
        // The handlers capture `this` and have no context object, so nothing disconnects them when
        // the follower goes. Declare it after the model, do not copy or move it, and send the
        // model no more rows once it is gone.
        QObject::connect(model, &QAbstractItemModel::rowsRemoved,
                         [this](const QModelIndex &, int first, int last) {
                             ++removes;
                             // `last` is inclusive: removing 1 to 2 from a b c d erases [1, 3) and
                             // leaves a d.
                             m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
                         });
        QObject::connect(model, &QAbstractItemModel::rowsInserted,
                         [this](const QModelIndex &, int first, int last) {
                             ++inserts;
                             // Ascending order matters, as each row lands at its final index only
                             // once those before it are in.
                             for (int row = first; row <= last; ++row)
                                 m_rows.insert(m_rows.begin() + row, read(row));
                         });
        QObject::connect(
            model, &QAbstractItemModel::rowsMoved,
            [this](const QModelIndex &, int first, int last, const QModelIndex &, int destination) {
                ++moves;
                const auto at = [this](int row) { return m_rows.begin() + row; };
                // `destination` is counted before the move and names the row the block goes in
                // front of. Moving 0 to 1 down to 5 in a b c d e rotates (0, 2, 5) and gives c d e
                // a b; moving 4 up to 0 rotates (0, 4, 5) and gives e a b c d. Moved rows are not
                // read again, so a changed text needs its own dataChanged.
                if (destination > last)
                    std::rotate(at(first), at(last + 1), at(destination));
                else
                    std::rotate(at(destination), at(first), at(last + 1));
            });
        QObject::connect(model, &QAbstractItemModel::dataChanged,
                         [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                             ++changes;
                             for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
                                 m_rows[std::size_t(row)] = read(row);
                         });
        // A reset reads everything anew and would hide wrong steps, which is why the keyed tests
        // also require zero resets.
        QObject::connect(model, &QAbstractItemModel::modelReset, [this] {
            ++resets;
            m_rows = readAll();
        });
    }

    [[nodiscard]] const std::vector<Item> &rows() const { return m_rows; }

    // These count signals, not rows: three neighbouring rows inserted together add one.
    int removes = 0;
    int inserts = 0;
    int moves = 0;
    int changes = 0;
    int resets = 0;

private:
    // Reads through data() as a view would, so the role table is tested along with the signals.
    [[nodiscard]] Item read(int row) const
    {
        const QModelIndex at = m_model->index(row, 0);
        return {m_model->data(at, idRole).toString(), m_model->data(at, textRole).toString()};
    }
    [[nodiscard]] std::vector<Item> readAll() const
    {
        std::vector<Item> rows;
        for (int row = 0; row < m_model->rowCount(); ++row)
            rows.push_back(read(row));
        return rows;
    }

    // Must stay declared before m_rows, whose initialiser calls readAll() and already needs the
    // model pointer.
    QAbstractItemModel *m_model;
    std::vector<Item> m_rows;
};

std::vector<Item> numbered(int count)
{
    std::vector<Item> items;
    for (int i = 0; i < count; ++i)
        items.push_back({QString::number(i), QStringLiteral("row %1").arg(i)});
    return items;
}

} // namespace

class RowListModelTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void keyedUpdate_data();
    void keyedUpdate();
    void randomReloadsAreFollowed();
    void largeReloadStaysKeyed();
    void resortOfManyRowsResets();
    void rolesComeFromTheTable();
};

void RowListModelTest::keyedUpdate_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("removes");
    QTest::addColumn<int>("moves");
    QTest::addColumn<int>("inserts");
    QTest::addColumn<int>("changes");
    // Counted in signals: a run of neighbouring rows goes in one.
    QTest::newRow("empty to rows") << ""
                                   << "a b c" << 0 << 0 << 1 << 0;
    QTest::newRow("rows to empty") << "a b c"
                                   << "" << 1 << 0 << 0 << 0;
    QTest::newRow("same rows") << "a b c"
                               << "a b c" << 0 << 0 << 0 << 0;
    QTest::newRow("one changed") << "a b c"
                                 << "a b=x c" << 0 << 0 << 0 << 1;
    QTest::newRow("neighbours changed") << "a b c d"
                                        << "a b=x c=y d" << 0 << 0 << 0 << 1;
    QTest::newRow("one inserted in the middle") << "a b c d"
                                                << "a b x c d" << 0 << 0 << 1 << 0;
    QTest::newRow("one removed") << "a b c d"
                                 << "a c d" << 1 << 0 << 0 << 0;
    // No key is shared, so the old pair goes in one run and the new pair comes in another.
    QTest::newRow("all replaced") << "a b"
                                  << "c d" << 1 << 0 << 1 << 0;
    QTest::newRow("neighbours swapped") << "a b c d"
                                        << "a c b d" << 0 << 1 << 0 << 0;
    // Only one of the five rows can keep its place in a reversal, so the other four each move.
    QTest::newRow("reverse") << "a b c d e"
                             << "e d c b a" << 0 << 4 << 0 << 0;
    // One block passes the other in a single signal, however many rows it holds.
    QTest::newRow("rotate left") << "a b c d e"
                                 << "c d e a b" << 0 << 1 << 0 << 0;
    QTest::newRow("rotate right") << "a b c d e"
                                  << "e a b c d" << 0 << 1 << 0 << 0;
    // b and e are not neighbours, so they take two removals and leave a c d f. Then f moves to the
    // front, y is inserted before d, and c changes its text.
    QTest::newRow("moved, inserted, removed and changed") << "a b c d e f"
                                                          << "f a c=x y d" << 2 << 1 << 1 << 1;
    QTest::newRow("moved and changed") << "a b c"
                                       << "c=x a b" << 0 << 1 << 0 << 1;
    // Rows of one key pair up in order: the first with the first, and so on.
    QTest::newRow("duplicate keys pair in order") << "a=1 a=2 b"
                                                  << "b a=1 a=2" << 0 << 1 << 0 << 0;
    QTest::newRow("duplicate key dropped from the end") << "a=1 a=2"
                                                        << "a=1" << 1 << 0 << 0 << 0;
    QTest::newRow("duplicate key added at the end") << "a b"
                                                    << "a b a" << 0 << 0 << 1 << 0;
    // Pairing goes by key and order, not by text, so nothing moves: both rows change in place and,
    // as neighbours, share one signal.
    QTest::newRow("duplicate keys changed") << "a=1 a=2"
                                            << "a=2 a=1" << 0 << 0 << 0 << 1;
}

void RowListModelTest::keyedUpdate()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(int, removes);
    QFETCH(int, moves);
    QFETCH(int, inserts);
    QFETCH(int, changes);

    ItemListModel model;
    // Attached while the model is empty, so the tester checks both the first fill and the update
    // for broken model rules.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setRows(itemsOf(before));
    // Created after the first fill, so its counters cover only the update under test.
    SignalFollower view(&model);
    int countChanges = 0;
    QObject::connect(&model, &RowListModelBase::countChanged, [&] { ++countChanges; });

    model.setRows(itemsOf(after));

    QCOMPARE(specOf(model.rows()), after);
    QCOMPARE(specOf(view.rows()), after);
    QCOMPARE(view.resets, 0);
    QCOMPARE(view.removes, removes);
    QCOMPARE(view.moves, moves);
    QCOMPARE(view.inserts, inserts);
    QCOMPARE(view.changes, changes);
    QCOMPARE(model.count(), int(itemsOf(after).size()));
    // Signalled once per reload and only if the size differs in the end: "a b" to "c d" removes
    // and inserts rows, yet the count stays 2 and nothing is signalled.
    QCOMPARE(countChanges, itemsOf(before).size() == itemsOf(after).size() ? 0 : 1);
}

void RowListModelTest::randomReloadsAreFollowed()
{
    // Short lists of a few keys, some repeated: any reload is followed step by step.
    QRandomGenerator random(20240312);
    ItemListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    SignalFollower view(&model);
    // Each round starts from the rows the last one left. The seed is fixed, so a failing round
    // comes up again on the next run.
    for (int round = 0; round < 400; ++round) {
        std::vector<Item> next;
        // Gives 0 to 11 rows, so reloads to and from an empty list occur too.
        const int size = int(random.bounded(12));
        for (int i = 0; i < size; ++i) {
            const QString key = QString(QChar(u'a' + random.bounded(14)));
            next.push_back({key, random.bounded(4) == 0 ? QStringLiteral("changed") : key});
        }
        model.setRows(next);
        QCOMPARE(model.rows(), next);
        QCOMPARE(view.rows(), next);
    }
    QCOMPARE(view.resets, 0);
}

void RowListModelTest::largeReloadStaysKeyed()
{
    ItemListModel model;
    model.setRows(numbered(5000));
    SignalFollower view(&model);
    std::vector<Item> next = numbered(5000);
    // The higher index goes first, so that both still mean the original rows 4000 and 10.
    next.erase(next.begin() + 4000);
    next.erase(next.begin() + 10);
    next[100].text = QStringLiteral("changed");
    next[2000].text = QStringLiteral("changed");
    std::rotate(next.begin() + 300, next.begin() + 301, next.begin() + 3000); // row 300 moves down
    std::swap(next[50], next[60]);
    next.insert(next.begin() + 1234, Item{QStringLiteral("new"), QStringLiteral("new")});

    model.setRows(next);

    QCOMPARE(view.resets, 0);
    QCOMPARE(view.rows(), next);
    QCOMPARE(model.rows(), next);
    QCOMPARE(view.removes, 2);
    QCOMPARE(view.inserts, 1);
    QCOMPARE(view.changes, 2);
    // One move for the rotated row and two for the swapped pair. It is an upper bound, so a model
    // that finds a shorter way still passes.
    QVERIFY2(view.moves <= 3, qPrintable(QString::number(view.moves)));
}

// Reversing 500 rows would take 499 single moves. The model is expected to give one reset in their
// place and no other signal, whereas the five-row reversal above must still go by moves.
void RowListModelTest::resortOfManyRowsResets()
{
    ItemListModel model;
    model.setRows(numbered(500));
    SignalFollower view(&model);
    std::vector<Item> reversed = numbered(500);
    std::reverse(reversed.begin(), reversed.end());

    model.setRows(reversed);

    QCOMPARE(view.resets, 1);
    QCOMPARE(view.moves + view.inserts + view.removes + view.changes, 0);
    QCOMPARE(model.rows(), reversed);
}

void RowListModelTest::rolesComeFromTheTable()
{
    ItemListModel model;
    model.setRows(itemsOf(QStringLiteral("a b=x")));
    const QHash<int, QByteArray> names = model.roleNames();
    QCOMPARE(names.size(), 2);
    QCOMPARE(names.value(idRole), QByteArray("itemId"));
    QCOMPARE(names.value(textRole), QByteArray("text"));
    QCOMPARE(model.data(model.index(1), textRole).toString(), QStringLiteral("x"));
    // A role just past the table and, below, a row just past the end both give an invalid value.
    QVERIFY(!model.data(model.index(1), textRole + 1).isValid());
    QVERIFY(!model.data(model.index(2), idRole).isValid());
    // Read by property name, the way QML reaches it.
    QCOMPARE(model.property("count").toInt(), 2);
}

QTEST_GUILESS_MAIN(RowListModelTest)
#include "row_list_model_test.moc"
