#include "engine/core/Application.h"

namespace vx::Application {
namespace {
bool quitRequested = false;
}  // namespace

void Quit() { quitRequested = true; }
bool IsQuitRequested() { return quitRequested; }
void ResetQuit() { quitRequested = false; }

}  // namespace vx::Application
