#include "core/network/crm_api.h"
#include "core/presentation/app_appearance.h"
#include "core/presentation/screen_state.h"
#include "core/widgets/scene_geometry.h"
#include "feature_routes.h"
#include "features/home/home_sections.h"
#include "tests/support/demo_tenant/demo_tenant.h"
#include "tests/support/fake_crm.h"
#include "tests/support/platform_fakes.h"
#include "tests/support/screenshot_harness.h"
#include "tests/support/test_app_context.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QSet>
#include <QSignalSpy>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>
#include <QTextOption>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

Q_IMPORT_QML_PLUGIN(Vantelia_Core_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_PresentationPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_AppPlugin)
#include "feature_plugins.h"

using namespace test_support;
using namespace std::chrono_literals;

namespace {

/// What a hostile tenant does to every answer; each family has its variants, and every screen
/// meets every variant of every family.
enum class Family { markup, nulls, wrongTypes, ids, hugeNumbers, longTexts, badDates, html, cut, status };

struct Shape
{
    Family family;
    int variant = 0;
};

/// The variants of a family, by the names the rows carry.
QStringList variantNames(Family family)
{
    switch (family) {
    case Family::nulls: return {"from depth 1", "from depth 2", "from depth 3"};
    case Family::wrongTypes: return {"scalars", "containers"};
    case Family::ids: return {"0", "-1", "2^63"};
    case Family::hugeNumbers: return {"1e308", "-1e308"};
    case Family::html: return {"as html", "as json"};
    case Family::cut: return {"half a body", "connection cut"};
    case Family::status: return {"500", "502", "401", "403", "409", "422"};
    default: return {QString()};
    }
}

/// Families whose answers keep their records readable: a list screen shows its rows through
/// them, so its first row opens with the hostile values already in it. Under the others the
/// list loads as the tenant wrote it and only what the row opens meets the family.
bool keepsRows(Family family)
{
    return family == Family::markup || family == Family::longTexts || family == Family::badDates;
}

/// Families under which no load can succeed: a screen that loads must show its failure.
bool failsEveryLoad(Family family)
{
    return family == Family::html || family == Family::cut || family == Family::status;
}

/// Answers that fail as transient (a 5xx, a dropped connection), after which some screens fall
/// back to what they have.
bool isTransient(Shape shape)
{
    return (shape.family == Family::status && shape.variant <= 1) || (shape.family == Family::cut && shape.variant == 1);
}

/// What a screen shows when its loads fail, by design.
enum class FallBack {
    never,       ///< its failure
    onTransient, ///< its content after a transient failure, else its failure
    always,      ///< its content
};

bool isIdKey(std::string_view key)
{
    return key == "id" || key.ends_with("_id") || key.ends_with("Id") || key.ends_with("_ids");
}

bool isDateKey(std::string_view key)
{
    for (std::string_view part : {"date", "_at", "time", "start", "end", "due", "when", "day", "month", "from", "until"}) {
        if (key.find(part) != std::string_view::npos)
            return true;
    }
    return false;
}

bool looksLikeDate(const std::string &text)
{
    static const QRegularExpression date(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}|^\\d{2}:\\d{2}"));
    return date.match(QString::fromStdString(text)).hasMatch();
}

/// Rewrites every value of a well-formed answer the way `shape` says. `counter` turns the
/// rotating choices.
class Mutator
{
public:
    /// With `keepIds` ids stay as written, so that rows still open what they name.
    Mutator(Shape shape, bool keepIds) : m_shape(shape), m_keepIds(keepIds) {}

    Json operator()(const Json &value) { return walk(value, {}, 0); }

private:
    Json walk(const Json &value, std::string_view key, int depth)
    {
        const int turn = m_counter++;
        if (m_keepIds && isIdKey(key) && !value.is_structured())
            return value;
        switch (m_shape.family) {
        case Family::nulls:
            if ((value.is_object() || value.is_array()) && depth >= m_shape.variant + 1)
                return nullptr;
            break;
        case Family::wrongTypes:
            if (m_shape.variant == 1 && depth >= 1) {
                if (value.is_object())
                    return turn % 2 ? Json("texto") : Json(7);
                if (value.is_array())
                    return turn % 2 ? Json(Json{{"0", "x"}}) : Json("lista");
            }
            if (value.is_string())
                return turn % 3 == 0 ? Json(42) : turn % 3 == 1 ? Json(true) : Json(3.5);
            if (value.is_number())
                return turn % 3 == 0 ? Json("doce") : turn % 3 == 1 ? Json(false) : Json("7");
            if (value.is_boolean())
                return turn % 2 ? Json("sí") : Json(1);
            break;
        case Family::ids:
            if (isIdKey(key) && (value.is_number() || value.is_string()))
                return idValue();
            if (isIdKey(key) && value.is_array()) {
                Json ids = Json::array();
                for (std::size_t i = 0; i < value.size(); ++i)
                    ids.push_back(idValue());
                return ids;
            }
            break;
        case Family::hugeNumbers:
            if (value.is_number())
                return m_shape.variant == 0 ? 1e308 : -1e308;
            break;
        case Family::markup:
            if (value.is_string())
                return "<b>" + value.get<std::string>() +
                       "</b> <img src=\"https://127.0.0.1:1/x.png\"> <a href=\"https://127.0.0.1:1/\">&amp;</a>";
            break;
        case Family::longTexts:
            if (value.is_string()) {
                const bool longest = m_longestLeft > 0 && !m_objectHasLongest;
                if (longest) {
                    --m_longestLeft;
                    m_objectHasLongest = true;
                }
                return longText(turn, longest ? 200 * 1024 : 20 * 1024);
            }
            break;
        case Family::badDates:
            if ((value.is_string() && (isDateKey(key) || looksLikeDate(value.get<std::string>()))) ||
                (value.is_number() && isDateKey(key)))
                return badDate(turn);
            break;
        default:
            break;
        }
        if (value.is_object()) {
            const bool outer = m_objectHasLongest;
            m_objectHasLongest = false;
            Json result = Json::object();
            for (const auto &[name, member] : value.items())
                result[name] = walk(member, name, depth + 1);
            m_objectHasLongest = outer;
            return result;
        }
        if (value.is_array()) {
            Json result = Json::array();
            for (const Json &element : value)
                result.push_back(walk(element, key, depth + 1));
            return result;
        }
        return value;
    }

    Json idValue() const
    {
        if (m_shape.variant == 0)
            return 0;
        if (m_shape.variant == 1)
            return -1;
        return Json(std::uint64_t(1) << 63);
    }

