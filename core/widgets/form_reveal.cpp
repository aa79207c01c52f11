/*
 * Collects the fields that ask to be seen and, once per window and frame, scrolls the topmost of
 * each form into view. A request files the field under its window in a static list; the first one
 * for a window also connects a single-shot handler to the window's next frame. That handler takes
 * the window's entry out of the list, picks one field per nearest flickable, and scrolls every
 * flickable around the picked field.
 */
#include "core/widgets/form_reveal.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <vector>

namespace {

struct Waiting
{
    QPointer<QQuickWindow> window;
    std::vector<QPointer<QQuickItem>> fields;
};

// The fields that asked since their window last drew, per window (GUI thread only).
std::vector<Waiting> &waiting()
{
    static std::vector<Waiting> all;
    return all;
}

// The Flickable type itself is not public API; its properties are.
bool isFlickable(const QQuickItem *item)
{
    return item->inherits("QQuickFlickable");
}

QQuickItem *enclosingFlickable(const QQuickItem *item)
{
    for (QQuickItem *parent = item->parentItem(); parent; parent = parent->parentItem()) {
        if (isFlickable(parent))
            return parent;
    }
    return nullptr;
}

qreal realOf(const QObject *object, const char *name)
{
    return object->property(name).toReal();
}

void reveal(QQuickItem *field)
{
    // Works from the innermost flickable outwards. The field is mapped afresh for each one, so an
    // outer flickable is scrolled to where the field lies after the inner one has moved.
    for (QQuickItem *flickable = enclosingFlickable(field); flickable; flickable = enclosingFlickable(flickable))
        FormReveal::scrollIntoView(flickable, field);
}

void revealIn(QQuickWindow *window)
{
    std::vector<Waiting> &all = waiting();
    std::vector<QPointer<QQuickItem>> fields;
    for (auto it = all.begin(); it != all.end();) {
        // Removing this window's entry lets its next request start a new one and connect again.
        // Entries whose window has been destroyed read as null and are dropped on the way.
        if (it->window == window || !it->window) {
            if (it->window)
                fields = std::move(it->fields);
            it = all.erase(it);
        } else {
            ++it;
        }
    }
    // The topmost field of each scrolled form: the one above the others in the form's content.
    std::vector<std::pair<QQuickItem *, QQuickItem *>> firsts;
    for (const QPointer<QQuickItem> &field : fields) {
        // Since it asked, a field may have been destroyed, hidden or moved to another window.
        if (!field || !field->isVisible() || field->window() != window)
            continue;
        QQuickItem *flickable = enclosingFlickable(field);
        if (!flickable)
            continue;
        auto first = std::find_if(firsts.begin(), firsts.end(),
                                  [flickable](const auto &pair) { return pair.first == flickable; });
        if (first == firsts.end()) {
            firsts.emplace_back(flickable, field.data());
            continue;
        }
        const QPointF here = field->mapToItem(flickable, QPointF());
        const QPointF there = first->second->mapToItem(flickable, QPointF());
        // Both points are in the same flickable's coordinates, so its scroll position shifts them
        // alike. Of fields at y 40 and y 120 the first wins; at equal y the smaller x does.
        if (here.y() < there.y() || (here.y() == there.y() && here.x() < there.x()))
            first->second = field.data();
    }
    for (const auto &[flickable, field] : firsts)
        reveal(field);
}

} // namespace

void FormReveal::request(QQuickItem *field)
{
    QQuickWindow *window = field ? field->window() : nullptr;
    if (!window)
        return;
    std::vector<Waiting> &all = waiting();
    auto entry = std::find_if(all.begin(), all.end(), [window](const Waiting &w) { return w.window == window; });
    if (entry == all.end()) {
        all.push_back({window, {}});
        // push_back may have moved the storage, so the iterator from the search is no longer
        // valid.
        entry = all.end() - 1;
        // After the frame's polish: the refusals shown under the fields have moved what is
        // below them, and the fields are where the user will see them.
        QObject::connect(
            window, &QQuickWindow::afterAnimating, window, [window] { revealIn(window); },
            Qt::SingleShotConnection);
        // Without a frame on its way the handler would not run, and the entry would keep waiting.
        window->update();
    }
    entry->fields.emplace_back(field);
}

void FormReveal::scrollIntoView(QQuickItem *flickable, QQuickItem *item)
{
    auto *content = flickable->property("contentItem").value<QQuickItem *>();
    if (!content)
        return;
    const QRectF area = item->mapRectToItem(content, QRectF(0, 0, item->width(), item->height()));
    const qreal view = flickable->height();
    const qreal shown = realOf(flickable, "contentY");
    const qreal top = area.top() - margin;
    const qreal bottom = area.bottom() + margin;
    qreal target = shown;
    // With a view of 400 at contentY 0, an item at 600 that is 50 high gives top 584 and bottom
    // 666, so the target is 266 and its lower margin just shows. At 500 high, bottom is 1116, and
    // the smaller value, 584, puts its top first.
    if (top < shown)
        target = top;
    else if (bottom > shown + view)
        target = std::min(top, bottom - view);
    const qreal lowest = realOf(flickable, "originY") - realOf(flickable, "topMargin");
    // Content shorter than the view would put the upper end below the lower one (300 - 400 =
    // -100); the max keeps them in order, as std::clamp requires.
    const qreal highest = std::max(lowest, realOf(flickable, "originY") + realOf(flickable, "contentHeight") +
                                               realOf(flickable, "bottomMargin") - view);
    target = std::clamp(target, lowest, highest);
    if (target != shown)
        flickable->setProperty("contentY", target);
}
