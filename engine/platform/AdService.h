#pragma once
// AdService: the game's stand-in for an advertising network. It never talks to anyone: a
// "shown" placement is a full-screen panel of the game's own, drawn by whoever listens, and the
// service only keeps the book of what is initialised, loaded and showing, and reports the
// results to the listeners in the order an advertising network does.
//
// - Initialize(gameId, testMode, listener): complete at once for a game id of decimal digits,
//   else failed (InvalidArgument). Calling it again re-reports to the new listener.
// - Load(placement, listener): loaded when initialised and the placement is named, else failed
//   to load. A loaded placement stays loaded until it is shown.
// - Show(placement, listener): a placement that is not loaded fails to show (NotReady); one
//   already showing also fails (AlreadyShowing). A loaded one starts: show started now, and
//   show completed later - Completed once kShowSeconds have run (Advance), Skipped when Close()
//   comes first. Only one placement shows at a time.
// - Listeners are plain pointers that must outlive the calls they are given to; a listener that
//   goes away mid-show calls Forget(this) first.
//
// One service for the whole run (AdService::Get()); Reset() empties it (tests, a new run).

#include <string>
#include <vector>

namespace vx {

enum class AdInitError { Unknown, InvalidArgument };
enum class AdLoadError { Unknown, NotInitialized, NoFill };
enum class AdShowError { Unknown, NotInitialized, NotReady, AlreadyShowing };
enum class AdCompletion { Skipped, Completed, Unknown };

const char* ToString(AdCompletion state);

class AdInitListener {
public:
    virtual ~AdInitListener() = default;
    virtual void OnInitializationComplete() = 0;
    virtual void OnInitializationFailed(AdInitError error, const std::string& message) = 0;
};

class AdLoadListener {
public:
    virtual ~AdLoadListener() = default;
    virtual void OnAdLoaded(const std::string& placement) = 0;
    virtual void OnAdFailedToLoad(const std::string& placement, AdLoadError error, const std::string& message) = 0;
};

class AdShowListener {
public:
    virtual ~AdShowListener() = default;
    virtual void OnShowStart(const std::string& placement) = 0;
    virtual void OnShowClick(const std::string& placement) = 0;
    virtual void OnShowFailure(const std::string& placement, AdShowError error, const std::string& message) = 0;
    virtual void OnShowComplete(const std::string& placement, AdCompletion state) = 0;
};

class AdService {
public:
    // How long a shown placement runs before it counts as watched to the end, seconds.
    static constexpr float kShowSeconds = 5.0f;

    static AdService& Get();
    void Reset();

    void Initialize(const std::string& gameId, bool testMode, AdInitListener* listener);
    void Load(const std::string& placement, AdLoadListener* listener);
    void Show(const std::string& placement, AdShowListener* listener);

    // Runs the showing placement on by `seconds` of real time; completes it at kShowSeconds.
    void Advance(float seconds);
    // The close control: a show still running ends as Skipped. Nothing when none shows.
    void Close();
    // The panel was pressed (reported as a click; the show goes on).
    void Click();
    // Drops every reference to `listener` (a show in progress then ends unreported).
    void Forget(const void* listener);

    bool IsInitialized() const { return initialized_; }
    bool IsTestMode() const { return testMode_; }
    bool IsLoaded(const std::string& placement) const;
    bool IsShowing() const { return !showing_.empty(); }
    const std::string& ShowingPlacement() const { return showing_; }
    // Seconds of the running show left to watch (0 when none shows).
    float SecondsLeft() const;

private:
    bool initialized_ = false;
    bool testMode_ = false;
    std::vector<std::string> loaded_;
    std::string showing_;
    float shownFor_ = 0.0f;
    AdShowListener* showListener_ = nullptr;
};

}  // namespace vx
