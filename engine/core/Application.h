// Application: the running program as a whole. Game code asks it to end (a quit button); the
// app loop ends after the frame in which it was asked, exactly as when the window is closed.
#pragma once

namespace vx::Application {

// Asks the program to end after the current frame. Stays asked until ResetQuit.
void Quit();
// Whether Quit was called since the program started (or since the last ResetQuit).
bool IsQuitRequested();
// Forgets an earlier Quit (the app loop at its start, tests).
void ResetQuit();

// Asks for a number of frames per second for play in a window (0: follow the display). Runs
// that step fixed frames are not paced and ignore it.
void SetTargetFrameRate(int framesPerSecond);
int TargetFrameRate();

}  // namespace vx::Application
