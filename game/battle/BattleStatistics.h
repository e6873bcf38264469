#pragma once
// BattleStatistics: what a battle leaves for its report - when it began and ended, who fell (per
// side and unit type), the kills the player made in first person, and each side's strength
// (soldiers alive) sampled at the battle's start, at every battle-end check and at the end.
// Kept by the battle-end checker; read by the report panel and the run report.

#include <cstdint>
#include <vector>

struct Ranks;

struct StrengthSample {
    double seconds = 0.0;  // scene time of the sample
    int64_t ally = 0, enemy = 0;
};

// One unit type of a side: how many of it fell.
struct FallenLine {
    const Ranks* record = nullptr;  // the unit type (null: soldiers without a record)
    int64_t fallen = 0;
};

class BattleStatistics {
public:
    // The battle starts at `now` with the sides' strengths; later calls change nothing.
    void Begin(double now, int64_t ally, int64_t enemy);
    bool HasBegun() const { return begun_; }
    // A strength sample while the battle runs (ignored before Begin and after End).
    void Sample(double now, int64_t ally, int64_t enemy);
    // The battle ended at `now`: the last sample. Later calls change nothing.
    void End(double now, int64_t ally, int64_t enemy);
    bool HasEnded() const { return ended_; }

    // A soldier of the player's side (`allySide`) or of the enemy fell.
    void NoteFallen(bool allySide, const Ranks* record);
    // The player, fighting in first person, killed an enemy.
    void NoteFirstPersonKill() { ++firstPersonKills_; }

    // Seconds from the start to the end (to `now` while the battle runs); 0 before the start.
    double Duration(double now) const;
    int64_t FirstPersonKills() const { return firstPersonKills_; }
    const std::vector<FallenLine>& Fallen(bool allySide) const { return allySide ? allyFallen_ : enemyFallen_; }
    int64_t FallenTotal(bool allySide) const;
    const std::vector<StrengthSample>& Strength() const { return samples_; }
    double StartSeconds() const { return start_; }

private:
    bool begun_ = false, ended_ = false;
    double start_ = 0.0, end_ = 0.0;
    int64_t firstPersonKills_ = 0;
    std::vector<FallenLine> allyFallen_, enemyFallen_;  // in order of the first fallen of each type
    std::vector<StrengthSample> samples_;
};
