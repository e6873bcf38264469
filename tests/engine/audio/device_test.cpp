#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/ClipLibrary.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace vx {
namespace {

// The SDL device with SDL's "disk" driver: a real SDL output whose samples land in a file, so
// the test hears what a sound card would have been sent.
TEST(SdlAudioDeviceTest, QueuedBlocksReachTheDriver) {
    auto path = std::filesystem::temp_directory_path() / ("vx_audio_disk_" + std::to_string(::getpid()) + ".raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    std::string error;
    {
        AudioMixer mixer;
        ASSERT_TRUE(mixer.OpenSdlDevice(&error)) << error;
        EXPECT_EQ(mixer.GetDevice().GetName(), "sdl:disk");
        AudioVoice voice{ClipLibrary::Get("hit"), 0.0, 1.0f, false};
        // The device asks for its latency on top of each frame, then only what was played.
        int first = mixer.BeginBlock(1.0 / 60.0);
        EXPECT_GE(first, 800);
        mixer.MixVoice(voice, 1.0f, 1.0f);
        mixer.EndBlock();
        EXPECT_GT(mixer.GetLastBlockPeak(), 0.1f);
        for (int i = 0; i < 20; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            mixer.BeginBlock(1.0 / 60.0);
            mixer.MixVoice(voice, 1.0f, 1.0f);
            mixer.EndBlock();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    unsetenv("SDL_AUDIODRIVER");
    ASSERT_TRUE(std::filesystem::exists(path));
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::filesystem::remove(path);
    ASSERT_GT(bytes.size(), 4000u);
    // Whatever format SDL chose, a non-silent signal has non-zero bytes.
    size_t nonZero = 0;
    for (char b : bytes) nonZero += b != 0;
    EXPECT_GT(nonZero, bytes.size() / 10);
}

}  // namespace
}  // namespace vx
