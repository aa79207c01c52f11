// The workshop board with 5,000 repair orders: from the dashboard answer's text to a filled
// order list (parse, cards, list model), against parsing the same answer alone in the same run.
// The goal is at most twice the parse. Prints the medians and the ratio.
//
//   workshop_board_bench [rounds]

#include "core/models/json.h"
#include "features/workshop/workshop_tab.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int orderCount = 5000;

std::string answerText()
{
    Json items = Json::array();
    for (int i = 0; i < orderCount; ++i)
        items.push_back(Json{{"id", i + 1},
                             {"plate", json::ss(QStringLiteral("%1ABC").arg(1000 + i))},
                             {"client_name", json::ss(QStringLiteral("Cliente número %1").arg(i % 400))},
                             {"status_label", i % 3 ? "En reparación" : "Esperando piezas"},
                             {"vehicle_label", "Seat León 1.5 TSI"},
                             {"promised_delivery_at", "2026-03-09 18:00:00"},
                             {"priority_label", i % 5 ? "Media" : "Urgente"},
                             {"pending_parts_count", i % 4}});
    Json counters{{"active", orderCount}, {"waiting_parts", 1250}, {"ready_delivery", 300},
                  {"due_today", 42},      {"unassigned", 77},      {"overdue", 12}};
    return Json{{"data", {{"counters", counters}, {"items", items}}}}.dump();
}

template <typename Step> qint64 median(int rounds, Step step)
{
    std::vector<qint64> times;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        step();
        times.push_back(timer.nsecsElapsed());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const std::string text = answerText();

    const qint64 parse = median(rounds, [&] {
        const std::optional<Json> answer = json::parse(text);
        if (!answer)
            std::abort();
    });
    const qint64 board = median(rounds, [&] {
        const std::optional<Json> answer = json::parse(text);
        const Json &items = answer->at("data").at("items");
        std::vector<WorkshopOrderRow> rows;
        rows.reserve(items.size());
        int position = 0;
        for (const Json &item : items)
            if (item.is_object())
                rows.push_back(WorkshopOrderRow::fromJson(item, position++));
        WorkshopOrderListModel model;
        model.setRows(std::move(rows));
        if (model.rowCount() != orderCount)
            std::abort();
    });
    std::printf("answer bytes:           %zu\n", text.size());
    std::printf("parse alone (median):   %.2f ms\n", double(parse) / 1e6);
    std::printf("answer to list model:   %.2f ms\n", double(board) / 1e6);
    std::printf("ratio:                  %.2f (goal <= 2.00)\n", double(board) / double(parse));
    return 0;
}