    /// `size` bytes without a blank, then as many of words, in turn.
    static Json longText(int turn, std::size_t size)
    {
        if (turn % 2 == 0)
            return std::string(size, 'W');
        std::string text;
        text.reserve(size + 16);
        while (text.size() < size)
            text += "palabra larga ";
        return text;
    }

    static Json badDate(int turn)
    {
        static const char *const dates[] = {"2026-13-45", "0000-00-00 00:00:00", "mañana", "",
                                            "2026-02-30T25:61:61Z", "99999-12-31", "1970-01-01T00:00:00+99:99",
                                            "-0001-01-01"};
        return dates[turn % int(std::size(dates))];
    }

    Shape m_shape;
    bool m_keepIds = false;
    int m_counter = 0;
    /// Every string gets a long text: 20 KB, and 200 KB for the first string of each of the first
    /// three objects (a page full of 200 KB labels costs seconds of plain layout, which says
    /// nothing of the app).
    int m_longestLeft = 3;
    bool m_objectHasLongest = false;
};

/// A list and a record holding the keys screens commonly read, for a path the demo tenant does
/// not serve.
Json genericAnswer()
{
    const Json record{{"id", 7},
                      {"name", "Ana Ruiz"},
                      {"title", "Revisión anual"},
                      {"description", "Una descripción"},
                      {"status", "open"},
                      {"type", "general"},
                      {"created_at", "2026-12-16T09:00:00Z"},
                      {"date", "2026-12-16"},
                      {"amount", 12.5},
                      {"total", "12.50"},
                      {"email", "ana@acme.es"},
                      {"client", {{"id", 3}, {"name", "Talleres Sol"}}},
                      {"items", Json::array()}};
    Json data = record;
    data["items"] = Json::array({record, record});
    return Json{{"data", data}, {"items", Json::array({record, record})}, {"message", "Hecho"}};
}

QByteArray htmlPage()
{
    return "<!DOCTYPE html><html><head><title>Mantenimiento</title></head><body><h1>503</h1>"
           "<p>Volvemos enseguida.</p><script>var a = {\"x\": 1};</script></body></html>";
}

FakeResponse statusAnswer(int variant)
{
    switch (variant) {
    case 0: return FakeResponse::raw(500, "text/html", htmlPage());
    case 1: return FakeResponse::raw(502, "text/plain", {});
    case 2: return FakeResponse::raw(401, "application/json", R"({"message":{"code":401}})");
    case 3: return FakeResponse::raw(403, "application/json", R"({"error":["no","permitido"]})");
    case 4: return FakeResponse::raw(409, "application/json", R"({"message":null,"error":{"message":null}})");
    default: return FakeResponse::raw(422, "application/json", R"({"errors":{"title":["<b>mal</b>"]},"message":42})");
    }
}

/// The app's own texts never read like these: an exception's, the script engine's or raw JSON.
const QRegularExpression &rawText()
{
    static const QRegularExpression pattern(
        QStringLiteral("exception|std::|nlohmann|parse_error|type_error|out_of_range|what\\(\\)|TypeError|"
                       "ReferenceError|undefined|\\[object |QVariant\\(|QJSValue|\\bnan\\b|\\binf\\b|Infinity|"
                       "transport failure|\\{\"|\\[\"|\":"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

/// Whether `item` is an instance of the app's QML component `type` (or of one built on it).
bool isA(const QQuickItem *item, QByteArrayView type)
{
    for (const QMetaObject *meta = item->metaObject(); meta; meta = meta->superClass()) {
        const QByteArrayView name(meta->className());
        if (name.startsWith(type) && name.sliced(type.size()).startsWith("_QML"))
            return true;
    }
    return false;
}

bool isText(const QQuickItem *item)
{
    return item->inherits("QQuickText") || item->inherits("QQuickTextEdit") || item->inherits("QQuickTextInput");
}

/// The type of `object` as QML names it: its component's name, or its C++ class's.
QString typeName(const QObject *object)
{
    static const QRegularExpression generated(QStringLiteral("(_QML(TYPE)?_\\d+)+$"));
    return QString::fromLatin1(object->metaObject()->className()).remove(generated);
}

QString pathSegment(const QObject *object)
{
    const QString type = typeName(object);
    return object->objectName().isEmpty() ? type : object->objectName() + QLatin1Char(':') + type;
}

/// Where `item` sits in its window: the name (or else the type) of it and of each parent; an
/// open popup's items by the popup and the item that holds it.
QString itemPath(const QQuickItem *item)
{
    QStringList chain;
    while (item && item->parentItem()) {
        const QObject *popup = item->parent();
        if (item->parentItem()->inherits("QQuickOverlay") && popup && popup->inherits("QQuickPopup")) {
            chain.prepend(pathSegment(popup));
            item = qobject_cast<const QQuickItem *>(popup->parent());
            continue;
        }
        chain.prepend(pathSegment(item));
        item = item->parentItem();
    }
    return chain.join(QLatin1Char('/'));
}

/// Whether `item` would draw its text as markup: a Text, Label, TextEdit or TextArea (of the
/// app or inside a toolkit control) whose `textFormat` is not plain, or a control's IconLabel,
/// which guesses rich text from its text. Only ActionableText's own pieces draw rich text (links
/// found and the rest escaped in C++). An item without text draws nothing.
bool drawsMarkup(const QQuickItem *item)
{
    const bool label = item->inherits("QQuickIconLabel");
    if (!label && !item->inherits("QQuickText") && !item->inherits("QQuickTextEdit"))
        return false;
    // Both enums give PlainText the value 0.
    if (!label && item->property("textFormat").toInt() == 0)
        return false;
    // ActionableText's pieces lie in its own column, each in a loader.
    for (const QQuickItem *up = item->parentItem(); up; up = up->parentItem()) {
        if (isA(up, "ActionableText"))
            return false;
    }
    if (item->parentItem() && item->parentItem()->inherits("QQuickIconLabel"))
        return false; // said of the IconLabel itself
    return !item->property("text").toString().isEmpty();
}

/// The paths of every item below `item`, shown or not (a hidden one shows later), that would
/// draw its text as markup.
void markupDrawers(QQuickItem *item, QStringList &found)
{
    if (drawsMarkup(item))
        found << itemPath(item);
    for (QQuickItem *child : item->childItems())
        markupDrawers(child, found);
}

/// The menus and drop-down lists a user can open on `level`: every popup of a shown, enabled
/// item (a ComboBox's list, a Menu declared in a button) that is not open already.
void closedPopups(QQuickItem *level, QList<QObject *> &found)
{
    if (!level->isVisible() || level->opacity() <= 0 || !level->isEnabled())
        return;
    QObjectList owned = level->children();
    if (level->inherits("QQuickComboBox"))
        owned << qvariant_cast<QObject *>(level->property("popup"));
    for (QObject *object : owned) {
        if (object && object->inherits("QQuickPopup") && !object->property("visible").toBool() &&
            !found.contains(object))
            found << object;
    }
    for (QQuickItem *child : level->childItems())
        closedPopups(child, found);
}

using scene_geometry::seenRect;

/// The texts a user can read inside `item`, an app bar's or a floating button's left out when
/// `bodyOnly`: they stand above every state and say nothing of it.
void shownTexts(QQuickItem *item, QStringList &texts, bool bodyOnly = false)
{
    if (!item->isVisible() || item->opacity() <= 0)
        return;
    if (bodyOnly && (item->inherits("QQuickToolBar") || isA(item, "ExtendedFloatingButton")))
        return;
    if (isText(item)) {
        const QString text = item->property("text").toString();
        if (!text.trimmed().isEmpty() && !seenRect(item).isEmpty())
            texts << text;
    }
    for (QQuickItem *child : item->childItems())
        shownTexts(child, texts, bodyOnly);
}

/// The processor time this thread has used, in milliseconds: a turn of the event loop is judged
/// by what it burns, so that a machine busy with other work does not make it look long.
qint64 cpuMilliseconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

qint64 threadMilliseconds()
{
    return cpuMilliseconds(CLOCK_THREAD_CPUTIME_ID);
}

/// The processor time of the whole test, the fake CRM's threads included.
qint64 processMilliseconds()
{
    return cpuMilliseconds(CLOCK_PROCESS_CPUTIME_ID);
}

/// Every text of the shown items, also those scrolled out of sight: a user scrolls to them.
void visibleTexts(QQuickItem *item, QStringList &texts)
{
    if (!item->isVisible() || item->opacity() <= 0)
        return;
    if (isText(item)) {
        const QString text = item->property("text").toString();
        if (!text.trimmed().isEmpty())
            texts << text;
    }
    for (QQuickItem *child : item->childItems())
        visibleTexts(child, texts);
}

/// The shown texts holding a word of over 1,000 characters under word wrap, which Qt lays out
/// in time that grows with the square of the word's length (TextWrap.text picks another mode).
void wordWrappedRuns(QQuickItem *item, QStringList &found)
{
    if (!item->isVisible() || item->opacity() <= 0)
        return;
    if (isText(item) && item->property("wrapMode").toInt() == QTextOption::WrapAtWordBoundaryOrAnywhere) {
        const QString text = item->property("text").toString();
        qsizetype run = 0;
        for (const QChar character : text) {
            run = character.isSpace() ? 0 : run + 1;
            if (run > 1000) {
                found << text.left(60);
                break;
            }
        }
    }
    for (QQuickItem *child : item->childItems())
        wordWrappedRuns(child, found);
}

int visibleSpinners(QQuickItem *item)
{
    if (!item->isVisible() || item->opacity() <= 0)
        return 0;
    int count = isA(item, "ProgressSpinner") ? 1 : 0;
    for (QQuickItem *child : item->childItems())
        count += visibleSpinners(child);
    return count;
}

/// The shown items below `item` that `matches` (not looking inside a hidden one), outer first.
void collectShown(QQuickItem *item, const std::function<bool(QQuickItem *)> &matches, std::vector<QQuickItem *> &found)
{
    if (!item->isVisible() || item->opacity() <= 0)
        return;
    if (matches(item))
        found.push_back(item);
    for (QQuickItem *child : item->childItems())
        collectShown(child, matches, found);
}

QQuickItem *directChild(QQuickItem *item, const QString &name)
{
    const QList<QQuickItem *> children = item->childItems();
    const auto it = std::find_if(children.begin(), children.end(),
                                 [&name](QQuickItem *child) { return child->objectName() == name; });
    return it == children.end() ? nullptr : *it;
}

/// What one level of the app (a page, a sheet, a dialog) shows once at rest.
struct Verdict
{
    QString state;      ///< "content", "empty" or "failure"; empty when it shows none of them
    QString fault;      ///< why what it shows is not a state a user can read; empty when it is
    bool loads = false; ///< it shows a load (a MobileAsyncView, or a screen with a failed state)
    bool cached = false; ///< it shows the device's copy of a list (its model's `fromCache`)
};

/// An empty state: the shared card, or a screen's own view named so.
bool showsEmptyState(QQuickItem *body)
{
    std::vector<QQuickItem *> found;
    collectShown(body, [](QQuickItem *item) {
        return (isA(item, "OperationEmptyState") || item->objectName().endsWith(QLatin1String("Empty"))) &&
               !seenRect(item).isEmpty();
    }, found);
    return !found.empty();
}

/// A MobileAsyncView at rest: its failure with "Reintentar" (and its sentence), or its content
/// showing something; a spinner, or a body that shows nothing, is no state.
Verdict judgeAsyncView(QQuickItem *view)
{
    if (view->property("spinning").toBool())
        return {{}, QStringLiteral("its spinner still turns"), true};
    QQuickItem *error = directChild(view, QStringLiteral("errorView"));
    if (error && error->isVisible()) {
        QQuickItem *retry = directChild(error, QStringLiteral("retryButton"));
        if (!retry || seenRect(retry).isEmpty())
            return {QStringLiteral("failure"), QStringLiteral("its failure shows no \"Reintentar\""), true};
        QStringList sentence;
        if (QQuickItem *message = directChild(error, QStringLiteral("errorMessage")))
            shownTexts(message, sentence);
        if (!view->property("retryOnly").toBool() && sentence.isEmpty())
            return {QStringLiteral("failure"), QStringLiteral("its failure shows no sentence"), true};
        return {QStringLiteral("failure"), {}, true};
    }
    QQuickItem *loader = directChild(view, QStringLiteral("contentLoader"));
    QQuickItem *body = loader ? qvariant_cast<QQuickItem *>(loader->property("item")) : nullptr;
    if (!body)
        return {{}, QStringLiteral("it shows neither content nor a failure"), true};
    QStringList texts;
    shownTexts(body, texts, true);
    if (texts.isEmpty())
        return {{}, QStringLiteral("its content shows nothing"), true};
    return {showsEmptyState(body) ? QStringLiteral("empty") : QStringLiteral("content"), {}, true};
}

/// A level's body: a page's content without its header and footer.
QQuickItem *bodyOf(QQuickItem *level)
{
    if (level->inherits("QQuickPage")) {
        if (QQuickItem *content = qvariant_cast<QQuickItem *>(level->property("contentItem")))
            return content;
    }
    return level;
}

/// The level's state by its MobileAsyncViews (the outermost one names it; none may be blank) or,
/// for a screen without one, by its model's load (its `snapshot`, or its own `failed` and
/// `empty`) and what its body shows.
Verdict judgeLevel(QQuickItem *level)
{
    QQuickItem *body = bodyOf(level);
    const QObject *model = qvariant_cast<QObject *>(level->property("model"));
    const bool cached = model && model->property("fromCache").toBool();
    std::vector<QQuickItem *> views;
    collectShown(body, [](QQuickItem *item) { return isA(item, "MobileAsyncView"); }, views);
    if (!views.empty()) {
        Verdict verdict = judgeAsyncView(views.front());
        verdict.cached = cached;
        for (QQuickItem *view : views) {
            const Verdict other = judgeAsyncView(view);
            if (!other.fault.isEmpty()) {
                verdict.fault = other.fault;
                break;
            }
        }
        return verdict;
    }
    // The screen's load as its C++ state holds it: a snapshot, or its own flags.
    const QVariant snapshot = model ? model->property("snapshot") : QVariant();
    const bool hasSnapshot = snapshot.metaType() == QMetaType::fromType<AsyncSnapshot>();
    const AsyncSnapshot load = hasSnapshot ? snapshot.value<AsyncSnapshot>() : AsyncSnapshot{};
    const bool loads = hasSnapshot || (model && model->metaObject()->indexOfProperty("failed") >= 0);
    const bool failed = hasSnapshot ? load.showsError() : loads && model->property("failed").toBool();
    const bool empty = !hasSnapshot && model && model->property("empty").toBool();
    Verdict verdict{failed ? QStringLiteral("failure") : empty ? QStringLiteral("empty") : QStringLiteral("content"),
                    {}, loads, cached};
    if (hasSnapshot && load.showsSpinner())
        verdict.fault = QStringLiteral("it still loads");
    QStringList texts;
    shownTexts(body, texts, true);
    if (verdict.fault.isEmpty() && texts.isEmpty())
        verdict.fault = QStringLiteral("its body shows nothing");
    return verdict;
}

/// The first row that opens something (a row says so by `opens` or `tappable`, where not every
/// one does) of the level's main list: its largest shown vertical list or grid with rows.
QQuickItem *firstRow(QQuickItem *level)
{
    std::vector<QQuickItem *> views;
    collectShown(bodyOf(level), [](QQuickItem *item) {
        if (!item->inherits("QQuickItemView") || item->property("count").toInt() == 0)
            return false;
        return !item->inherits("QQuickListView") || item->property("orientation").toInt() == Qt::Vertical;
    }, views);
    QQuickItem *list = nullptr;
    qreal largest = 0;
    for (QQuickItem *view : views) {
        const QRectF seen = seenRect(view);
        if (seen.width() * seen.height() > largest) {
            largest = seen.width() * seen.height();
            list = view;
        }
    }
    for (int index = 0; list && index < list->property("count").toInt(); ++index) {
        QQuickItem *row = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, index));
        if (!row || seenRect(row).isEmpty())
            return nullptr;
        const QVariant opens = row->property("opens");
        const QVariant tappable = row->property("tappable");
        if ((!opens.isValid() || opens.toBool()) && (!tappable.isValid() || tappable.toBool()))
            return row;
    }
    return nullptr;
}

const char windowMembers[] = R"(
    required property SheetHost sheets
    required property DialogHost dialogs
    required property AppMessenger messenger
    required property Navigator navigator

    function show(source, model) { page.setSource(source, { "model": model }) }
    function clear() {
        stack.clear(StackView.Immediate)
        page.source = ""
    }
    function pageProperties(source, model) {
        return { "pageSource": source, "pageModel": model, "navigator": window.navigator }
    }

    AppBackdrop {
        anchors.fill: parent
        Loader {
            id: page
            objectName: "page"
            anchors.fill: parent
            visible: stack.depth === 0
        }
        // What the screen opens on the navigator, as the root view stacks it.
        StackView {
            id: stack
            objectName: "pages"
            anchors.fill: parent
            Component.onCompleted: window.navigator.setViewAttached(true)
            Component.onDestruction: window.navigator.setViewAttached(false)
        }
    }
    Connections {
        target: window.navigator
        function onPagePushed(source, model) { stack.push(pageFrame, window.pageProperties(source, model), StackView.Immediate) }
        function onPagePopped() { stack.pop(StackView.Immediate) }
        function onPageReplaced(source, model) { stack.replace(pageFrame, window.pageProperties(source, model), StackView.Immediate) }
        function onAllReplaced(source, model) {
            stack.clear(StackView.Immediate)
            stack.push(pageFrame, window.pageProperties(source, model), StackView.Immediate)
        }
    }
    Component {
        id: pageFrame
        PageFrame {}
    }
    AppSheetHost { host: window.sheets; riseDuration: 0 }
    AppDialogHost { host: window.dialogs }
    AppSnackBarHost { messenger: window.messenger }
)";

/// The top level the window shows: the top dialog, else the top sheet, else the top page the
/// screen opened, else the screen itself; and where it is.
std::pair<QQuickItem *, QString> topLevel(QQuickWindow *window)
{
    for (const QString &host : {QStringLiteral("dialogContent"), QStringLiteral("sheetContent")}) {
        std::vector<QQuickItem *> loaders;
        collectShown(window->contentItem(), [&host](QQuickItem *item) { return item->objectName() == host; }, loaders);
        for (auto it = loaders.rbegin(); it != loaders.rend(); ++it) {
            if (QQuickItem *item = qvariant_cast<QQuickItem *>((*it)->property("item")))
                return {item, host == QLatin1String("dialogContent") ? QStringLiteral("dialog") : QStringLiteral("sheet")};
        }
    }
    if (QQuickItem *stack = findItem(window->contentItem(), QStringLiteral("pages"))) {
        if (QQuickItem *frame = qvariant_cast<QQuickItem *>(stack->property("currentItem"))) {
            for (QQuickItem *child : frame->childItems()) {
                if (QQuickItem *item = qvariant_cast<QQuickItem *>(child->property("item")))
                    return {item, QStringLiteral("opened page")};
            }
        }
    }
    QQuickItem *page = findItem(window->contentItem(), QStringLiteral("page"));
    return {page ? qvariant_cast<QQuickItem *>(page->property("item")) : nullptr, QStringLiteral("screen")};
}

/// One screen under test as made: its page, and what must outlive its model.
struct Built
{
    NavigatorPage page;
    std::unique_ptr<SectionLink> link;
    std::unique_ptr<QObject> owner;
};

} // namespace

