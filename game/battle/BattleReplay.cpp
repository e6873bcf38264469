/*
 * Carries a battle to disk and back. SaveBattleReplay fills a Replay from the input journal and
 * the scene, FormatReplay turns it into JSON and the data directory stores it; ReadReplay loads a
 * file and hands its text to ParseReplay, which checks it field by field. The names and types
 * FormatReplay writes are those ParseReplay requires, so the two must change together. Input
 * events travel as ready JSON text, not as parsed items. Saving reports failure with an empty
 * string, reading with false and an error text.
 */
#include "game/battle/BattleReplay.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/RunJournal.h"
#include "engine/input/ScriptPlayer.h"
#include "engine/platform/DataDirectory.h"
#include "engine/platform/Json.h"
#include "game/battle/FactionController.h"
#include "game/battle/Soldier.h"
#include "game/core/GameController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

// Counts references that still lead to a soldier; emptied ones are skipped, and a missing side
// counts as 0.
int64_t Alive(const FactionController* side) {
    int64_t n = 0;
    if (side != nullptr)
        for (const auto& ref : side->_FactionSoldiers)
            if (ref.Get() != nullptr) ++n;
    return n;
}

std::string Num(double v) {
    char buf[40];
    // Seventeen significant digits are enough for a double to come back from text as exactly the
    // same value, which results compared with == depend on.
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// The number in "replay-NNNNNN.json", or -1.
long ReplayNumber(const std::string& name) {
    constexpr std::string_view prefix = "replay-", suffix = ".json";
    // The name must be longer than prefix and suffix together, 7 + 5 = 12 characters, so that at
    // least one digit is left between them and the substring length below cannot wrap around.
    if (name.size() <= prefix.size() + suffix.size() || name.rfind(prefix, 0) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return -1;
    const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    // At most nine digits are taken, so the value fits even a 32-bit long. For
    // "replay-000012.json" the digits are "000012" and the result is 12; signs and spaces are
    // refused, though strtol would accept them.
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::strtol(digits.c_str(), nullptr, 10);
}

}  // namespace

const char* ReplayBuild() {
#ifdef VX_BUILD_ID
    return VX_BUILD_ID;
#else
    return "vexilla-1";
#endif
}

// The winner comes from the caller, not from the counts. Without a hub both counts stay 0.
ReplayResult CurrentBattleResult(vx::Scene& scene, bool allyWon) {
    ReplayResult r;
    r.winner = allyWon ? "ally" : "enemy";
    r.seconds = scene.GetTime().time;
    if (const GameController* hub = GameController::_I.Get()) {
        r.allyAlive = Alive(hub->_Ally.Get());
        r.enemyAlive = Alive(hub->_Enemy.Get());
    }
    return r;
}

std::string FormatReplay(const Replay& r) {
    std::string args = "[";
    // The separator goes before every item but the first, so the list has no trailing comma and an
    // empty one becomes "[]".
    for (size_t i = 0; i < r.arguments.size(); ++i) args += (i ? ", " : "") + vx::FormatJsonString(r.arguments[i]);
    args += "]";
    // Strings pass through FormatJsonString for quoting and escaping, but eventsJson is inserted
    // as it stands and must already be a valid JSON array. An empty one is written as "[]" to keep
    // the document readable.
    std::string out = "{\"format\": \"vexilla-replay\", \"version\": " + std::to_string(kReplayVersion) +
                      ", \"build\": " + vx::FormatJsonString(r.build) + ", \"seed\": " + std::to_string(r.seed) +
                      ",\n \"scene\": " + vx::FormatJsonString(r.scene) + ", \"arguments\": " + args +
                      ", \"frame_seconds\": " + Num(r.frameSeconds) + ", \"fixed_frames\": " +
                      (r.fixedFrames ? "true" : "false") + ", \"width\": " + std::to_string(r.width) +
                      ", \"height\": " + std::to_string(r.height) + ", \"frames\": " + std::to_string(r.frames) +
                      ",\n \"result\": {\"winner\": " + vx::FormatJsonString(r.result.winner) +
                      ", \"seconds\": " + Num(r.result.seconds) + ", \"ally_alive\": " +
                      std::to_string(r.result.allyAlive) + ", \"enemy_alive\": " + std::to_string(r.result.enemyAlive) +
                      "},\n \"events\": " + (r.eventsJson.empty() ? std::string("[]") : r.eventsJson) + "}\n";
    return out;
}

// Writes first and deletes afterwards, so a failed write costs no older replay.
std::string SaveBattleReplay(vx::Scene& scene, bool allyWon) {
    const vx::RunJournal& journal = vx::CurrentRunJournal();
    if (journal.frames <= 0) return "";  // not an app run: nothing to run again
    Replay r;
    r.build = ReplayBuild();
    r.seed = journal.seed;
    r.scene = journal.scene;
    r.arguments = journal.startArguments;
    r.frameSeconds = journal.frameTime;
    r.fixedFrames = journal.fixedFrames;
    r.width = journal.width;
    r.height = journal.height;
    r.frames = journal.frames;
    r.eventsJson = "[";
    // Each journal event is already JSON text; only the commas and line breaks between them are
    // added here.
    for (size_t i = 0; i < journal.events.size(); ++i) r.eventsJson += (i ? ",\n  " : "\n  ") + journal.events[i];
    r.eventsJson += "]";
    r.result = CurrentBattleResult(scene, allyWon);

    const vx::DataDirectory& data = vx::DataDirectory::Current();
    // What a replay cut short by a crash or a kill left behind goes first.
    data.RemoveStaleTemporariesIn(kReplayFolder);
    std::vector<vx::DirectoryEntry> entries;
    std::vector<long> numbers;
    // Folders and files whose names do not fit the pattern are left out, so they affect neither
    // the numbering nor the deletion below.
    if (data.IsDirectory(kReplayFolder) && data.List(kReplayFolder, entries))
        for (const vx::DirectoryEntry& e : entries)
            if (!e.isDirectory)
                if (long n = ReplayNumber(e.name); n >= 0) numbers.push_back(n);
    std::sort(numbers.begin(), numbers.end());
    // Numbering continues from the highest number found and does not fill gaps, so a higher number
    // means a newer replay. With 3 to 22 present, the next is 23.
    const long next = numbers.empty() ? 1 : numbers.back() + 1;
    char name[64];
    std::snprintf(name, sizeof name, "%s/replay-%06ld.json", kReplayFolder, next);
    if (vx::Status st = data.Write(name, FormatReplay(r)); !st) {
        vx::Log::Warning("replay not kept: " + st.error());
        return "";
    }
    // The oldest go once more than kReplaysKept are kept.
    numbers.push_back(next);
    // The new number is the highest, so the list is still sorted and the oldest come first. With
    // 21 numbers, i = 0 passes (0 + 20 < 21) and that file is deleted, while i = 1 ends the loop,
    // leaving 20.
    for (size_t i = 0; i + kReplaysKept < numbers.size(); ++i) {
        char old[64];
        std::snprintf(old, sizeof old, "%s/replay-%06ld.json", kReplayFolder, numbers[i]);
        data.Delete(old);
    }
    return name;
}

bool ParseReplay(const std::string& text, const std::string& fileName, Replay& out, std::string& error) {
    // Starts from defaults so nothing of an earlier replay remains. After a failure out may be
    // partly filled, so it is only to be used when the result is true.
    out = Replay{};
    // Checked before parsing, so the JSON parser is not given text above the limit of 16777216
    // bytes.
    if (text.size() > kMaxReplayBytes) {
        error = fileName + ": too large for a replay (" + std::to_string(text.size()) + " bytes, at most " +
                std::to_string(kMaxReplayBytes) + ")";
        return false;
    }
    vx::JsonDocument doc;
    if (vx::Status st = vx::JsonDocument::Parse(text, fileName, doc); !st) {
        error = st.error();
        return false;
    }
    const vx::JsonValue root = doc.Root();
    // Always returns false, so a check can report and leave in one statement. A field that is
    // absent has no position of its own, and the document's is used instead.
    auto bad = [&](const vx::JsonValue& v, const std::string& field, const std::string& what) {
        error = (v.Exists() ? v.Where() : doc.Where("")) + ": field \"" + field + "\": " + what;
        return false;
    };
    if (!root.IsObject()) return bad(root, "", "a replay is a JSON object");
    if (root.Member("format").GetString() != "vexilla-replay") return bad(root.Member("format"), "format", "not a replay");
    const vx::JsonValue version = root.Member("version");
    // Must match exactly: both older and newer versions are refused, and this happens before the
    // other fields are read.
    if (!version.IsInteger() || version.GetInteger() != kReplayVersion)
        return bad(version, "version", "replay version " + version.Text() + " is not " + std::to_string(kReplayVersion));
    auto str = [&](const char* field, std::string& v) {
        const vx::JsonValue m = root.Member(field);
        if (!m.IsString()) return bad(m, field, "expected a string");
        v = m.GetString();
        return true;
    };
    // Both limits are included, and v is written only once the value has passed.
    auto integer = [&](const vx::JsonValue& m, const char* field, int64_t lo, int64_t hi, int64_t& v) {
        if (!m.IsInteger() || m.GetInteger() < lo || m.GetInteger() > hi)
            return bad(m, field, "expected a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
        v = m.GetInteger();
        return true;
    };
    // Read as 64-bit values first; the range checks then make the later casts lossless, since
    // 16384 fits an int and a seed that is not negative fits uint64_t.
    int64_t seed = 0, width = 0, height = 0;
    if (!str("build", out.build) || !str("scene", out.scene)) return false;
    if (!integer(root.Member("seed"), "seed", 0, INT64_MAX, seed)) return false;
    out.seed = static_cast<uint64_t>(seed);
    if (!integer(root.Member("width"), "width", 1, 16384, width) || !integer(root.Member("height"), "height", 1, 16384, height))
        return false;
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    // The upper limit works out at 5184000 frames, and at least one frame is required.
    if (!integer(root.Member("frames"), "frames", 1, 60 * 60 * 60 * 24, out.frames)) return false;
    const vx::JsonValue frameSeconds = root.Member("frame_seconds");
    // Written as a negated range so that a NaN, which fails every comparison, is refused too.
    if (!frameSeconds.IsNumber() || !(frameSeconds.GetNumber() > 0.0 && frameSeconds.GetNumber() <= 1.0))
        return bad(frameSeconds, "frame_seconds", "expected seconds above 0, at most 1");
    out.frameSeconds = static_cast<float>(frameSeconds.GetNumber());
    const vx::JsonValue fixed = root.Member("fixed_frames");
    if (!fixed.IsBool()) return bad(fixed, "fixed_frames", "expected true or false");
    out.fixedFrames = fixed.GetBool();
    const vx::JsonValue args = root.Member("arguments");
    // The count is limited before the loop, so an overlong list is refused without copying any of
    // it.
    if (!args.IsArray() || args.Size() > 16) return bad(args, "arguments", "expected a list of at most 16 strings");
    for (size_t i = 0; i < args.Size(); ++i) {
        const vx::JsonValue a = args.Element(i);
        if (!a.IsString() || a.GetString().empty() || a.GetString().size() > 200)
            return bad(a, "arguments", "expected strings of 1 to 200 characters");
        out.arguments.push_back(a.GetString());
    }
    // Only the game's own start options may come back; nothing that writes files or reads others.
    for (size_t i = 0; i < out.arguments.size(); i += 2)
        if ((out.arguments[i] != "--level" && out.arguments[i] != "--side") || i + 1 >= out.arguments.size())
            return bad(args.Element(i), "arguments", "only --level NAME and --side NAME may be given");
    const vx::JsonValue result = root.Member("result");
    if (!result.IsObject()) return bad(result, "result", "expected an object");
    const vx::JsonValue winner = result.Member("winner");
    if (winner.GetString() != "ally" && winner.GetString() != "enemy") return bad(winner, "winner", "expected \"ally\" or \"enemy\"");
    out.result.winner = winner.GetString();
    const vx::JsonValue seconds = result.Member("seconds");
    // Infinity would pass the test for negative values, so finiteness is tested separately.
    if (!seconds.IsNumber() || !std::isfinite(seconds.GetNumber()) || seconds.GetNumber() < 0.0)
        return bad(seconds, "seconds", "expected seconds of 0 or more");
    out.result.seconds = seconds.GetNumber();
    if (!integer(result.Member("ally_alive"), "ally_alive", 0, 1000000, out.result.allyAlive) ||
        !integer(result.Member("enemy_alive"), "enemy_alive", 0, 1000000, out.result.enemyAlive))
        return false;
    const vx::JsonValue events = root.Member("events");
    if (!events.IsArray()) return bad(events, "events", "expected a list of input events");
    // Copied as text into out, which outlives the parsed document.
    out.eventsJson = events.Text();
    // This player exists only to check the events by the same rules as a script; it is dropped
    // afterwards and the text is what the replay keeps.
    vx::ScriptPlayer check;
    if (vx::Status st = vx::ScriptPlayer::Parse(out.eventsJson, fileName + " (events)", check); !st) {
        error = st.error();
        return false;
    }
    // These two event types are valid in a script, so the parser accepts them and they have to be
    // refused here.
    for (const vx::ScriptEvent& e : check.Events())
        if (e.event.type == vx::InputEventType::Click || e.event.type == vx::InputEventType::Quit)
            return bad(events, "events", "a replay holds the player's input only (no clicks by name, no quit)");
    return true;
}

bool ReadReplay(const std::string& path, Replay& out, std::string& error) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // Tested before the size is used: on an error file_size returns the largest possible value,
    // and a missing file would be reported as too large.
    if (ec) {
        error = path + ": cannot read the replay (" + ec.message() + ")";
        return false;
    }
    // Looking at the size first avoids loading a huge file into memory. ParseReplay repeats the
    // check on the text itself, which also covers callers that did not read a file.
    if (size > kMaxReplayBytes) {
        error = path + ": too large for a replay (" + std::to_string(size) + " bytes, at most " +
                std::to_string(kMaxReplayBytes) + ")";
        return false;
    }
    std::string text;
    if (vx::Status st = vx::ReadWholeFile(path, text); !st) {
        error = st.error();
        return false;
    }
    return ParseReplay(text, path, out, error);
}
