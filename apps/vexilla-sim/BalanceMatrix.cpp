/*
 * Fights a grid of unit pairings in forked child processes and folds the scores into win rates.
 * RunMatrix registers the content and lists the priced ranks of both armies before the first fork,
 * so the children start with a copy of them. A child runs RunChild, which lays out two blocks
 * bought with the same budget and writes one line into its own pipe; Collect reads that line,
 * reaps the child and stores the score in the battle's slot. Memory is not shared after the fork,
 * so a score comes back through the pipe alone. The averages and the dominance check follow once
 * all battles are in, and the output is printed in one go.
 */
#include "apps/vexilla-sim/BalanceMatrix.h"

#include "apps/vexilla-sim/Scenario.h"
#include "apps/vexilla-sim/SimRunner.h"
#include "content/ArmyData.h"
#include "content/Content.h"
#include "engine/core/Parallel.h"
#include "engine/platform/Status.h"
#include "game/core/Army.h"
#include "game/core/GlobalEnums.h"
#include "game/core/Ranks.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <sstream>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace sim {

namespace {

// The name is what --units and the printed table use; the rank is what goes into a SoldierBlock.
// Units fills in prices above zero, and AddSoldiers relies on that when it divides by them.
struct UnitType {
    std::string name;  // English name of the record
    std::string rank;  // the rank a scenario names it by
    int price = 0;
};

// Price bands: line troops, veterans, commanders, siege engines.
struct Band {
    const char* name;
    int maxPrice;
};
// Limits are inclusive and must rise, because BandOf stops at the first one the price does not
// exceed. The huge last limit is what ends that search for expensive units.
constexpr Band kBands[] = {{"line (up to 15)", 15}, {"veterans (16 to 30)", 30}, {"commanders (31 to 80)", 80},
                           {"siege (over 80)", 1 << 30}};

// Index into kBands: a price of 30 passes the limit 15 and stops at 30, giving 1, while 31 gives 2
// and 81 gives 3.
size_t BandOf(int price) {
    size_t b = 0;
    while (price > kBands[b].maxPrice) ++b;
    return b;
}

// Appends the recruitable ranks of one army in rank order, which becomes the order of the table's
// rows or columns.
bool Units(const char* army, std::vector<UnitType>& out, std::string& error) {
    Army* a = ArmyData::Default().FindArmy(army);
    if (a == nullptr) {
        error = std::string("content: no army \"") + army + "\"";
        return false;
    }
    for (size_t r = 0; r < a->_AllRanks.size(); ++r) {
        const Ranks* rank = a->_AllRanks[r];
        // Empty slots and ranks without a price are left out; a price of zero would also break the
        // division in AddSoldiers.
        if (rank == nullptr || rank->_RecruitmentPrice <= 0) continue;
        UnitType u;
        u.name = rank->_LocalizedNames.empty() ? rank->_Name : rank->_LocalizedNames.front();
        // The slot number doubles as the enum value, so r has to count the skipped slots too.
        u.rank = RankName(static_cast<GlobalEnums::Rank>(r));
        u.price = rank->_RecruitmentPrice;
        out.push_back(u);
    }
    return true;
}

// One side's soldiers: as many as the budget buys, in ranks of ten facing the enemy.
void AddSoldiers(Scenario& s, Side side, const UnitType& unit, int budget) {
    // Whole soldiers only, but at least one even when the price exceeds the budget. With a budget
    // of 600 and a price of 26 this gives 23.
    const int count = std::max(1, budget / unit.price);
    const int columns = std::min(count, 10);
    const float x = side == Side::Ally ? -20.0f : 20.0f;
    SoldierBlock block;
    block.side = side;
    block.unit = unit.rank;
    block.yaw = side == Side::Ally ? 90.0f : 270.0f;
    block.spacing = 2.5f;
    block.columns = columns;
    // Full rows only: 23 soldiers in 10 columns make 2 rows, and the remaining 3 go into a block
    // of their own below.
    block.rows = count / columns;
    block.x = x;
    s.soldiers.push_back(block);
    if (const int rest = count % columns; rest > 0) {
        SoldierBlock last = block;
        last.rows = 1;
        last.columns = rest;
        // Puts the short row one spacing behind the last full one, away from the enemy. Two rows
        // stand 1.25 either side of x, so the next belongs at (1 + 0.5) * 2.5 = 3.75 behind it:
        // -23.75 for the ally, 23.75 for the enemy.
        last.x = x + (side == Side::Ally ? -1.0f : 1.0f) * (float(block.rows) * 0.5f + 0.5f) * block.spacing;
        s.soldiers.push_back(last);
    }
}

// One cell entry of the grid. The two indexes point into the unit lists as they are after the
// --units filter, so those lists must not change once battles exist.
struct Battle {
    size_t roman = 0, tribal = 0;
    bool romansAlly = true;
    uint64_t seed = 1;
    // result
    double romanScore = 0.0;  // 1 win, 0.5 time out, 0 loss
};

// Runs one battle in this process and writes "score" or "!error" to fd.
[[noreturn]] void RunChild(const Battle& b, const std::vector<UnitType>& romans, const std::vector<UnitType>& tribes,
                           const MatrixOptions& o, int fd) {
    vx::SetWorkerCount(1);
    Scenario s;
    s.mapSize = 160.0f;
    s.maxSeconds = o.maxSeconds;
    s.allyArmy = b.romansAlly ? ArmyData::kRomans : ArmyData::kBarbarians;
    // The unit type follows the army, not the side: when the tribes are the ally, the two lists
    // swap places here and in the next call.
    AddSoldiers(s, Side::Ally, b.romansAlly ? romans[b.roman] : tribes[b.tribal], o.budget);
    AddSoldiers(s, Side::Enemy, b.romansAlly ? tribes[b.tribal] : romans[b.roman], o.budget);
    SimResult r;
    std::string error;
    std::string line;
    if (!RunBattle(s, b.seed, r, error)) {
        line = "!" + error;
    } else {
        // A winner that is neither side counts as half. The score is then turned to the Roman
        // view: if the tribes are the ally and win, allyScore is 1 and the line says 0.
        double allyScore = r.winner == "ally" ? 1.0 : r.winner == "enemy" ? 0.0 : 0.5;
        line = std::to_string(b.romansAlly ? allyScore : 1.0 - allyScore);
    }
    line += "\n";
    size_t done = 0;
    // A pipe may take less than was offered, so the rest is written again until the line is out or
    // the write fails. A line cut short lacks its newline, which Collect notices.
    while (done < line.size()) {
        const ssize_t n = write(fd, line.data() + done, line.size() - done);
        if (n <= 0) break;
        done += size_t(n);
    }
    // Leaves without running exit handlers or flushing stdio buffers, both of which were inherited
    // from the parent and belong to it.
    _exit(0);
}

// The parent's hold on one child: its process id and the read end of its pipe. Collect releases
// both, so it must be called once for each entry.
struct Running {
    pid_t pid;
    int fd;
    size_t battle;
};

// Blocks until the child has finished, then stores its score or returns false with the reason in
// `error`.
bool Collect(Running& r, std::vector<Battle>& battles, std::string& error) {
    std::string text;
    char buf[512];
    // The pipe is read to its end before waitpid: a child with more text than the pipe holds would
    // block in write, and waiting for it first would hang both processes.
    ssize_t n;
    while ((n = read(r.fd, buf, sizeof buf)) > 0) text.append(buf, size_t(n));
    close(r.fd);
    int status = 0;
    waitpid(r.pid, &status, 0);
    // The closing newline proves that the whole line arrived; a crash, a nonzero exit code or a
    // partial line ends here.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || text.empty() || text.back() != '\n') {
        error = "a battle of the table ended without a result (battle " + std::to_string(r.battle + 1) + ")";
        return false;
    }
    text.pop_back();
    // A leading '!' marks a message from RunBattle instead of a number.
    if (text[0] == '!') {
        error = text.substr(1);
        return false;
    }
    battles[r.battle].romanScore = std::stod(text);
    return true;
}