/// Every section screen of the staff home and every page a route opens, each loaded in a window
/// against a tenant that answers every request in every variant of each hostile shape, and the
/// first row of every list opened the same way: it must not crash, and each level must come to
/// rest in a state a user can read (content, empty or failure, by its MobileAsyncView or its own
/// state), a failure where no answer can be read, no spinner turning anywhere (sheets and dialogs
/// too), and no exception, script error or raw JSON shown. The answers are the demo tenant's own,
/// every value rewritten.
class HostileTenantTest : public QObject
{
    Q_OBJECT
public:
    /// `onlyVariant` (when not negative) runs that variant of each family alone.
    explicit HostileTenantTest(int onlyVariant) : m_onlyVariant(onlyVariant) {}

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void markup_data() { rows(Family::markup); }
    void markup() { survives(Family::markup); }
    void nulls_data() { rows(Family::nulls); }
    void nulls() { survives(Family::nulls); }
    void wrongTypes_data() { rows(Family::wrongTypes); }
    void wrongTypes() { survives(Family::wrongTypes); }
    void ids_data() { rows(Family::ids); }
    void ids() { survives(Family::ids); }
    void hugeNumbers_data() { rows(Family::hugeNumbers); }
    void hugeNumbers() { survives(Family::hugeNumbers); }
    void longTexts_data() { rows(Family::longTexts); }
    void longTexts() { survives(Family::longTexts); }
    void badDates_data() { rows(Family::badDates); }
    void badDates() { survives(Family::badDates); }
    void html_data() { rows(Family::html); }
    void html() { survives(Family::html); }
    void cut_data() { rows(Family::cut); }
    void cut() { survives(Family::cut); }
    void status_data() { rows(Family::status); }
    void status() { survives(Family::status); }

private:
    struct Screen
    {
        QString name;
        std::function<Built(const SessionData &staff, const SessionData &portal)> build;
        bool list = false; ///< its first row opens a detail
        FallBack fallBack = FallBack::never;
    };
    /// What a level showed once it came to rest (or the wait ended).
    struct Rest
    {
        Verdict verdict;
        QString where;
        QStringList texts;
        int spinners = 0;
        qint64 longestTurn = 0; ///< the most processor time one turn of the event loop took
    };

