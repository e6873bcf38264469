// A test suite whose tests draw real frames: one small hidden window (and its GL context) is
// opened for the whole suite. Without a display each test's SetUp skips (run under xvfb-run).
#pragma once

#include "engine/window/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace vxtest {

class HiddenWindowTest : public ::testing::Test {
protected:
    static bool HasDisplay() { return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"); }
    static void SetUpTestSuite() {
        if (!HasDisplay()) return;
        vx::WindowDef def;
        def.width = 320;
        def.height = 180;
        def.hidden = true;
        def.vsync = false;
        std::string error;
        window_ = vx::Window::Open(def, &error).release();
        ASSERT_NE(window_, nullptr) << error;
    }
    static void TearDownTestSuite() {
        delete window_;
        window_ = nullptr;
    }
    static inline vx::Window* window_ = nullptr;
};

}  // namespace vxtest
