/*
 * Turns chart figures, colours and progress values into what the operation widgets draw and what a
 * screen reader says. The rules are free functions, and the QML singleton forwards its calls to
 * them, so C++ and QML get the same results. Chart data from QML is first normalised into datums
 * and then divided by a common scale. The entry timing is the singleton's only state.
 */
#include "operation_visuals.h"

#include <QJSEngine>
#include <QJSValue>

#include <algorithm>
#include <cmath>

int operationChartScale(const QList<OperationChartDatum> &data)
{
    // Starting at 1 keeps the scale usable as a divisor: an empty or all-zero list gives 1, while
    // 3, 0, 12 gives 12.
    int scale = 1;
    for (const OperationChartDatum &datum : data)
        scale = std::max(scale, datum.value);
    return scale;
}

QList<qreal> operationBarShares(const QList<OperationChartDatum> &data)
{
    // Held as a qreal so that the division below is not an integer one: with scale 12, a value of
    // 3 gives 0.25 instead of 0.
    const qreal scale = operationChartScale(data);
    QList<qreal> shares;
    shares.reserve(data.size());
    // A negative value has no bar rather than one reaching below the area.
    for (const OperationChartDatum &datum : data)
        shares.append(std::max(0, datum.value) / scale);
    return shares;
}

QList<OperationChartDatum> operationChartData(const QVariantList &data)
{
    QList<OperationChartDatum> result;
    result.reserve(data.size());
    for (QVariant entry : data) {
        // Objects made in JavaScript can arrive wrapped; unwrapping them first lets the checks
        // below see the datum or map inside.
        if (entry.userType() == qMetaTypeId<QJSValue>())
            entry = entry.value<QJSValue>().toVariant();
        if (entry.canConvert<OperationChartDatum>() &&
            entry.userType() == qMetaTypeId<OperationChartDatum>()) {
            result.append(entry.value<OperationChartDatum>());
            continue;
        }
        const QVariantMap map = entry.toMap();
        // A missing key falls back to an empty label, 0 or an invalid colour. The entry is still
        // appended, so the result keeps the length and order of the input.
        result.append({map.value(QStringLiteral("label")).toString(),
                       map.value(QStringLiteral("value")).toInt(),
                       map.value(QStringLiteral("color")).value<QColor>()});
    }
    return result;
}

QVariantList operationChartDataList(const QList<OperationChartDatum> &data)
{
    QVariantList list;
    list.reserve(data.size());
    for (const OperationChartDatum &datum : data)
        list.append(QVariant::fromValue(datum));
    return list;
}

QColor operationTint(const QColor &accent, qreal opacity, const QColor &surface)
{
    // The accent's own alpha counts too: opacity 0.5 on a half-transparent accent gives a weight
    // of 0.25, so red 1.0 over red 0.2 becomes 0.4.
    const qreal a = std::clamp(opacity * accent.alphaF(), 0.0, 1.0);
    return QColor::fromRgbF(float(accent.redF() * a + surface.redF() * (1 - a)),
                            float(accent.greenF() * a + surface.greenF() * (1 - a)),
                            float(accent.blueF() * a + surface.blueF() * (1 - a)), surface.alphaF());
}

std::optional<qreal> operationProgress(const QVariant &progress)
{
    bool isNumber = false;
    const int type = progress.userType();
    if (type == QMetaType::Double || type == QMetaType::Float || type == QMetaType::Int ||
        type == QMetaType::LongLong || type == QMetaType::UInt || type == QMetaType::ULongLong)
        isNumber = true;
    if (!isNumber)
        return std::nullopt;
    const qreal value = progress.toDouble();
    // Must come before the clamp, which would hand NaN through unchanged.
    if (std::isnan(value))
        return std::nullopt;
    return std::clamp(value, 0.0, 1.0);
}

QString operationKpiAccessibleLabel(const QString &label, const QString &value, const QString &caption)
{
    QString text = label + QStringLiteral(": ") + value;
    const QString trimmed = caption.trimmed();
    // A blank caption adds nothing, so the text does not end in a stray full stop.
    if (!trimmed.isEmpty())
        text += QStringLiteral(". ") + trimmed;
    return text;
}

QString operationActionAccessibleLabel(const QString &title, const QString &subtitle)
{
    return title + QStringLiteral(". ") + subtitle;
}

OperationVisuals &OperationVisuals::instance()
{
    static OperationVisuals visuals;
    return visuals;
}

OperationVisuals *OperationVisuals::create(QQmlEngine *, QJSEngine *)
{
    OperationVisuals *visuals = &instance();
    // The engine would otherwise own the object and delete it, but it is a static that C++
    // destroys.
    QJSEngine::setObjectOwnership(visuals, QJSEngine::CppOwnership);
    return visuals;
}

void OperationVisuals::setTiming(OperationEntryTiming timing)
{
    // Stored before the signal, which serves both timing properties, so bindings read the new
    // values.
    m_timing = timing;
    Q_EMIT timingChanged();
}

QVariant OperationVisuals::datum(const QString &label, int value, const QColor &color) const
{
    return QVariant::fromValue(OperationChartDatum{label, value, color});
}

QVariantList OperationVisuals::barShares(const QVariantList &data) const
{
    QVariantList shares;
    for (const qreal share : operationBarShares(operationChartData(data)))
        shares.append(share);
    return shares;
}

QColor OperationVisuals::tint(const QColor &accent, qreal opacity, const QColor &surface) const
{
    return operationTint(accent, opacity, surface);
}

bool OperationVisuals::hasProgress(const QVariant &progress) const
{
    return operationProgress(progress).has_value();
}

qreal OperationVisuals::progressValue(const QVariant &progress) const
{
    // 0 is also a real share; hasProgress() tells the two apart.
    return operationProgress(progress).value_or(0);
}

QString OperationVisuals::kpiAccessibleLabel(const QString &label, const QString &value,
                                             const QString &caption) const
{
    return operationKpiAccessibleLabel(label, value, caption);
}

QString OperationVisuals::actionAccessibleLabel(const QString &title, const QString &subtitle) const
{
    return operationActionAccessibleLabel(title, subtitle);
}