    void rows(Family family);
    void survives(Family family);
    Rest waitForRest();
    bool atRest(const Rest &rest, const QString &level, FallBack fallBack = FallBack::never);
    bool showsAsTyped(const QString &at, bool openPopups);
    FakeResponse answer(const RecordedRequest &request);
    QString signIn(const QString &audience, const DemoAccount &account);
    Json demoData(const QString &path, const QString &token);
    SessionData session(const QString &audience) const;
    void addSectionScreens();
    void addRoutePages();

    FakeCrm m_fake;
    FakeCrm m_demoCrm;
    std::unique_ptr<DemoTenant> m_demo;
    FakeSystemTheme m_system{false};
    QQmlEngine m_engine;
    std::unique_ptr<TestAppContext> m_app;
    std::unique_ptr<QQuickWindow> m_window;
    Built m_built;
    QPointer<QObject> m_model; ///< the screen's model, which a route may have parented elsewhere
    std::vector<Screen> m_screens;
    Shape m_shape{Family::markup};
    bool m_hostile = true; ///< answers take the shape; the tenant's own answers while false
    bool m_keepIds = false; ///< the shape leaves ids as they are
    int m_onlyVariant = -1;
    QString m_staffToken;
    QString m_portalToken;
    Json m_staffCapabilities;
    Json m_portalCapabilities;
    QString m_base;
    int m_counter = 0;
};

