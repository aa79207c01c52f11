// Read by the lint as a screen's C++ would be: never compiled.
#pragma once

// Bundles label strings in a gadget that two QML elements expose as one labels property. The first
// returns a freshly built default value from a static getter under CONSTANT; the second returns
// its stored member under NOTIFY.
struct ProbeScreenLabels
{
    Q_GADGET
    QML_VALUE_TYPE(probeScreenLabels)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString owner MEMBER owner CONSTANT)

public:
    QString title = QStringLiteral("Registros");
    QString owner;
};

class ProbeScreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ProbeScreenLabels labels READ labels CONSTANT)

public:
    [[nodiscard]] static ProbeScreenLabels labels() { return {}; }
};

class ProbeChangingScreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ProbeScreenLabels labels READ labels NOTIFY labelsChanged)

public:
    [[nodiscard]] ProbeScreenLabels labels() const { return m_labels; }

private:
    ProbeScreenLabels m_labels;
};