// Whole percent without the sign, so 0.75 becomes 75.
std::string Pct(double v) {
    char b[16];
    std::snprintf(b, sizeof b, "%.0f", v * 100.0);
    return b;
}

std::string JsonString(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// Four significant digits: two thirds becomes 0.6667.
std::string Num(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.4g", v);
    return b;
}

}  // namespace

int RunMatrix(const MatrixOptions& o, bool json) {
    // Prints the line and hands back the exit code, so a caller can report and return in one
    // statement.
    auto problem = [](const std::string& line) {
        std::fprintf(stderr, "vexilla-sim: %s\n", vx::PrintableLine(line).c_str());
        return 2;
    };
    std::string error;
    if (!content::RegisterContent(error)) return problem(error);
    std::vector<UnitType> romans, tribes;
    if (!Units(ArmyData::kRomans, romans, error) || !Units(ArmyData::kBarbarians, tribes, error)) return problem(error);
    if (!o.units.empty()) {
        std::vector<std::string> wanted;
        std::stringstream list(o.units);
        // Names are split at commas and not trimmed, so a blank after a comma becomes part of the
        // name and the lookup below must match it exactly.
        for (std::string name; std::getline(list, name, ',');) wanted.push_back(name);
        for (const std::string& name : wanted) {
            // A name has to exist in one of the armies, not in both; a misspelt one stops the run
            // before any battle starts.
            auto named = [&](const UnitType& u) { return u.name == name; };
            if (std::none_of(romans.begin(), romans.end(), named) && std::none_of(tribes.begin(), tribes.end(), named))
                return problem("--units: no unit type \"" + name + "\"");
        }
        // Filters in place, so rank order is kept whatever the order of the names in --units.
        auto keep = [&](std::vector<UnitType>& units) {
            units.erase(std::remove_if(units.begin(), units.end(),
                                       [&](const UnitType& u) { return std::find(wanted.begin(), wanted.end(), u.name) == wanted.end(); }),
                        units.end());
        };
        keep(romans);
        keep(tribes);
        if (romans.empty() || tribes.empty()) return problem("--units: name at least one type of each army");
    }

    // Pairings times two sides times seeds: 3 Roman and 4 tribal types with 3 seeds make 72
    // battles. Both sides of a pairing use the same seeds.
    std::vector<Battle> battles;
    for (size_t r = 0; r < romans.size(); ++r)
        for (size_t t = 0; t < tribes.size(); ++t)
            for (int side = 0; side < 2; ++side)
                for (int seed = 1; seed <= o.seeds; ++seed) battles.push_back({r, t, side == 0, uint64_t(seed), 0.0});

    const int jobs = o.jobs > 0 ? o.jobs : vx::DefaultWorkerCount();
    const auto start = std::chrono::steady_clock::now();
    // Text still buffered at a fork is copied into the child and could be printed twice, so both
    // streams are emptied first.
    std::fflush(stdout);
    std::fflush(stderr);
    std::vector<Running> running;
    size_t next = 0;
    bool failed = false;
    // Fills the free places with new children, then collects one. After a failure no new battle
    // starts, but the loop goes on until the running ones are collected.
    while ((next < battles.size() && !failed) || !running.empty()) {
        while (!failed && next < battles.size() && int(running.size()) < jobs) {
            int fds[2];
            if (pipe(fds) != 0) {
                error = "cannot start a battle (no pipe)";
                failed = true;
                break;
            }
            const pid_t pid = fork();
            if (pid < 0) {
                close(fds[0]);
                close(fds[1]);
                error = "cannot start a battle (no process)";
                failed = true;
                break;
            }
            if (pid == 0) {
                close(fds[0]);
                // Does not return, so a child cannot go on with the parent's loop and fork battles
                // of its own.
                RunChild(battles[next], romans, tribes, o, fds[1]);
            }
            // Collect sees the end of the pipe only when no process holds its write end. Closing
            // it before the next fork also keeps later children from inheriting it.
            close(fds[1]);
            running.push_back({pid, fds[0], next});
            ++next;
        }
        // Reached with nothing running when the very first start fails; there is no front element
        // to take then.
        if (running.empty()) break;
        // The oldest first: results are read in order, so the table does not depend on timing.
        Running r = running.front();
        running.erase(running.begin());
        std::string e;
        // Collect comes first in the condition so that children are still drained and reaped after
        // a failure. The first error is the one reported.
        if (!Collect(r, battles, e) && !failed) {
            error = e;
            failed = true;
        }
    }
    // Nothing has gone to stdout yet, so a failed run leaves no partial table.
    if (failed) return problem(error);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    // Roman win rate per pairing, and each type's over all its battles.
    const size_t R = romans.size(), T = tribes.size();
    std::vector<std::vector<double>> rate(R, std::vector<double>(T, 0.0));
    // Battles per pairing. With 3 seeds that is 6, so four wins, one time out and one loss give
    // 4.5 / 6 = 0.75.
    const double perPair = 2.0 * o.seeds;
    for (const Battle& b : battles) rate[b.roman][b.tribal] += b.romanScore / perPair;
    std::vector<double> romanAll(R, 0.0), tribalAll(T, 0.0);
    for (size_t r = 0; r < R; ++r)
        for (size_t t = 0; t < T; ++t) {
            // A plain mean over the opposing types, each with equal weight; the tribal figure uses
            // the complement of the Roman rate.
            romanAll[r] += rate[r][t] / double(T);
            tribalAll[t] += (1.0 - rate[r][t]) / double(R);
        }
    // A type dominates its band when it beats every opposing type of the band by kDominance.
    struct Dominant {
        std::string unit;
        size_t band;
        double lowest;
    };
    std::vector<Dominant> dominant;
    // `rateAgainst` takes an index into `others` and returns the checked type's own win rate, so
    // one check serves both armies.
    auto check = [&](const std::string& name, int price, const std::vector<UnitType>& others, auto rateAgainst) {
        const size_t band = BandOf(price);
        // Lies above any real rate. If no opponent shares the band it stays at 2 and the test
        // below rejects the type, instead of calling it dominant over nobody.
        double lowest = 2.0;
        for (size_t i = 0; i < others.size(); ++i)
            if (BandOf(others[i].price) == band) lowest = std::min(lowest, rateAgainst(i));
        if (lowest <= 1.0 && lowest >= kDominance) dominant.push_back({name, band, lowest});
    };
    for (size_t r = 0; r < R; ++r) check(romans[r].name, romans[r].price, tribes, [&](size_t t) { return rate[r][t]; });
    // The rates are stored from the Roman view, so the tribes need the complement and the index
    // order turned round.
    for (size_t t = 0; t < T; ++t) check(tribes[t].name, tribes[t].price, romans, [&](size_t r) { return 1.0 - rate[r][t]; });

    std::ostringstream out;
    if (json) {
        auto names = [&](const std::vector<UnitType>& units) {
            std::string s = "[";
            for (size_t i = 0; i < units.size(); ++i) s += (i ? ", " : "") + JsonString(units[i].name);
            return s + "]";
        };
        auto prices = [&](const std::vector<UnitType>& units) {
            std::string s = "[";
            for (size_t i = 0; i < units.size(); ++i) s += (i ? ", " : "") + std::to_string(units[i].price);
            return s + "]";
        };
        auto list = [&](const std::vector<double>& v) {
            std::string s = "[";
            for (size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + Num(v[i]);
            return s + "]";
        };
        // Job count and wall time are left out here, so the JSON does not vary with how the
        // battles were spread over processes.
        out << "{\"budget\": " << o.budget << ", \"seeds\": " << o.seeds << ", \"battles\": " << battles.size()
            << ", \"max_seconds\": " << Num(o.maxSeconds) << ",\n \"romans\": " << names(romans)
            << ", \"roman_prices\": " << prices(romans) << ",\n \"barbarians\": " << names(tribes)
            << ", \"barbarian_prices\": " << prices(tribes) << ",\n \"roman_win_rate\": [";
        for (size_t r = 0; r < R; ++r) out << (r ? ",\n   " : "") << list(rate[r]);
        out << "],\n \"roman_overall\": " << list(romanAll) << ", \"barbarian_overall\": " << list(tribalAll)
            << ",\n \"dominant\": [";
        for (size_t i = 0; i < dominant.size(); ++i)
            out << (i ? ", " : "") << "{\"unit\": " << JsonString(dominant[i].unit) << ", \"band\": "
                << JsonString(kBands[dominant[i].band].name) << ", \"lowest_win_rate\": " << Num(dominant[i].lowest) << "}";
        out << "]}\n";
    } else {
        // The six extra places hold a space, two brackets and a price of three digits after the
        // longest name.
        size_t width = 12;
        for (const UnitType& u : romans) width = std::max(width, u.name.size() + 6);
        out << "Win rate (%) of the Roman type (row) against the tribal type (column) at " << o.budget
            << " recruitment money a side;\n" << o.seeds << " seeds, each pairing with either army as the player's side, "
            << battles.size() << " battles; a battle out of time counts half.\n\n";
        out << std::string(width, ' ');
        for (const UnitType& u : tribes) {
            // Cut to 9 characters so that a 10-wide column keeps at least one blank between
            // headings.
            std::string head = u.name.substr(0, 9);
            out << std::string(10 - head.size(), ' ') << head;
        }
        out << "   all\n" << std::string(width, ' ');
        for (const UnitType& u : tribes) {
            const std::string price = "(" + std::to_string(u.price) + ")";
            out << std::string(10 - price.size(), ' ') << price;
        }
        out << "\n";
        for (size_t r = 0; r < R; ++r) {
            const std::string label = romans[r].name + " (" + std::to_string(romans[r].price) + ")";
            out << label << std::string(width - label.size(), ' ');
            for (size_t t = 0; t < T; ++t) {
                const std::string cell = Pct(rate[r][t]);
                out << std::string(10 - cell.size(), ' ') << cell;
            }
            const std::string all = Pct(romanAll[r]);
            out << std::string(6 - all.size(), ' ') << all << "\n";
        }
        // The bottom row shows the tribes' own rate, not a mean of the cells above: a column
        // averaging 30 ends in 70.
        out << "all" << std::string(width - 3, ' ');
        for (size_t t = 0; t < T; ++t) {
            const std::string cell = Pct(tribalAll[t]);
            out << std::string(10 - cell.size(), ' ') << cell;
        }
        out << "   (tribal win rate)\n\n";
        out << "Price bands: ";
        for (size_t b = 0; b < std::size(kBands); ++b) out << (b ? ", " : "") << kBands[b].name;
        out << ".\n";
        if (dominant.empty()) {
            out << "No unit type dominates its price band (wins " << Pct(kDominance)
                << "% or more against every type of the other army in its band).\n";
        } else {
            for (const Dominant& d : dominant)
                out << d.unit << " dominates the " << kBands[d.band].name << " band: it wins at least " << Pct(d.lowest)
                    << "% against every type of the other army there.\n";
        }
        char timing[96];
        std::snprintf(timing, sizeof timing, "(%d battles at once, %.1f s)\n", jobs, wall);
        out << timing;
    }
    std::fputs(out.str().c_str(), stdout);
    return 0;
}

}  // namespace sim