QString HostileTenantTest::signIn(const QString &audience, const DemoAccount &account)
{
    RecordedRequest request;
    request.method = "POST";
    request.form = 0;
    request.apiPath = QLatin1Char('/') + audience + QStringLiteral("/auth/login");
    request.json = Json{{"email", json::ss(account.email)}, {"password", json::ss(account.password)}};
    const FakeResponse response = m_demoCrm.answerFor(request);
    const std::optional<Json> body = json::parse(response.body.toStdString());
    return body ? json::textOf(json::objectAt(*body, "data"), "access_token") : QString();
}

Json HostileTenantTest::demoData(const QString &path, const QString &token)
{
    RecordedRequest request;
    request.method = "GET";
    request.form = 0;
    request.apiPath = path;
    request.headers = {{"Authorization", "Bearer " + token.toUtf8()}};
    const FakeResponse response = m_demoCrm.answerFor(request);
    return json::parse(response.body.toStdString()).value_or(Json::object());
}

void HostileTenantTest::initTestCase()
{
    prepareToolkit(m_engine);
    collectQmlWarnings();
    AppAppearance::instance().setSystemTheme(&m_system);
    // Short limits: a screen that waits for an answer never sent fails the settle, not the clock.
    CrmApi::configure({FakeCrm::transport(), {1500ms, 1500ms}, 2ms});

    m_demo = std::make_unique<DemoTenant>(m_demoCrm, QString());
    for (const DemoAccount &account : m_demo->accounts()) {
        if (account.code.isEmpty() && account.audience == QLatin1String("staff") && m_staffToken.isEmpty() &&
            account.id == 1)
            m_staffToken = signIn(account.audience, account);
        if (account.audience == QLatin1String("portal") && m_portalToken.isEmpty())
            m_portalToken = signIn(account.audience, account);
    }
    QVERIFY(!m_staffToken.isEmpty());
    QVERIFY(!m_portalToken.isEmpty());
    m_staffCapabilities =
        json::objectAt(json::objectAt(demoData(QStringLiteral("/staff/auth/me"), m_staffToken), "data"), "capabilities");
    m_portalCapabilities = json::objectAt(
        json::objectAt(demoData(QStringLiteral("/portal/auth/me"), m_portalToken), "data"), "capabilities");

    addSectionScreens();
    addRoutePages();
    // Every registered section screen is among them.
    TestAppContext app;
    installFeatureRoutes(app.context);
    for (const auto &[name, factory] : app.context.routes.sectionScreens) {
        const bool covered = std::any_of(m_screens.begin(), m_screens.end(), [&name](const Screen &screen) {
            return screen.name.startsWith(name + QLatin1Char('/'));
        });
        QVERIFY2(covered, qPrintable(name));
    }
}

void HostileTenantTest::cleanupTestCase()
{
    m_window.reset();
    m_app.reset();
    AppAppearance::instance().setSystemTheme(nullptr);
}

SessionData HostileTenantTest::session(const QString &audience) const
{
    SessionData s;
    s.destinationId = QStringLiteral("d1");
    s.crmUrl = m_base;
    s.email = QStringLiteral("ana@demo.vantelia.test");
    s.audience = audience;
    s.userId = audience == QLatin1String("portal") ? 101 : 1;
    s.displayName = QStringLiteral("Ana Martín");
    s.accessToken = audience == QLatin1String("portal") ? m_portalToken : m_staffToken;
    s.capabilities = audience == QLatin1String("portal") ? m_portalCapabilities : m_staffCapabilities;
    return s;
}

