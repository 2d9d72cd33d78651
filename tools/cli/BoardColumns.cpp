/*
 * Passes codes from one thread per board to a single printing thread, a row at a time. One mutex
 * and one condition variable cover all the columns: Add fills a column, End closes it, and
 * NextLine takes the front code of each column once LineReady holds. Every column must be ended at
 * last, failed boards included, or NextLine waits for ever.
 */
#include "tools/cli/BoardColumns.h"

#include <algorithm>

namespace tz4870 {

BoardColumns::BoardColumns(std::size_t boards) : columns(boards) {}

bool BoardColumns::Add(std::size_t board, const std::vector<std::int32_t>& codes,
                       const std::vector<std::int64_t>& stampsNs) {
    std::unique_lock guard(mutex);
    Column& column = columns[board];
    if (!column.firstStampNs && !stampsNs.empty()) column.firstStampNs = stampsNs.front();
    for (const std::int32_t code : codes) {
        // Checked for each code, so a block can stop midway: at 65535 held, one more goes in and
        // the next waits.
        changed.wait(guard, [&] { return stopped || column.codes.size() < kMostAhead; });
        if (stopped) return false;
        column.codes.push_back(code);
        // A block longer than kMostAhead would otherwise wait on its full column with the printing
        // thread still asleep.
        if (column.codes.size() == 1) changed.notify_all();
    }
    changed.notify_all();
    return !stopped;
}

void BoardColumns::End(std::size_t board) {
    {
        std::lock_guard guard(mutex);
        columns[board].ended = true;
    }
    changed.notify_all();
}

bool BoardColumns::LineReady() const {
    const bool everyOne = std::all_of(columns.begin(), columns.end(),
                                      [](const Column& c) { return !c.codes.empty() || c.ended; });
    return everyOne;
}

std::optional<std::vector<std::optional<std::int32_t>>> BoardColumns::NextLine() {
    std::unique_lock guard(mutex);
    changed.wait(guard, [this] { return LineReady(); });
    const bool anyCode =
        std::any_of(columns.begin(), columns.end(), [](const Column& c) { return !c.codes.empty(); });
    if (!anyCode) return std::nullopt;
    std::vector<std::optional<std::int32_t>> line;
    for (Column& column : columns) {
        if (column.codes.empty()) {
            line.emplace_back();
            continue;
        }
        line.emplace_back(column.codes.front());
        column.codes.pop_front();
    }
    guard.unlock();
    // Wakes all, since a single wake could reach a board whose column is still full.
    changed.notify_all();
    return line;
}

void BoardColumns::Stop() {
    {
        std::lock_guard guard(mutex);
        stopped = true;
    }
    changed.notify_all();
}

std::vector<std::optional<std::int64_t>> BoardColumns::FirstStamps() const {
    std::lock_guard guard(mutex);
    std::vector<std::optional<std::int64_t>> stamps;
    for (const Column& column : columns) stamps.push_back(column.firstStampNs);
    return stamps;
}

}  // namespace tz4870
