/*
 * Turns a file dialog into an awaitable list of local paths. pickFiles hands the host a request
 * object holding the options; QML reads its filters from there and calls accept or cancel, which
 * closes the layer and ends the wait. The host must be set on the request before it is shown, as
 * closing goes through it.
 */
#include "dialog_file_picker.h"

#include <stdexcept>

FilePickerRequest::FilePickerRequest(FilePickerOptions options, QObject *parent)
    : QObject(parent), m_options(std::move(options))
{}

QStringList FilePickerRequest::nameFiltersFor(const QStringList &extensions)
{
    QStringList patterns;
    for (const QString &extension : extensions) {
        const QString bare = extension.trimmed().remove(QLatin1Char('.'));
        if (bare.isEmpty())
            continue;
        // The dialogs match case-sensitively, and a scanned "INFORME.PDF" is just as good.
        for (const QString &form : {bare.toLower(), bare.toUpper()}) {
            // Repeats are dropped: "pdf" and ".PDF" together still give "*.pdf *.PDF", and a
            // digits-only extension gives one pattern.
            const QString pattern = QStringLiteral("*.") + form;
            if (!patterns.contains(pattern))
                patterns.append(pattern);
        }
    }
    if (patterns.isEmpty())
        return {};
    return {QStringLiteral("Archivos (%1)").arg(patterns.join(QLatin1Char(' ')))};
}

void FilePickerRequest::accept(const QList<QUrl> &files)
{
    QStringList paths;
    for (const QUrl &file : files) {
        if (file.isLocalFile() && !file.toLocalFile().isEmpty())
            paths.append(file.toLocalFile());
    }
    // For a single choice the first local file wins, even if the dialog hands over more.
    if (!m_options.multiple && paths.size() > 1)
        paths = paths.mid(0, 1);
    if (m_host)
        m_host->close(this, std::any(paths));
}

void FilePickerRequest::cancel()
{
    if (m_host)
        m_host->close(this, std::nullopt);
}

DialogFilePicker::DialogFilePicker(DialogHost *host) : m_host(host) {}

QUrl DialogFilePicker::dialogSource()
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Vantelia/Core/Widgets/FilePickerDialog.qml"));
}

QCoro::Task<QStringList> DialogFilePicker::pickFiles(FilePickerOptions options)
{
    const QPointer<DialogHost> host = m_host;
    if (!host)
        throw std::logic_error("the file picker has no dialog host");
    auto *request = new FilePickerRequest(std::move(options));
    request->setHost(host);
    auto shown = host->show<QStringList>({dialogSource(), request});
    const std::optional<QStringList> chosen = co_await std::move(shown);
    // Cancelled, dismissed and no local file chosen all reach the caller as an empty list.
    co_return chosen.value_or(QStringList());
}
