#pragma once

#include "json.h"

#include <optional>
#include <vector>

/// One operation a module lets the user call, with its allowed HTTP methods (upper case).
struct StaffMobileOperation {
    QString id;
    QStringList methods;

    [[nodiscard]] bool allows(const QString &method) const;
    [[nodiscard]] static StaffMobileOperation fromJson(const Json &object);
    bool operator==(const StaffMobileOperation &) const = default;
};

struct StaffMobileColumn {
    QString key;
    QString label;
    [[nodiscard]] static StaffMobileColumn fromJson(const Json &object);
    bool operator==(const StaffMobileColumn &) const = default;
};

/// How a generic module screen lists its records.
struct StaffMobileListUi {
    QString operation;
    QString itemId = QStringLiteral("id");
    QString titleField;
    QStringList subtitleFields;
    QString emptyLabel = QStringLiteral("No hay registros.");
    std::vector<StaffMobileColumn> columns;
    [[nodiscard]] static StaffMobileListUi fromJson(const Json &object);
    bool operator==(const StaffMobileListUi &) const = default;
};

struct StaffMobileFieldOption {
    QString value;
    QString label;
    bool operator==(const StaffMobileFieldOption &) const = default;
};

struct StaffMobileField {
    QString key;
    QString label;
    QString type = QStringLiteral("text");
    bool required = false;
    std::vector<StaffMobileFieldOption> options;
    [[nodiscard]] static StaffMobileField fromJson(const Json &object);
    bool operator==(const StaffMobileField &) const = default;
};

/// How a generic module screen edits a record.
struct StaffMobileFormUi {
    QString saveOperation;
    QString submitLabel = QStringLiteral("Guardar");
    std::vector<StaffMobileField> fields;
    [[nodiscard]] static StaffMobileFormUi fromJson(const Json &object);
    bool operator==(const StaffMobileFormUi &) const = default;
};

/// A module the server describes for this tenant and user. Reading never fails: odd or
/// missing values take their defaults and unusable entries are dropped.
struct StaffMobileModule {
    QString slug;
    qint64 version = 1;
    QString title = QStringLiteral("Módulo");
    QString icon = QStringLiteral("extension");
    QString screenType;
    std::vector<StaffMobileOperation> operations;
    std::optional<StaffMobileListUi> list;
    std::optional<StaffMobileFormUi> form;

    /// True when an operation with exactly this id lists the method (compared in upper case).
    [[nodiscard]] bool allows(const QString &operationId, const QString &method) const;
    /// The saving method of an operation: POST, PUT or PATCH first, else its first method.
    [[nodiscard]] std::optional<QString> methodFor(const QString &operationId) const;
    [[nodiscard]] static StaffMobileModule fromJson(const Json &object);
    bool operator==(const StaffMobileModule &) const = default;
};

/// One entry of the staff directory.
struct StaffMember {
    qint64 id = 0;
    QString name;
    QString email;
    [[nodiscard]] static StaffMember fromJson(const Json &object);
    bool operator==(const StaffMember &) const = default;
};