void HostileTenantTest::addSectionScreens()
{
    std::vector<SectionConfig> sections = homeSectionCatalogue();
    for (const Json &module : json::objectsOf(demoData(QStringLiteral("/staff/modules"), m_staffToken), "items")) {
        const StaffMobileModule read = StaffMobileModule::fromJson(module);
        if (isSupportedModule(read))
            sections.push_back(moduleSection(read));
    }
    QSet<QString> seen;
    for (const SectionConfig &section : sections) {
        const QString key = sectionKey(section);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        SessionData probe;
        probe.capabilities = m_staffCapabilities;
        const QString screen = planSectionScreen(section, probe, false, {}).screen;
        // Every screen of records opens its first one; a module's form screen has none.
        static const QStringList lists = {"TasksTab",    "NotesTab",   "SectionList",           "BudgetsTab",
                                          "InvoicesTab", "ExpensesTab", "ChatTab",              "TicketsTab",
                                          "CalendarTab", "WorkshopTab", "VehicleCaptureScreen", "WorkReportsTab",
                                          "EnergyContractsScreen"};
        const bool list = lists.contains(screen) ||
                          (screen == QLatin1String("GenericModuleScreen") && section.module &&
                           section.module->screenType == QLatin1String("list"));
        m_screens.push_back({screen + QLatin1Char('/') + section.title, [this, section](const SessionData &staff,
                                                                                        const SessionData &) {
            SectionScreenPlan plan = planSectionScreen(section, staff, false, {});
            Built built;
            built.link = std::make_unique<SectionLink>(std::move(plan.arguments), section.module,
                                                       [](const QString &) {});
            const SectionContext context{staff,        section.key,        section.path, section.title,
                                         section.icon, section.emptyMessage, plan.screen,  plan.identity,
                                         built.link.get()};
            const SectionScreenFactory *factory = m_app->context.routes.sectionScreen(plan.screen);
            if (factory)
                built.page = (*factory)(context);
            return built;
        }, list,
                             // The finance summary's lists never fail it, and the dashboard's lists
                             // show as empty after a transient failure: both show their content.
                             screen == QLatin1String("FinanceDashboard")  ? FallBack::always
                             : screen == QLatin1String("DashboardScreen") ? FallBack::onTransient
                                                                          : FallBack::never});
    }
}

void HostileTenantTest::addRoutePages()
{
    const auto route = [this](const QString &name,
                              std::function<NavigatorPage(const AppRoutes &, const SessionData &, const SessionData &,
                                                          QObject *)>
                                  make,
                              bool list = false) {
        m_screens.push_back({name, [this, make](const SessionData &staff, const SessionData &portal) {
                                 Built built;
                                 built.owner = std::make_unique<QObject>();
                                 built.page = make(m_app->context.routes, staff, portal, built.owner.get());
                                 return built;
                             }, list});
    };
    const auto sheet = [route](const QString &name, std::function<ModalRequest(const AppRoutes &, const SessionData &)> make) {
        route(name, [make](const AppRoutes &routes, const SessionData &staff, const SessionData &, QObject *) {
            const ModalRequest request = make(routes, staff);
            return NavigatorPage{request.source, request.model};
        });
    };
    route(QStringLiteral("staffHome"), [](const AppRoutes &r, const SessionData &staff, const SessionData &, QObject *) {
        return r.staffHome(staff, false);
    });
    route(QStringLiteral("portalHome"), [](const AppRoutes &r, const SessionData &, const SessionData &portal, QObject *) {
        return r.portalHome(portal);
    });
    route(QStringLiteral("login"), [](const AppRoutes &r, const SessionData &, const SessionData &, QObject *) {
        return r.login(QStringLiteral("La sesión ha caducado."));
    });
    route(QStringLiteral("loginContent"), [](const AppRoutes &r, const SessionData &, const SessionData &, QObject *owner) {
        return r.loginContent(std::nullopt, owner);
    });
    route(QStringLiteral("pinEntry"), [](const AppRoutes &r, const SessionData &, const SessionData &, QObject *owner) {
        return r.pinEntry(QStringLiteral("d1"), []() -> QCoro::Task<> { co_return; }, owner);
    });
    route(QStringLiteral("pinSetup"), [](const AppRoutes &r, const SessionData &, const SessionData &, QObject *owner) {
        return r.pinSetup([](QString) -> QCoro::Task<> { co_return; }, owner);
    });
    const std::vector<std::pair<QString, AppRoutes::SessionRoute AppRoutes::*>> portalRoutes = {
        {QStringLiteral("portalTickets"), &AppRoutes::portalTickets},
        {QStringLiteral("portalMeetings"), &AppRoutes::portalMeetings},
        {QStringLiteral("portalChat"), &AppRoutes::portalChat},
        {QStringLiteral("portalEnergy"), &AppRoutes::portalEnergy},
        {QStringLiteral("portalBudgets"), &AppRoutes::portalBudgets},
        {QStringLiteral("portalKnowledge"), &AppRoutes::portalKnowledge},
    };
    for (const auto &[name, member] : portalRoutes) {
        route(name, [member](const AppRoutes &r, const SessionData &, const SessionData &portal, QObject *) {
            return (r.*member)(portal);
        }, true);
    }
    route(QStringLiteral("recordDetail"), [](const AppRoutes &r, const SessionData &staff, const SessionData &, QObject *) {
        return r.recordDetail(staff, QStringLiteral("/staff/clients/1"), QStringLiteral("Cliente"),
                              QStringLiteral("person"), Json{{"id", 1}, {"name", "Ana Ruiz"}});
    });
    route(QStringLiteral("formSubmissions"), [](const AppRoutes &r, const SessionData &staff, const SessionData &, QObject *) {
        return r.formSubmissions(staff, 1, QStringLiteral("Solicitud de visita"));
    }, true);
    sheet(QStringLiteral("budgetDetail"), [](const AppRoutes &r, const SessionData &staff) {
        return r.budgetDetail(staff, 1, true);
    });
    sheet(QStringLiteral("budgetCreateSheet"), [](const AppRoutes &r, const SessionData &staff) {
        return r.budgetCreateSheet(staff, 1, std::nullopt);
    });
    sheet(QStringLiteral("taskCreateSheet"), [](const AppRoutes &r, const SessionData &staff) {
        return r.taskCreateSheet(staff, std::nullopt, 1);
    });
    sheet(QStringLiteral("contactCreateSheet"), [](const AppRoutes &r, const SessionData &staff) {
        return r.contactCreateSheet(staff, ContactKind::client);
    });
}

