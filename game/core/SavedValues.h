#pragma once
// SavedValues: the process-wide store of the values that outlive a scene - the player's
// progress, the options, and the hand-over values by which one scene tells the next what to
// do. Static fields only; nothing creates instances. SaveGame mirrors the persistent subset to
// the preference store.
//
// Two campaign sides: the Us side (barbarians, _Faction = 1) and the Uk side (Romans,
// _Faction = 0). Every Us/Uk pair holds the same kind of value for the two sides; readers pick
// the member by _Faction (non-zero: Us, zero: Uk). The per-side lists and arrays are never
// resized: the barracks and the persistence write into their elements.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Army;

struct SavedValues {
    SavedValues() = delete;

    // ---- progress and options ------------------------------------------------------------
    static inline int32_t _RunnedOnce = 0;
    static inline int32_t _LevelUnlockedUs = 1;      // highest open level of the Us side
    static inline int32_t _LevelUnlockedUk = 1;      // highest open level of the Uk side
    static inline int32_t _SoundVolume = 1;          // 1 on (0 dB), 0 off (-80 dB)
    static inline int32_t _FpsShootingAssist = 0;
    static inline int32_t _QualityLevel = 1;         // 0..4
    static inline int32_t _Difficulty = 0;           // 0..2; each step lowers the budget by 20
    static inline int32_t _ScreenResX = 0;           // native screen size, pixels
    static inline int32_t _ScreenResY = 0;
    static inline float _LookSensitivity = 1.0f;     // first-person look sensitivity
    static inline Army* _SetArmy = nullptr;          // army chosen in the menu; none at first
    static inline int32_t _Faction = 1;              // campaign side: 1 Us, 0 Uk
    static inline int32_t _FactionSandbox = 0;       // side commanded in the sandbox
    static inline int32_t _FpsWeaponIndex = 1;       // Weapons kind chosen last
    static inline std::optional<std::string> _MenuToOpen;  // menu opens tab 1 when set
    static inline int32_t _IndexToOpen = 0;          // menu tab opened otherwise
    static inline int32_t _GamesWon = 0;             // campaign victories
    static inline int32_t _IsTutorialEnded = 0;      // 1 once the tutorial or any level is won
    static inline int32_t _GameRated = 0;            // 1 once rated now or never
    static inline std::string _LevelToGoFromRatedMenu = "Scene_Menu";
    static inline int32_t _Chapter = 1;              // campaign chapter shown, 1 or 2
    static inline std::vector<int32_t> _SlotUnits = {0, 1, 2, 3, 4, 0};  // working deployment buttons
    static inline bool _BackFromBarracks = false;
    static inline int32_t _Gold = 0;
    static inline float _DifficultyMultiplier = 1.0f;  // enemy strength, kept in [0.3, 1.0]
    static inline std::vector<int32_t> _UsSlotUnits = {1, 2, 3, 4, 0, 0};  // 0 none, else 1 + army index
    static inline std::vector<int32_t> _UkSlotUnits = {1, 2, 3, 4, 0, 0};
    static inline std::array<int32_t, 8> _UsUnitsUnlocked = {1, 1, 1, 1, 0, 0, 0, 0};
    static inline std::array<int32_t, 8> _UkUnitsUnlocked = {1, 1, 1, 1, 0, 0, 0, 0};
    static inline std::array<int32_t, 8> _UsUnitLevels = {1, 1, 1, 1, 1, 1, 1, 1};  // per Rank, from 1
    static inline std::array<int32_t, 8> _UkUnitLevels = {1, 1, 1, 1, 1, 1, 1, 1};

    // ---- hand-over values between scenes -------------------------------------------------
    static inline bool _IsSaving = false;            // sandbox list open for saving (else loading)
    static inline std::optional<std::string> _LoadSandboxScene;  // saved sandbox scene to load
    static inline bool _LoadAutoSave = false;        // load the sandbox auto-save on start
    static inline float _CameraPositionX = 0.0f;     // strategy camera stored with the auto-save
    static inline float _CameraPositionZ = 0.0f;
    static inline int32_t _SandboxAdTimer = 0;       // whole seconds in the sandbox since the last ad
    static inline int32_t _FpsSoldierIndex = -1;     // Rank of the soldier taken over last
    static inline int32_t _ActualLevelPlayingIndex = 0;  // campaign level being played
    static inline std::string _LevelToLoad = "Level1";   // level configuration to apply next
    static inline int32_t _Language = 0;
    static inline int32_t _LanguageChoosed = 0;      // 1 once the language menu was shown
    static inline int32_t _LevelDayTime = 0;         // LevelConfiguration::Daytime of the next scene
    static inline int32_t _LevelFog = 0;             // LevelConfiguration::Fog
    static inline int32_t _LevelRain = 0;            // LevelConfiguration::Rain
    static inline bool _IsProEditing = false;        // pro terrain tools active

    // ---- helpers -------------------------------------------------------------------------
    // Puts every field back to its value at process start (tests, the headless simulator).
    static void ResetToInitialValues();
    // The side-specific member of a pair, chosen by _Faction (non-zero: Us).
    static int32_t& LevelUnlocked() { return _Faction != 0 ? _LevelUnlockedUs : _LevelUnlockedUk; }
    static std::array<int32_t, 8>& UnitLevels() { return _Faction != 0 ? _UsUnitLevels : _UkUnitLevels; }
    static std::array<int32_t, 8>& UnitsUnlocked() { return _Faction != 0 ? _UsUnitsUnlocked : _UkUnitsUnlocked; }
    static std::vector<int32_t>& SideSlotUnits() { return _Faction != 0 ? _UsSlotUnits : _UkSlotUnits; }
};
