// campaign_sweep: plays every campaign level from both sides headless with simple armies and
// prints the tuning table (bench/README.md keeps the last one).
//
// For each level and side, at difficulty option 0 and multiplier 1 (a new player's), it fills
// the grid with each single unit type the money allows and attacks; the table shows the enemy's
// strength, the budget, the best single type and whether it wins, and whether the first unit
// type alone wins. Level 1 is also played with the first type at every difficulty option.
//
//   campaign_sweep [--jobs N] [--from N] [--to N]
//
// Battles run in child processes (the game's state is per process), N at a time.
#include "content/levels/CampaignLevels.h"
#include "content/levels/CampaignTrial.h"
#include "engine/core/Log.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Task {
    content::CampaignTrial trial;
    content::CampaignTrialResult result;
    bool ok = false;
    std::string error;
};

std::string Encode(const content::CampaignTrialResult& r) {
    char buf[512];
    std::snprintf(buf, sizeof buf, "%s\t%d\t%d\t%d\t%lld\t%lld\t%lld\t%lld\t%s\t%.2f\t%d\t%d", r.unitName.c_str(),
                  r.budget, r.bought, r.enemyCount, static_cast<long long>(r.enemyHealth),
                  static_cast<long long>(r.enemyDamage), static_cast<long long>(r.ownHealth),
                  static_cast<long long>(r.ownDamage), r.winner.empty() ? "-" : r.winner.c_str(), r.seconds,
                  r.allyAlive, r.enemyAlive);
    return buf;
}

bool Decode(const std::string& line, content::CampaignTrialResult& r) {
    char unit[128], winner[16];
    long long eh, ed, oh, od;
    if (std::sscanf(line.c_str(), "%127[^\t]\t%d\t%d\t%d\t%lld\t%lld\t%lld\t%lld\t%15s\t%lf\t%d\t%d", unit, &r.budget,
                    &r.bought, &r.enemyCount, &eh, &ed, &oh, &od, winner, &r.seconds, &r.allyAlive,
                    &r.enemyAlive) != 12)
        return false;
    r.unitName = unit;
    r.winner = std::strcmp(winner, "-") == 0 ? "" : winner;
    r.enemyHealth = eh, r.enemyDamage = ed, r.ownHealth = oh, r.ownDamage = od;
    return true;
}

// Runs the tasks in child processes, `jobs` at a time, and fills in their results.
void RunAll(std::vector<Task>& tasks, int jobs) {
    struct Child {
        pid_t pid;
        int fd;
        size_t task;
    };
    std::vector<Child> running;
    size_t next = 0, done = 0;
    while (next < tasks.size() || !running.empty()) {
        while (next < tasks.size() && int(running.size()) < jobs) {
            int fds[2];
            if (pipe(fds) != 0) {
                std::perror("pipe");
                std::exit(1);
            }
            const pid_t pid = fork();
            if (pid == 0) {
                close(fds[0]);
                content::CampaignTrialResult r;
                std::string error;
                const std::string text = content::RunCampaignTrial(tasks[next].trial, r, error) ? "ok\t" + Encode(r)
                                                                                                 : "error\t" + error;
                (void)!write(fds[1], text.data(), text.size());
                _exit(0);
            }
            close(fds[1]);
            running.push_back({pid, fds[0], next++});
        }
        // The children finish in any order; take the first one that is done.
        int status = 0;
        const pid_t finished = wait(&status);
        auto it = std::find_if(running.begin(), running.end(), [&](const Child& c) { return c.pid == finished; });
        if (it == running.end()) continue;
        // Already waited for: read its output without waiting again.
        Child c = *it;
        running.erase(it);
        std::string text;
        char buf[1024];
        ssize_t n;
        while ((n = read(c.fd, buf, sizeof buf)) > 0) text.append(buf, size_t(n));
        close(c.fd);
        Task& t = tasks[c.task];
        if (text.rfind("ok\t", 0) == 0) t.ok = Decode(text.substr(3), t.result);
        else t.error = text.empty() ? "the battle process ended abnormally" : text;
        std::fprintf(stderr, "\r%zu/%zu battles", ++done, tasks.size());
    }
    std::fprintf(stderr, "\n");
}

// Better of two trials of the same level: a win over a loss, then more of the army left, then
// fewer enemies left.
bool Better(const content::CampaignTrialResult& a, const content::CampaignTrialResult& b) {
    const bool aw = a.winner == "ally", bw = b.winner == "ally";
    if (aw != bw) return aw;
    const double af = a.bought ? double(a.allyAlive) / a.bought : 0.0;
    const double bf = b.bought ? double(b.allyAlive) / b.bought : 0.0;
    if (aw) return af > bf;
    return a.enemyAlive < b.enemyAlive;
}

