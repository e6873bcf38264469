#pragma once
// SaveGame: writes the persistent subset of SavedValues to the preference store and reads it
// back. It is the only code that touches the preference store, so its key table is the
// complete list of the game's preference keys.
//
// - Save() writes every scalar in table order, then the slot lists element by element, then
//   the four per-unit-type arrays, and flushes the store to disk.
// - Load() reads the same keys in the same order; a missing key gives the field's default
//   (0 for the run counters, tutorial, rating and gold; the current value for the rest).
// - List and array element keys are the prefix followed by the index in decimal
//   ("UsSlotUnitsKey0"). Counts come from the lists in memory.

#include <cstdint>
#include <string>
#include <vector>

class SaveGame {
public:
    SaveGame() = delete;

    static void Save();
    static void Load();

    // One entry the save writes: its key, its kind (integer or float) and its value.
    struct Entry {
        std::string key;
        bool isFloat = false;
        int32_t intValue = 0;
        float floatValue = 0.0f;
    };
    // The entries Save() would write now, in write order. Cost: one string per key.
    static std::vector<Entry> Entries();
};
