/*
 * Keeps a quit flag and a target frame rate as plain process-wide state that callers poll; nothing
 * here acts on either.
 */
#include "engine/core/Application.h"

namespace vx::Application {
namespace {
bool quitRequested = false;
int targetFrameRate = 0;
}  // namespace

void Quit() { quitRequested = true; }
bool IsQuitRequested() { return quitRequested; }
void ResetQuit() { quitRequested = false; }
// Negative rates are stored as 0, so -5 reads back as 0.
void SetTargetFrameRate(int framesPerSecond) { targetFrameRate = framesPerSecond > 0 ? framesPerSecond : 0; }
int TargetFrameRate() { return targetFrameRate; }

}  // namespace vx::Application
