#pragma once

#include "core/services/platform/file_picker.h"
#include "modal_host.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

/// One open file dialog: what it offers, and where its choice goes. The dialog itself is the
/// toolkit's (QtQuick.Dialogs), shown over the screens by the dialog host.
class FilePickerRequest : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by DialogFilePicker")
    /// The dialog's heading.
    Q_PROPERTY(QString title READ title CONSTANT)
    /// The dialog's file filters ("Archivos (*.pdf *.PDF)"); empty for every file.
    Q_PROPERTY(QStringList nameFilters READ nameFilters CONSTANT)
    /// Several files at once, or one.
    Q_PROPERTY(bool multiple READ multiple CONSTANT)

public:
    explicit FilePickerRequest(FilePickerOptions options, QObject *parent = nullptr);

    /// The host the dialog is shown in; a choice or a cancel closes it there.
    void setHost(ModalHost *host) { m_host = host; }

    /// Closes with the local paths of `files` (none that is not a local file).
    Q_INVOKABLE void accept(const QList<QUrl> &files);
    /// Closes without a choice.
    Q_INVOKABLE void cancel();

    [[nodiscard]] QString title() const { return m_options.title; }
    [[nodiscard]] QStringList nameFilters() const { return nameFiltersFor(m_options.extensions); }
    [[nodiscard]] bool multiple() const { return m_options.multiple; }

    /// The filter offering `extensions` in lower and upper case, as file dialogs take it.
    [[nodiscard]] static QStringList nameFiltersFor(const QStringList &extensions);

private:
    FilePickerOptions m_options;
    QPointer<ModalHost> m_host;
};

/// The file picker of the desktop: the toolkit's file dialog over the screens (the system's own
/// where the platform provides one), opened and awaited from C++.
class DialogFilePicker : public FilePicker
{
public:
    explicit DialogFilePicker(DialogHost *host);

    /// Throws std::logic_error when the root view's dialog host is gone.
    [[nodiscard]] QCoro::Task<QStringList> pickFiles(FilePickerOptions options) override;

    /// The QML item that opens the dialog.
    [[nodiscard]] static QUrl dialogSource();

private:
    QPointer<DialogHost> m_host;
};
