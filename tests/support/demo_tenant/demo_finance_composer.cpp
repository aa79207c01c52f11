/*
 * Answers the two GET requests that describe finance forms, one for budgets and one for expenses,
 * and returns nothing for other requests so that the caller can try elsewhere. Each form is built
 * afresh per request as a JSON object with texts, defaults, fields and references, and is wrapped
 * in "schema". No state is kept between requests.
 */
#include "demo_finance_composer.h"

#include <QDate>

namespace test_support {

namespace {

Json field(const char *key, const char *label)
{
    return Json{{"key", key}, {"label", label}};
}

Json budgetForm()
{
    Json items = field("items", "Líneas del presupuesto");
    // The default line and tax rates go into this field before it is copied into the "fields"
    // array below; a later change to the local object would not reach the form.
    items["default_item"] = {{"concept", "Servicio técnico"},
                             {"qty", 1},
                             {"unit_price", 45.0},
                             {"tax_percent", 21},
                             {"line_discount_pct", 0}};
    // The default line's 21 has to stay among these rates to be one of the offered choices.
    items["tax_rates"] = Json::array({21, 10, 4, 0});
    Json form = Json::object();
    form["title"] = "Nuevo presupuesto";
    form["submit_label"] = "Guardar presupuesto";
    form["defaults"] = {{"footer_terms", "Validez de 30 días. Pago a 30 días desde la aceptación."},
                        {"valid_until", "2027-01-31"}};
    form["fields"] = Json::array({field("title", "Título del presupuesto"), field("client_id", "Cliente"),
                                  field("prospect_id", "Prospecto"), field("valid_until", "Válido hasta"),
                                  field("description", "Notas para el cliente"), items,
                                  field("footer_terms", "Condiciones")});
    // These client ids are the ones the demo invoices use (1 Talleres Soria, 2 Acme Logística, 3
    // Farmacia Centro).
    form["references"] = {{"clients", Json::array({{{"id", 1}, {"label", "Talleres Soria"}},
                                                   {{"id", 2}, {"label", "Acme Logística"}},
                                                   {{"id", 3}, {"label", "Farmacia Centro"}},
                                                   {{"id", 0}, {"label", "Cliente sin alta"}}})},
                          {"prospects", Json::array({{{"id", 4}, {"label", "García S.L."}},
                                                     {{"id", 5}, {"label", "Hostal Miramar"}}})}};
    return form;
}

Json expenseForm()
{
    Json category = field("category", "Categoría");
    category["options"] = Json::array({{{"value", "Viajes"}, {"label", "Viajes"}},
                                       {{"value", "Material"}, {"label", "Material"}},
                                       {{"value", "Dietas"}, {"label", "Dietas"}},
                                       {{"value", "General"}, {"label", "General"}}});
    Json lines = field("lines", "Líneas de gasto");
    // The amount is text here, while the budget's unit price is a number.
    lines["default_item"] = {{"title", "Peaje"}, {"category", "Viajes"}, {"amount", "4.50"}};
    Json form = Json::object();
    form["title"] = "Nuevo gasto";
    form["submit_label"] = "Guardar gasto";
    // The default category is one of the options above, and the date is today's at the time of the
    // request.
    form["defaults"] = {{"category", "Viajes"},
                        {"expense_date", QDate::currentDate().toString(Qt::ISODate).toStdString()}};
    form["fields"] =
        Json::array({field("title", "Concepto"), category, field("amount", "Importe"),
                     field("expense_date", "Fecha del gasto"), field("client_id", "Cliente (opcional)"),
                     field("prospect_id", "Prospecto (opcional)"), field("description", "Notas"), lines});
    // The ids follow the sample expenses, not the budget form: Talleres Soria is client 12 here
    // and 1 there, and Farmacia Centro is prospect 7.
    form["references"] = {
        {"clients",
         Json::array({{{"id", 12}, {"label", "Talleres Soria"}}, {{"id", 15}, {"label", "Panadería Ruiz"}}})},
        {"prospects",
         Json::array({{{"id", 7}, {"label", "Farmacia Centro"}}, {{"id", 5}, {"label", "Hostal Miramar"}}})}};
    return form;
}

} // namespace

std::optional<FakeResponse> demoFinanceComposer(const RecordedRequest &request)
{
    if (request.method != "GET")
        return std::nullopt;
    // The whole path is compared, so one with a query string or a trailing slash gets no answer.
    if (request.apiPath == QLatin1String("/staff/finance/composer/budget"))
        return FakeResponse::json(Json{{"schema", budgetForm()}});
    if (request.apiPath == QLatin1String("/staff/finance/composer/expense"))
        return FakeResponse::json(Json{{"schema", expenseForm()}});
    return std::nullopt;
}

} // namespace test_support