const char* Outcome(const content::CampaignTrialResult& r) {
    return r.winner == "ally" ? "wins" : r.winner == "enemy" ? "loses" : "draw";
}

}  // namespace

int main(int argc, char** argv) {
    int jobs = std::max(1u, std::thread::hardware_concurrency());
    int from = 1, to = 54;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "--jobs" || a == "--from" || a == "--to") && i + 1 < argc) {
            const int v = std::atoi(argv[++i]);
            (a == "--jobs" ? jobs : a == "--from" ? from : to) = v;
        } else {
            std::fprintf(stderr, "usage: campaign_sweep [--jobs N] [--from N] [--to N]\n");
            return 2;
        }
    }
    vx::Log::SetQuiet(true);
    const auto& status = content::CampaignLevels::DefaultStatus();
    if (!status.ok()) {
        std::fprintf(stderr, "campaign_sweep: %s\n", status.error().c_str());
        return 2;
    }

    // Every level and side with each type but the cannon (it needs a footprint of its own), and
    // Level 1 with the first type at the harder difficulty options.
    std::vector<Task> tasks;
    for (const content::CampaignLevel& l : content::CampaignLevels::Default().Levels()) {
        if (l.number < from || l.number > to) continue;
        for (const char* side : {"romans", "barbarians"}) {
            for (int rank = 0; rank < int(GlobalEnums::Rank::Cannon); ++rank) {
                Task t;
                t.trial.level = l.name;
                t.trial.side = side;
                t.trial.unit = GlobalEnums::Rank(rank);
                tasks.push_back(t);
            }
            if (l.number == 1)
                for (int d = 1; d <= 2; ++d) {
                    Task t;
                    t.trial.level = l.name;
                    t.trial.side = side;
                    t.trial.difficulty = d;
                    tasks.push_back(t);
                }
        }
    }
    RunAll(tasks, jobs);

    // One row per level and side.
    std::printf("| level | side | budget | enemy | enemy health x damage | best single type | result | first type alone |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    std::map<std::pair<std::string, std::string>, std::vector<const Task*>> rows;
    std::vector<std::pair<std::string, std::string>> order;
    int failures = 0;
    for (const Task& t : tasks) {
        if (!t.ok) {
            std::fprintf(stderr, "%s %s: %s\n", t.trial.level.c_str(), t.trial.side.c_str(), t.error.c_str());
            ++failures;
            continue;
        }
        if (t.trial.difficulty != 0) continue;
        auto key = std::make_pair(t.trial.level, t.trial.side);
        if (rows.find(key) == rows.end()) order.push_back(key);
        rows[key].push_back(&t);
    }
    for (const auto& key : order) {
        const std::vector<const Task*>& list = rows[key];
        const Task* best = list.front();
        const Task* first = nullptr;
        for (const Task* t : list) {
            if (Better(t->result, best->result)) best = t;
            if (t->trial.unit == GlobalEnums::Rank::Peasant) first = t;
        }
        const content::CampaignTrialResult& b = best->result;
        std::printf("| %s | %s | %d | %d | %lld x %lld = %.2fM | %d %s | %s, %d left, %.0f s | %s |\n", key.first.c_str(),
                    key.second.c_str(), b.budget, b.enemyCount, static_cast<long long>(b.enemyHealth),
                    static_cast<long long>(b.enemyDamage), double(b.enemyHealth) * double(b.enemyDamage) / 1e6,
                    b.bought, b.unitName.c_str(), Outcome(b), b.winner == "ally" ? b.allyAlive : b.enemyAlive,
                    b.seconds, first ? Outcome(first->result) : "-");
    }
    std::printf("\nLevel 1, the first type alone, by difficulty option:\n\n");
    for (const Task& t : tasks)
        if (t.ok && t.trial.level == "Level1" && t.trial.unit == GlobalEnums::Rank::Peasant)
            std::printf("- %s, difficulty %d: budget %d, %d %s against %d: %s, %d left\n", t.trial.side.c_str(),
                        t.trial.difficulty, t.result.budget, t.result.bought, t.result.unitName.c_str(),
                        t.result.enemyCount, Outcome(t.result),
                        t.result.winner == "ally" ? t.result.allyAlive : t.result.enemyAlive);
    return failures == 0 ? 0 : 1;
}
