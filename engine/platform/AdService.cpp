/*
 * Simulates showing ads from one shared book of state: Initialize opens the service, Load puts a
 * placement on the loaded list, and Show takes it off again and makes it the current one. Time
 * passes only through Advance, so a caller has to keep calling it for a show to run to its end.
 * Results go to the listener within the call that causes them.
 */
#include "engine/platform/AdService.h"

#include <algorithm>

namespace vx {
namespace {
bool AllDigits(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}
}  // namespace

const char* ToString(AdCompletion state) {
    switch (state) {
        case AdCompletion::Skipped: return "SKIPPED";
        case AdCompletion::Completed: return "COMPLETED";
        default: return "UNKNOWN";
    }
}

AdService& AdService::Get() {
    static AdService service;
    return service;
}

// Whatever was showing is dropped along with its listener, without a call to OnShowComplete.
void AdService::Reset() { *this = AdService(); }

void AdService::Initialize(const std::string& gameId, bool testMode, AdInitListener* listener) {
    // A refused id leaves an earlier successful initialisation in force.
    if (!AllDigits(gameId)) {
        if (listener) listener->OnInitializationFailed(AdInitError::InvalidArgument, "the game id '" + gameId + "' is not a number");
        return;
    }
    initialized_ = true;
    testMode_ = testMode;
    if (listener) listener->OnInitializationComplete();
}

void AdService::Load(const std::string& placement, AdLoadListener* listener) {
    if (!initialized_) {
        if (listener) listener->OnAdFailedToLoad(placement, AdLoadError::NotInitialized, "the service is not initialised");
        return;
    }
    // An empty name must stay out of the list: an empty showing_ is how IsShowing() tells that
    // nothing runs.
    if (placement.empty()) {
        if (listener) listener->OnAdFailedToLoad(placement, AdLoadError::NoFill, "no placement named");
        return;
    }
    if (!IsLoaded(placement)) loaded_.push_back(placement);
    if (listener) listener->OnAdLoaded(placement);
}

void AdService::Show(const std::string& placement, AdShowListener* listener) {
    auto fail = [&](AdShowError e, const std::string& m) { if (listener) listener->OnShowFailure(placement, e, m); };
    if (!initialized_) return fail(AdShowError::NotInitialized, "the service is not initialised");
    if (IsShowing()) return fail(AdShowError::AlreadyShowing, "'" + showing_ + "' is showing");
    if (!IsLoaded(placement)) return fail(AdShowError::NotReady, "'" + placement + "' is not loaded");
    // The IsLoaded check above guarantees a hit; erasing end() would be undefined.
    loaded_.erase(std::find(loaded_.begin(), loaded_.end(), placement));
    showing_ = placement;
    shownFor_ = 0.0f;
    showListener_ = listener;
    if (listener) listener->OnShowStart(placement);
}

void AdService::Advance(float seconds) {
    // Written as a negation so that NaN is turned away as well.
    if (!IsShowing() || !(seconds > 0.0f)) return;
    shownFor_ += seconds;
    if (shownFor_ < kShowSeconds) return;
    // Copied and cleared before the callback, so the listener can start the next loaded placement
    // from OnShowComplete without getting AlreadyShowing.
    const std::string placement = showing_;
    AdShowListener* listener = showListener_;
    showing_.clear();
    showListener_ = nullptr;
    if (listener) listener->OnShowComplete(placement, AdCompletion::Completed);
}

void AdService::Close() {
    if (!IsShowing()) return;
    const std::string placement = showing_;
    AdShowListener* listener = showListener_;
    showing_.clear();
    showListener_ = nullptr;
    if (listener) listener->OnShowComplete(placement, AdCompletion::Skipped);
}

void AdService::Click() {
    if (IsShowing() && showListener_) showListener_->OnShowClick(showing_);
}

void AdService::Forget(const void* listener) {
    // showing_ stays set, so the placement still blocks others until Advance or Close ends it.
    if (showListener_ == listener) showListener_ = nullptr;
}

bool AdService::IsLoaded(const std::string& placement) const {
    return std::find(loaded_.begin(), loaded_.end(), placement) != loaded_.end();
}

float AdService::SecondsLeft() const { return IsShowing() ? std::max(kShowSeconds - shownFor_, 0.0f) : 0.0f; }

}  // namespace vx
