#pragma once
// ExternalLink: opens a web address in the system's browser (or store). The opener can be
// replaced (a test that must not start a browser); by default it is the system's.

#include <functional>
#include <string>

namespace vx {

using LinkOpener = std::function<bool(const std::string& url)>;

// Opens url; false for an empty address or when the system could not open it.
bool OpenExternalLink(const std::string& url);
// Replaces the opener; an empty function restores the system's.
void SetLinkOpener(LinkOpener opener);

}  // namespace vx
