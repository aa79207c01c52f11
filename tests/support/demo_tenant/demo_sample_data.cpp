#include "demo_sample_data.h"

namespace test_support {

void seedSampleRecords(DemoRecordStore &store)
{
    // The client's support tickets: the list reads id, title, status and priority, the detail
    // its conversation. A new ticket is open, its first message the one it was sent with.
    store.add({
        .audience = QStringLiteral("portal"),
        .name = QStringLiteral("tickets"),
        .list = DemoKind::inDataItems,
        .newRecord =
            [](const Json &body) {
                return Json{
                    {"title", body.value("subject", Json(""))},
                    {"status", "open"},
                    {"priority", body.value("priority", Json("normal"))},
                    {"messages", Json::array({Json{{"is_staff_reply", false},
                                                   {"message_text", body.value("message", Json(""))}}})}};
            },
        .records =
            {
                Json{
                    {"id", 1},
                    {"title", "No puedo descargar la factura de marzo"},
                    {"status", "answered_staff"},
                    {"priority", "normal"},
                    {"messages",
                     Json::array(
                         {Json{{"is_staff_reply", false},
                               {"message_text", "Al pulsar en descargar la factura de marzo sale un error."}},
                          Json{{"is_staff_reply", true},
                               {"message_text", "Ya está corregido: prueba de nuevo, por favor."}}})}},
                Json{{"id", 2},
                     {"title", "Cambio de la dirección de envío"},
                     {"status", "open"},
                     {"priority", "low"},
                     {"messages",
                      Json::array(
                          {Json{{"is_staff_reply", false},
                                {"message_text", "Desde abril enviad los pedidos a la nueva tienda."}}})}},
            },
    });
}

} // namespace test_support
