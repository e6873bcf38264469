// The game's own data files, read once, for fuzz targets that vary one file and keep the rest.
#pragma once

#include "content/ArmyData.h"
#include "engine/platform/DataDirectory.h"
#include "engine/platform/Json.h"

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace vxfuzz {

inline const std::string& RealFile(const std::string& relative) {
    static std::map<std::string, std::string> files;
    auto it = files.find(relative);
    if (it == files.end()) {
        std::string text;
        if (!vx::ReadWholeFile(std::string(VX_CONTENT_DIR) + "/" + relative, text)) std::abort();
        it = files.emplace(relative, std::move(text)).first;
    }
    return it->second;
}

// units.json without the records' language lists (the bulk of the file): the same records for
// the army checks at a tenth of the text to read per input.
inline const std::string& ShortUnits() {
    static const std::string text = [] {
        vx::JsonDocument doc;
        if (!vx::JsonDocument::Parse(RealFile("units.json"), "units.json", doc)) std::abort();
        const vx::JsonValue units = doc.At("/units");
        std::string out = "{\"units\": [";
        for (size_t i = 0; i < units.Size(); ++i) {
            const vx::JsonValue record = units.Element(i);
            out += i ? ",\n{" : "\n{";
            bool first = true;
            for (const std::string& key : record.Keys()) {
                if (key.rfind("localized_", 0) == 0) continue;
                out += (first ? "" : ", ") + vx::FormatJsonString(key) + ": " + record.Member(key).Text();
                first = false;
            }
            out += "}";
        }
        return out + "]}\n";
    }();
    return text;
}

inline const std::vector<ArmyData::ArmyText>& RealArmies() {
    static const std::vector<ArmyData::ArmyText> armies = {
        {"romans", "armies/romans.json", RealFile("armies/romans.json")},
        {"barbarians", "armies/barbarians.json", RealFile("armies/barbarians.json")},
    };
    return armies;
}

}  // namespace vxfuzz
