#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

class QQmlEngine;
class QJSEngine;

/// One bar of `OperationBarChart`: its label, its whole value (zero or more) and its colour.
struct OperationChartDatum
{
    Q_GADGET
    QML_VALUE_TYPE(operationChartDatum)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(int value MEMBER value)
    Q_PROPERTY(QColor color MEMBER color)

public:
    QString label;
    int value = 0;
    QColor color;

    friend bool operator==(const OperationChartDatum &, const OperationChartDatum &) = default;
};

/// The chart's scale: the largest value, never below 1.
[[nodiscard]] int operationChartScale(const QList<OperationChartDatum> &data);
/// Each bar's height as a share of the bar area: its value over the scale (0 to 1).
[[nodiscard]] QList<qreal> operationBarShares(const QList<OperationChartDatum> &data);
/// The data as QML hands them over: `OperationChartDatum`s, or objects with the same keys.
[[nodiscard]] QList<OperationChartDatum> operationChartData(const QVariantList &data);
/// The chart data as QML reads them (a view-model's `Q_PROPERTY(QVariantList …)`).
[[nodiscard]] QVariantList operationChartDataList(const QList<OperationChartDatum> &data);

/// `accent` at `opacity` laid over the opaque `surface`.
[[nodiscard]] QColor operationTint(const QColor &accent, qreal opacity, const QColor &surface);
/// A figure card's share bar: the share clamped to 0..1, none without a number.
[[nodiscard]] std::optional<qreal> operationProgress(const QVariant &progress);
/// What a screen reader says for a figure card.
[[nodiscard]] QString operationKpiAccessibleLabel(const QString &label, const QString &value,
                                                  const QString &caption);
/// What a screen reader says for a shortcut card.
[[nodiscard]] QString operationActionAccessibleLabel(const QString &title, const QString &subtitle);

/// The timing of a card's entry: it fades in while rising `entryRise` pixels.
struct OperationEntryTiming
{
    std::chrono::milliseconds entry{320};
    qreal entryRise = 8;
};

/// The shared visuals' rules for QML (the singleton `OperationVisuals`): tints, share bars,
/// bar heights, screen-reader labels and the entry timing.
class OperationVisuals : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    /// Milliseconds a card's entry takes.
    Q_PROPERTY(int entryDuration READ entryDuration NOTIFY timingChanged)
    /// Pixels a card rises by as it enters.
    Q_PROPERTY(qreal entryRise READ entryRise NOTIFY timingChanged)

public:
    /// The one instance of the process; QML gets it too.
    [[nodiscard]] static OperationVisuals &instance();
    static OperationVisuals *create(QQmlEngine *, QJSEngine *);

    void setTiming(OperationEntryTiming timing);
    [[nodiscard]] int entryDuration() const { return int(m_timing.entry.count()); }
    [[nodiscard]] qreal entryRise() const { return m_timing.entryRise; }

    Q_INVOKABLE QVariant datum(const QString &label, int value, const QColor &color) const;
    /// The bar heights as shares, in order (a list of numbers as QML reads it).
    Q_INVOKABLE QVariantList barShares(const QVariantList &data) const;
    Q_INVOKABLE QColor tint(const QColor &accent, qreal opacity, const QColor &surface) const;
    Q_INVOKABLE bool hasProgress(const QVariant &progress) const;
    /// The clamped share; 0 without one.
    Q_INVOKABLE qreal progressValue(const QVariant &progress) const;
    Q_INVOKABLE QString kpiAccessibleLabel(const QString &label, const QString &value,
                                           const QString &caption) const;
    Q_INVOKABLE QString actionAccessibleLabel(const QString &title, const QString &subtitle) const;
    Q_INVOKABLE QString trimmed(const QString &text) const { return text.trimmed(); }

Q_SIGNALS:
    void timingChanged();

private:
    // Not default-constructible from outside, so that QML takes `create` and not a copy of its own.
    OperationVisuals() = default;

    OperationEntryTiming m_timing;
};
