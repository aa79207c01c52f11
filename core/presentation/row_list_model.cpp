#include "row_list_model.h"

namespace {

// Which entries of `sequence` (distinct values) make up one longest increasing run.
std::vector<bool> longestIncreasingRun(const std::vector<int> &sequence)
{
    // tails[k]: the entry ending the run of length k + 1 with the smallest last value so far.
    std::vector<int> tails;
    std::vector<int> previous(sequence.size(), -1);
    for (int i = 0; i < int(sequence.size()); ++i) {
        const int value = sequence[std::size_t(i)];
        const auto place = std::lower_bound(tails.begin(), tails.end(), value, [&](int entry, int v) {
            return sequence[std::size_t(entry)] < v;
        });
        if (place != tails.begin())
            previous[std::size_t(i)] = *(place - 1);
        if (place == tails.end())
            tails.push_back(i);
        else
            *place = i;
    }
    std::vector<bool> inRun(sequence.size(), false);
    for (int i = tails.empty() ? -1 : tails.back(); i >= 0; i = previous[std::size_t(i)])
        inRun[std::size_t(i)] = true;
    return inRun;
}

} // namespace

RowListModelBase::UpdatePlan RowListModelBase::planUpdate(const std::vector<int> &newToOld, int oldCount)
{
    using Kind = Step::Kind;
    UpdatePlan plan;
    const auto add = [&plan](Step step) {
        plan.steps.push_back(step);
        return plan.steps.size() <= maxSteps;
    };
    const auto reset = [] { return UpdatePlan{true, {}}; };

    const int newCount = int(newToOld.size());
    std::vector<int> oldToNew(std::size_t(oldCount), -1);
    for (int j = 0; j < newCount; ++j) {
        if (newToOld[std::size_t(j)] >= 0)
            oldToNew[std::size_t(newToOld[std::size_t(j)])] = j;
    }

    // Gone rows leave first, the last run first, so that the positions before it still hold.
    for (int i = oldCount - 1; i >= 0;) {
        if (oldToNew[std::size_t(i)] >= 0) {
            --i;
            continue;
        }
        const int last = i;
        while (i >= 0 && oldToNew[std::size_t(i)] < 0)
            --i;
        if (!add({Kind::Remove, i + 1, last, 0}))
            return reset();
    }

    // The kept rows as they now stand, each by its place among the kept rows of the new list.
    std::vector<int> rankOfNew(std::size_t(newCount), -1);
    int kept = 0;
    for (int j = 0; j < newCount; ++j) {
        if (newToOld[std::size_t(j)] >= 0)
            rankOfNew[std::size_t(j)] = kept++;
    }
    std::vector<int> rankAt;
    rankAt.reserve(std::size_t(kept));
    for (int i = 0; i < oldCount; ++i) {
        if (oldToNew[std::size_t(i)] >= 0)
            rankAt.push_back(rankOfNew[std::size_t(oldToNew[std::size_t(i)])]);
    }
    const std::vector<bool> staysAt = longestIncreasingRun(rankAt);
    std::vector<bool> stays(std::size_t(kept), false);
    std::vector<int> positionOf(std::size_t(kept), 0);
    for (int p = 0; p < kept; ++p) {
        stays[std::size_t(rankAt[std::size_t(p)])] = staysAt[std::size_t(p)];
        positionOf[std::size_t(rankAt[std::size_t(p)])] = p;
    }

    // In the new order, each row that does not stay goes right after the one before it, with
    // the rows that follow it in both orders.
    for (int rank = 0; rank < kept;) {
        if (stays[std::size_t(rank)]) {
            ++rank;
            continue;
        }
        const int first = positionOf[std::size_t(rank)];
        int length = 1;
        while (rank + length < kept && !stays[std::size_t(rank + length)] &&
               positionOf[std::size_t(rank + length)] == first + length)
            ++length;
        const int destination = rank == 0 ? 0 : positionOf[std::size_t(rank - 1)] + 1;
        if (destination < first || destination > first + length) {
            if (!add({Kind::Move, first, first + length - 1, destination}))
                return reset();
            const auto at = [&rankAt](int p) { return rankAt.begin() + std::ptrdiff_t(p); };
            int low = destination;
            int high = first + length;
            if (destination > first) {
                std::rotate(at(first), at(first + length), at(destination));
                low = first;
                high = destination;
            } else {
                std::rotate(at(destination), at(first), at(first + length));
            }
            for (int p = low; p < high; ++p)
                positionOf[std::size_t(rankAt[std::size_t(p)])] = p;
        }
        rank += length;
    }

    // New rows last, in order: the rows before each run already stand as the new list has them.
    for (int j = 0; j < newCount;) {
        if (newToOld[std::size_t(j)] >= 0) {
            ++j;
            continue;
        }
        const int first = j;
        while (j < newCount && newToOld[std::size_t(j)] < 0)
            ++j;
        if (!add({Kind::Insert, first, j - 1, 0}))
            return reset();
    }
    return plan;
}