void HostileTenantTest::rows(Family family)
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("variant");
    QTest::addColumn<bool>("openFirstRow");
    const QStringList variants = variantNames(family);
    if (m_onlyVariant >= int(variants.size()))
        qFatal("the family has %d variants, not %d", int(variants.size()), m_onlyVariant + 1);
    for (int v = 0; v < int(variants.size()); ++v) {
        if (m_onlyVariant >= 0 && v != m_onlyVariant)
            continue;
        const QString suffix = variants.at(v).isEmpty() ? QString() : QStringLiteral(" [%1]").arg(variants.at(v));
        for (int i = 0; i < int(m_screens.size()); ++i) {
            const Screen &screen = m_screens[std::size_t(i)];
            QTest::newRow(qPrintable(screen.name + suffix)) << i << v << false;
            if (screen.list)
                QTest::newRow(qPrintable(screen.name + QStringLiteral(" > first row") + suffix)) << i << v << true;
        }
    }
}

FakeResponse HostileTenantTest::answer(const RecordedRequest &request)
{
    if (!m_hostile)
        return m_demoCrm.answerFor(request);
    switch (m_shape.family) {
    case Family::html:
        return FakeResponse::raw(200, m_shape.variant == 0 ? "text/html; charset=utf-8" : "application/json", htmlPage());
    case Family::status:
        return statusAnswer(m_shape.variant);
    default:
        break;
    }
    const FakeResponse source = m_demoCrm.answerFor(request);
    std::optional<Json> body = source.status < 300 ? json::parse(source.body.toStdString()) : std::nullopt;
    if (!body)
        body = genericAnswer();
    const int status = source.status < 300 ? source.status : 200;
    if (m_shape.family == Family::cut) {
        const QByteArray whole = QByteArray::fromStdString(body->dump());
        FakeResponse response = FakeResponse::raw(status, "application/json", whole);
        if (m_shape.variant == 0)
            response.body = whole.left(whole.size() / 2);
        else
            response.cutAfter(whole.size() / 2);
        return response;
    }
    return FakeResponse::json(Mutator(m_shape, m_keepIds)(*body), status);
}

HostileTenantTest::Rest HostileTenantTest::waitForRest()
{
    // At rest: no request for a while, no spinner turning and a state shown; a level that does
    // not get there fails in atRest. Five seconds are counted in the process's own processor
    // time as well as on the clock: a machine busy with other work may hold a level's answers
    // back for longer, and a level that truly never settles still gives up after a minute.
    Rest rest;
    QElapsedTimer clock;
    clock.start();
    const qint64 worked = processMilliseconds();
    std::size_t requests = m_fake.requests().size();
    qint64 quietSince = 0;
    while (true) {
        const qint64 before = threadMilliseconds();
        QTest::qWait(20);
        rest.longestTurn = std::max(rest.longestTurn, threadMilliseconds() - before);
        rest.texts.clear();
        visibleTexts(m_window->contentItem(), rest.texts);
        rest.spinners = visibleSpinners(m_window->contentItem());
        const auto [level, where] = topLevel(m_window.get());
        rest.where = where;
        rest.verdict = level ? judgeLevel(level) : Verdict{{}, QStringLiteral("nothing is loaded"), false};
        if (m_fake.requests().size() != requests) {
            requests = m_fake.requests().size();
            quietSince = clock.elapsed();
        } else if ((clock.elapsed() - quietSince > 200 && rest.spinners == 0 && rest.verdict.fault.isEmpty()) ||
                   (clock.elapsed() > 5000 && processMilliseconds() - worked > 5000) || clock.elapsed() > 60000) {
            return rest;
        }
    }
}

bool HostileTenantTest::atRest(const Rest &rest, const QString &level, FallBack fallBack)
{
    QStringList raw;
    for (const QString &text : rest.texts) {
        if (rawText().match(text).hasMatch())
            raw << text.left(200);
    }
    const QString at = level + QStringLiteral(" (") + rest.where + QStringLiteral("): ");
    // A screen that stops the app for seconds (a long word laid out under word wrap took most
    // of a minute) is not one that survived.
    if (rest.longestTurn >= 3000) {
        QTest::qFail(qPrintable(at + QStringLiteral("the app stopped for %1 ms of processor time").arg(rest.longestTurn)),
                     __FILE__, __LINE__);
        return false;
    }
    QStringList runs;
    wordWrappedRuns(m_window->contentItem(), runs);
    if (!runs.isEmpty()) {
        QTest::qFail(qPrintable(at + QStringLiteral("a word of over 1,000 characters under word wrap: ") +
                                runs.join(QStringLiteral(" | "))),
                     __FILE__, __LINE__);
        return false;
    }
    // Every family's levels are walked; the menus and lists open under markup, whose answers
    // fill them with server text (opening them costs each run seconds).
    if (!showsAsTyped(at, m_shape.family == Family::markup))
        return false;
    if (!raw.isEmpty()) {
        QTest::qFail(qPrintable(at + QStringLiteral("raw text shown: ") + raw.join(QStringLiteral(" | "))), __FILE__,
                     __LINE__);
        return false;
    }
    if (rest.spinners > 0) {
        QTest::qFail(qPrintable(at + QStringLiteral("%1 spinners still turn").arg(rest.spinners)), __FILE__, __LINE__);
        return false;
    }
    if (!rest.verdict.fault.isEmpty()) {
        QTest::qFail(qPrintable(at + QStringLiteral("no state shown: ") + rest.verdict.fault), __FILE__, __LINE__);
        return false;
    }
    // A list that lost its connection shows the device's copy (none here: empty) by design.
    const bool fallsBack = fallBack == FallBack::always || (fallBack == FallBack::onTransient && isTransient(m_shape));
    if (m_hostile && failsEveryLoad(m_shape.family) && rest.verdict.loads && !rest.verdict.cached && !fallsBack &&
        rest.verdict.state != QLatin1String("failure")) {
        QTest::qFail(qPrintable(at + QStringLiteral("no answer can be read, yet it shows ") + rest.verdict.state),
                     __FILE__, __LINE__);
        return false;
    }
    if (!qmlWarnings().isEmpty()) {
        QTest::qFail(qPrintable(at + qmlWarnings().join(QLatin1Char('\n'))), __FILE__, __LINE__);
        return false;
    }
    return true;
}

