/*
 * Fixed answers for one module of the demo tenant: a descriptor whose slug is the path segment of
 * the board, and the board itself as literal JSON.
 */
#include "demo_energy.h"

namespace demo_energy {

Json module()
{
    return Json{{"slug", "energia"},
                {"version", 1},
                {"title", "Energía"},
                {"icon", "bolt"},
                {"screen_type", "energy_contracts_v1"},
                {"operations", Json::array()}};
}

Json board()
{
    // The entries are uneven on purpose: 32 has a boolean "blocked", 33 the text "true" and no
    // reference, 34 neither customer, reference nor company.
    return Json::parse(R"({"data": {"scope_label": "Cartera de Madrid", "items": [
        {"id": 31, "customer": "Panadería Ruiz", "service": "Electricidad 3.0TD", "status": "Activo",
         "reference": "ES-0031-2291-AB", "company": "Luz del Norte", "started_at": "2025-03-01"},
        {"id": 32, "customer": "Talleres Soria", "service": "Gas natural RL.2", "status": "Impago",
         "reference": "ES-0217-8810-GN", "company": "Gas Meseta", "blocked": true},
        {"id": 33, "customer": "Farmacia Centro", "service": "Electricidad 2.0TD", "status": "En revisión",
         "company": "Luz del Norte", "blocked": "true"},
        {"id": 34, "service": "Electricidad 2.0TD", "status": "Pendiente de firma"}
    ]}})");
}

} // namespace demo_energy
