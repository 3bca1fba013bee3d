// What every vkchip test starts from: graphics open on a screen of its own,
// a scratch folder, and the tool run in-process with its messages kept.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/screen.h"
#include "tests/support/files.h"
#include "tools/vkchip/commands.h"

class VkchipFixture : public ::testing::Test {
protected:
    vk::OffScreen screen;
    vk_test::ScratchDir scratch;
    std::string errors;  // what the last run wrote to standard error

    VkchipFixture() {
        int driver = vk::DETECT, mode = 0;
        vk::initgraph(&driver, &mode, "");
    }

    std::filesystem::path at(const std::string& name) const { return scratch.path() / name; }

    int run(const std::vector<std::string>& args) {
        std::ostringstream out, err;
        const int status = vkchip::run(args, out, err);
        errors = err.str();
        return status;
    }
};