/// Whether every text of the window, and with `openPopups` of every menu and drop-down list its
/// top level holds (each opened, then closed), is drawn as typed, never as markup.
bool HostileTenantTest::showsAsTyped(const QString &at, bool openPopups)
{
    QStringList found;
    markupDrawers(m_window->contentItem(), found);
    QList<QObject *> closed;
    QQuickItem *level = topLevel(m_window.get()).first;
    if (openPopups && level)
        closedPopups(level, closed);
    // A popup may go with its owner while it opens.
    const QList<QPointer<QObject>> popups(closed.begin(), closed.end());
    if (!popups.isEmpty()) {
        // Open all at once: the toolkit lays each on the window's overlay, where the walk finds
        // their entries once the lists have made them.
        for (const QPointer<QObject> &popup : popups) {
            if (popup)
                QMetaObject::invokeMethod(popup, "open");
        }
        const bool opened = QTest::qWaitFor([&popups] {
            return std::all_of(popups.begin(), popups.end(), [](const QPointer<QObject> &popup) {
                return !popup || popup->property("opened").toBool();
            });
        }, 5000);
        if (opened)
            markupDrawers(m_window->contentItem(), found);
        for (const QPointer<QObject> &popup : popups) {
            if (popup)
                QMetaObject::invokeMethod(popup, "close");
        }
        const bool shut = QTest::qWaitFor([&popups] {
            return std::none_of(popups.begin(), popups.end(), [](const QPointer<QObject> &popup) {
                return popup && popup->property("visible").toBool();
            });
        }, 5000);
        if (!opened || !shut) {
            QTest::qFail(qPrintable(at + QStringLiteral("its menus and drop-down lists do not %1")
                                             .arg(opened ? QStringLiteral("close") : QStringLiteral("open"))),
                         __FILE__, __LINE__);
            return false;
        }
    }
    found.removeDuplicates();
    if (found.isEmpty())
        return true;
    // Rows of a list share a path: each place is named once.
    const QString more = found.size() > 8 ? QStringLiteral(" | and %1 more").arg(found.size() - 8) : QString();
    QTest::qFail(qPrintable(at + QStringLiteral("text drawn as markup by ") + found.mid(0, 8).join(QStringLiteral(" | ")) +
                            more),
                 __FILE__, __LINE__);
    return false;
}

void HostileTenantTest::survives(Family family)
{
    QFETCH(int, index);
    QFETCH(int, variant);
    QFETCH(bool, openFirstRow);
    const Screen &screen = m_screens[std::size_t(index)];
    m_shape = {family, variant};
    m_hostile = !openFirstRow || keepsRows(family);
    m_keepIds = openFirstRow;

    clearQmlWarnings();
    m_fake.reset();
    m_fake.otherwise([this](const RecordedRequest &request) { return answer(request); });
    m_base = m_fake.baseUrl() + QStringLiteral("/t%1").arg(++m_counter);
    m_fake.scopeTo(m_base);
    m_app = std::make_unique<TestAppContext>();
    installFeatureRoutes(m_app->context);
    m_window = createWindow(m_engine, themedWindowQml({412, 860}, windowMembers, "import Vantelia.App\n"),
                            QUrl(QStringLiteral("qrc:/hostile_tenant.qml")),
                            {{QStringLiteral("sheets"), QVariant::fromValue(m_app->sheets.get())},
                             {QStringLiteral("dialogs"), QVariant::fromValue(m_app->dialogs.get())},
                             {QStringLiteral("messenger"), QVariant::fromValue(m_app->messenger.get())},
                             {QStringLiteral("navigator"), QVariant::fromValue(m_app->navigator.get())}});
    QVERIFY(m_window);

    m_built = screen.build(session(QStringLiteral("staff")), session(QStringLiteral("portal")));
    m_model = m_built.page.model;
    QVERIFY2(m_model && !m_built.page.source.isEmpty(), "the route builds a screen");
    QMetaObject::invokeMethod(m_window.get(), "show", Q_ARG(QVariant, m_built.page.source),
                              Q_ARG(QVariant, QVariant::fromValue(m_built.page.model)));
    QQuickItem *page = findItem(m_window->contentItem(), QStringLiteral("page"));
    QVERIFY(page);
    QVERIFY2(qvariant_cast<QQuickItem *>(page->property("item")), "the page loads");
    const Rest screenRest = waitForRest();
    if (!atRest(screenRest, QStringLiteral("the screen"), screen.fallBack))
        return;
    if (!openFirstRow)
        return;

    // The first row, tapped as a user taps it: on what a frame shows (the items polished and
    // drawn, no layout pending), where it shows (a row may be taller than the window). From the
    // tap on every answer is hostile.
    QVERIFY2(screenRest.where == QLatin1String("screen"), "the list is on top");
    QSignalSpy drawn(m_window.get(), &QQuickWindow::frameSwapped);
    m_window->update();
    QVERIFY2(drawn.wait(5000), "the window draws a frame");
    QQuickItem *row = firstRow(topLevel(m_window.get()).first);
    QVERIFY2(row, qPrintable(QStringLiteral("the list shows no row to open; it shows ") + screenRest.verdict.state));
    const QRectF shown = seenRect(row);
    QVERIFY2(!shown.isEmpty(), "the first row shows");
    m_hostile = true;
    const int pages = m_app->navigator->depth();
    const int sheets = m_app->sheets->depth();
    const int dialogs = m_app->dialogs->depth();
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, shown.center().toPoint());
    QVERIFY2(QTest::qWaitFor([&] {
                 return m_app->navigator->depth() > pages || m_app->sheets->depth() > sheets ||
                        m_app->dialogs->depth() > dialogs;
             }, 5000),
             "the first row opens nothing");
    atRest(waitForRest(), QStringLiteral("its first row"));
}

void HostileTenantTest::cleanup()
{
    // The page goes before its model, the model before what it was built from.
    if (m_app) {
        m_app->sheets->closeAll();
        m_app->dialogs->closeAll();
    }
    if (m_window)
        QMetaObject::invokeMethod(m_window.get(), "clear");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_window.reset();
    delete m_model.data();
    m_built.page = {};
    m_built.link.reset();
    m_built.owner.reset();
    m_app.reset();
}

/// `-variant N` runs the N-th variant of each family alone, so that a family's variants can run
/// side by side; the rest of the arguments are QtTest's.
int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    application.setAttribute(Qt::AA_Use96Dpi, true);
    QTEST_SET_MAIN_SOURCE_PATH
    QStringList arguments = application.arguments();
    int variant = -1;
    const qsizetype at = arguments.indexOf(QStringLiteral("-variant"));
    if (at > 0 && at + 1 < arguments.size()) {
        variant = arguments.at(at + 1).toInt();
        arguments.remove(at, 2);
    }
    HostileTenantTest test(variant);
    return QTest::qExec(&test, arguments);
}

#include "hostile_tenant_test.moc"
