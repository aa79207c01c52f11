#pragma once

#include "core/models/json.h"
#include "core/presentation/choice_option.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

/// One option of a described field: the value sent and the label shown.
struct FinanceOption
{
    /// Text form of "value"; empty when missing.
    QString value;
    /// Text form of "label", else of "value", else empty.
    QString label;

    [[nodiscard]] static FinanceOption fromJson(const Json &object);
    friend bool operator==(const FinanceOption &, const FinanceOption &) = default;
};

/// One record a form may refer to (a client, a prospect).
struct FinanceReference
{
    /// 0 when missing or no whole number.
    qint64 id = 0;
    QString label;

    [[nodiscard]] static FinanceReference fromJson(const Json &object);
    friend bool operator==(const FinanceReference &, const FinanceReference &) = default;
};

/// One described field of a form.
struct FinanceComposerField
{
    QString key;
    /// Text form of "label", else of "key", else empty.
    QString label;
    std::vector<FinanceOption> options;
    /// The field object as received, extras ("default_item", "tax_rates" …) included.
    Json raw = Json::object();

    [[nodiscard]] static FinanceComposerField fromJson(const Json &object);
    friend bool operator==(const FinanceComposerField &, const FinanceComposerField &) = default;
};

/// A finance form as the server describes it: heading, submit label, defaults, fields and the
/// records its choices offer.
struct FinanceComposerSchema
{
    /// "Nueva operación" only when missing or null (an empty title stays empty).
    QString title;
    /// "Guardar" only when missing or null.
    QString submitLabel;
    /// The "defaults" object; an empty object when it is none.
    Json defaults = Json::object();
    std::vector<FinanceComposerField> fields;
    /// The lists under "references" by key; only ids above 0 with a label that is not blank.
    std::map<QString, std::vector<FinanceReference>> references;

    [[nodiscard]] static FinanceComposerSchema fromJson(const Json &object);

    /// The first field with `key`; none when there is none.
    [[nodiscard]] std::optional<FinanceComposerField> field(const QString &key) const;
    /// The label of the field with `key`, else `fallback`.
    [[nodiscard]] QString labelOr(const QString &key, const QString &fallback) const;
    /// The references under `key`; empty when there are none.
    [[nodiscard]] std::vector<FinanceReference> reference(const QString &key) const;

    friend bool operator==(const FinanceComposerSchema &, const FinanceComposerSchema &) = default;
};

/// The client and prospect choices of the finance editors.
namespace finance_choice {
/// `none` (the value "") first, then each reference with its id as the value.
[[nodiscard]] QList<ChoiceOption> referenceOptions(const QString &none,
                                                   const std::vector<FinanceReference> &references);
/// The value a choice shows for `selected`: its id when a reference has it, else "" (the
/// `none` option), though the editor keeps and sends the id either way.
[[nodiscard]] QString shown(const std::optional<qint64> &selected,
                            const std::vector<FinanceReference> &references);
/// A choice of client or prospect: the two exclude each other, so choosing one id forgets the
/// other kind's; "" chooses none of that kind and leaves the other as it was.
void choose(std::optional<qint64> &chosen, std::optional<qint64> &other, const QString &value);
} // namespace finance_choice
