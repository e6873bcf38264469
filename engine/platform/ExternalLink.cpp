#include "engine/platform/ExternalLink.h"

#include "engine/core/Log.h"

#include <SDL.h>

namespace vx {
namespace {
LinkOpener& Opener() {
    static LinkOpener opener;
    return opener;
}
}  // namespace

bool OpenExternalLink(const std::string& url) {
    if (url.empty()) return false;
    if (Opener()) return Opener()(url);
    if (SDL_OpenURL(url.c_str()) != 0) {
        Log::Warning("could not open " + url + ": " + SDL_GetError());
        return false;
    }
    return true;
}

void SetLinkOpener(LinkOpener opener) { Opener() = std::move(opener); }

}  // namespace vx
