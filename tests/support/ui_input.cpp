#include "ui_input.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <functional>

namespace test_support {

namespace {

bool shown(const QQuickItem *item)
{
    return item->isVisible() && item->width() > 0 && item->height() > 0;
}

bool isTextControl(const QQuickItem *item)
{
    return item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit");
}

QString accessibleName(QQuickItem *item)
{
    // The attached Accessible object is made only where a page sets one of its properties.
    for (QObject *child : item->children()) {
        if (child->inherits("QQuickAccessibleAttached"))
            return child->property("name").toString();
    }
    return {};
}

QQuickItem *find(QQuickItem *item, const std::function<bool(QQuickItem *)> &matches)
{
    if (!item->isVisible())
        return nullptr;
    if (matches(item))
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = find(child, matches))
            return found;
    }
    return nullptr;
}

QQuickItem *textControlIn(QQuickItem *item)
{
    if (isTextControl(item))
        return item;
    QQuickItem *inner = find(item, [](QQuickItem *candidate) { return isTextControl(candidate) && shown(candidate); });
    return inner ? inner : item;
}

} // namespace

QQuickItem *findInput(QQuickItem *root, const QString &name)
{
    QQuickItem *found = find(root, [&name](QQuickItem *item) { return item->objectName() == name; });
    if (!found)
        found = find(root, [&name](QQuickItem *item) { return accessibleName(item) == name; });
    return found ? textControlIn(found) : nullptr;
}

bool clickItem(QQuickWindow *window, QQuickItem *item)
{
    if (!item || !shown(item) || item->window() != window)
        return false;
    const QPointF middle = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    if (!QRectF(QPointF(), window->size()).contains(middle))
        return false;
    QTest::mouseClick(window, Qt::LeftButton, {}, middle.toPoint());
    return true;
}

void typeText(QQuickWindow *window, const QString &text)
{
    for (const QChar character : text) {
        const char latin = character.toLatin1();
        if (character == QLatin1Char(' '))
            QTest::sendKeyEvent(QTest::Click, window, Qt::Key_Space, QStringLiteral(" "), Qt::NoModifier);
        else if (character.unicode() < 0x80 && QChar::isLetterOrNumber(character.unicode()))
            QTest::keyClick(window, latin);
        else
            QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, QString(character), Qt::NoModifier);
    }
}

bool clickAndType(QQuickWindow *window, QQuickItem *input, const QString &text, QString *failure)
{
    const auto fail = [failure](const QString &reason) {
        if (failure)
            *failure = reason;
        return false;
    };
    if (!input)
        return fail(QStringLiteral("no such input"));
    if (!clickItem(window, input))
        return fail(QStringLiteral("%1 is not shown (%2 × %3)")
                        .arg(input->objectName())
                        .arg(input->width())
                        .arg(input->height()));
    if (!QTest::qWaitFor([input] { return input->hasActiveFocus(); }, 1000))
        return fail(QStringLiteral("a click on %1 left the keyboard with %2")
                        .arg(input->objectName(),
                             window->activeFocusItem() ? QString::fromLatin1(window->activeFocusItem()->metaObject()->className())
                                                       : QStringLiteral("nothing")));
    typeText(window, text);
    return true;
}

} // namespace test_support
