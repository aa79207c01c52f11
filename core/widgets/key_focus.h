#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

/// What a plain item that opens something (a card of a list or a board, a KPI or action card)
/// needs to be worked by the keys as a button is: set `KeyFocus.activates: true` (the item then
/// takes Tab), show `KeyFocus.visual` with a FocusRing (`shown: root.KeyFocus.visual`, inside the
/// card: a list's clip would cut it off), and
/// answer `KeyFocus.onActivated`, which Enter, Return and Space emit while it holds the focus.
///
/// In a list or grid view the rows that exist are not those of the model, nor in its order (a
/// view makes only the rows in sight and reuses them), so there Tab goes from row to row by the
/// model's order, scrolling each into view, and on past the list after its last row; Tab coming
/// into the list lands on the first row in sight (Backtab on the last).
class KeyFocusAttached : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    /// Whether the item takes Tab and answers Enter, Return and Space.
    Q_PROPERTY(bool activates READ activates WRITE setActivates NOTIFY activatesChanged)
    /// Whether the item holds the focus the keys gave (Tab, Backtab, a shortcut), which a press
    /// of the mouse or a finger takes away, as a control's `visualFocus`.
    Q_PROPERTY(bool visual READ visual NOTIFY visualChanged)

public:
    explicit KeyFocusAttached(QObject *parent);

    [[nodiscard]] bool activates() const { return m_activates; }
    void setActivates(bool activates);
    [[nodiscard]] bool visual() const { return m_visual; }
    /// A press of the pointer while the item holds the focus (PointerFocus).
    void pointerPressed() { setVisual(false); }

Q_SIGNALS:
    void activatesChanged();
    void visualChanged();
    void activated();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setVisual(bool visual);
    /// Handles Tab (`forward`) or Backtab from a row of a view; false outside one.
    bool stepInView(bool forward);
    /// Focus that the keys brought into a view from outside it goes to the row in sight first.
    void enteredView(bool forward);

    QPointer<QQuickItem> m_item;
    bool m_activates = false;
    bool m_visual = false;
};

/// Attaches KeyFocusAttached.
class KeyFocus : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("attached only")
    QML_ATTACHED(KeyFocusAttached)

public:
    using QObject::QObject;

    static KeyFocusAttached *qmlAttachedProperties(QObject *object);
};
