#include "game/battle/BattleStatistics.h"

#include "game/core/Ranks.h"

#include <algorithm>

void BattleStatistics::Begin(double now, int64_t ally, int64_t enemy) {
    if (begun_) return;
    begun_ = true;
    start_ = now;
    samples_.push_back({now, ally, enemy});
}

void BattleStatistics::Sample(double now, int64_t ally, int64_t enemy) {
    if (!begun_ || ended_) return;
    // One sample per moment: a second one at the same time replaces the first.
    if (!samples_.empty() && samples_.back().seconds >= now) {
        samples_.back() = {samples_.back().seconds, ally, enemy};
        return;
    }
    samples_.push_back({now, ally, enemy});
}

void BattleStatistics::End(double now, int64_t ally, int64_t enemy) {
    if (!begun_ || ended_) return;
    Sample(now, ally, enemy);
    ended_ = true;
    end_ = now;
}

void BattleStatistics::NoteFallen(bool allySide, const Ranks* record) {
    std::vector<FallenLine>& lines = allySide ? allyFallen_ : enemyFallen_;
    // Records live for the whole run, so a type is known by its record.
    auto it = std::find_if(lines.begin(), lines.end(), [&](const FallenLine& l) { return l.record == record; });
    if (it == lines.end()) it = lines.insert(lines.end(), FallenLine{record, 0});
    ++it->fallen;
}

double BattleStatistics::Duration(double now) const {
    if (!begun_) return 0.0;
    return std::max(0.0, (ended_ ? end_ : now) - start_);
}

int64_t BattleStatistics::FallenTotal(bool allySide) const {
    int64_t n = 0;
    for (const FallenLine& l : Fallen(allySide)) n += l.fallen;
    return n;
}
