#include "demo_dashboard.h"

namespace test_support::demo_dashboard {

Json chatOnlyCapabilities()
{
    return Json{{"chat", {{"read", true}, {"post", true}}}};
}

Json calendar(QDate today)
{
    const auto at = [today](int days, const char *time) {
        return json::ss(today.addDays(days).toString(Qt::ISODate)) + time;
    };
    return Json{{"items", Json::array({
                              Json{{"id", "event:31"},
                                   {"title", "Visita a Ferretería López"},
                                   {"start_at", at(0, "T10:00:00")},
                                   {"end_at", at(0, "T11:00:00")}},
                              Json{{"id", "event:32"},
                                   {"title", "Llamada de seguimiento con Acme Logística"},
                                   {"start_at", at(0, "T16:30:00")}},
                              Json{{"id", "event:33"}, {"title", "Revisión sin hora"}, {"start_at", "pronto"}},
                              Json{{"id", "task:7"}, {"title", "Preparar la oferta de Panadería Sol"},
                                   {"start_at", at(1, "T09:00:00")}},
                              Json{{"id", "event:34"}, {"title", "Reunión de equipo"},
                                   {"start_at", at(6, "T09:30:00")}},
                          })}};
}

} // namespace test_support::demo_dashboard
