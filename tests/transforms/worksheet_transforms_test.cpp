// Transforms and basis pictures as a new user meets them: through the
// worksheet program.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/worksheet_runner.h"

namespace {

TEST(WorksheetTransforms, HaarTransformOfFourSamples) {
    const std::vector<std::string> lines = run_worksheet({"dwt([1; 2; 3; 4], 1, daublet(2))"});
    ASSERT_EQ(lines.size(), 1u);
    // 3/sqrt2, 7/sqrt2, -1/sqrt2, -1/sqrt2
    EXPECT_EQ(lines[0], "[2.1213203435596424; 4.949747468305832; -0.7071067811865475; "
                        "-0.7071067811865475]");
}

TEST(WorksheetTransforms, BasisPictureAsAnImage) {
    const std::string path = testing::TempDir() + "basis_picture.pgm";
    std::remove(path.c_str());
    const std::vector<std::string> lines =
        run_worksheet({"basis_display2d(wavebs(2, 2))"}, "--pgm " + path);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("[0, 0, 0", 0), 0u);

    std::ifstream file(path, std::ios::binary);
    const std::string image((std::istreambuf_iterator<char>(file)), {});
    const std::string header = "P5\n128 128\n255\n";
    ASSERT_EQ(image.size(), header.size() + 128 * 128);
    EXPECT_EQ(image.substr(0, header.size()), header);
    auto pixel = [&](int row, int col) {
        return static_cast<unsigned char>(image[header.size() + row * 128 + col]);
    };
    // The packets' edges are drawn in 0 on a background of 255: the level-1
    // blocks, and within the top-left one the level-2 blocks.
    for (int i = 0; i < 128; ++i) {
        EXPECT_EQ(pixel(0, i), 0) << i;
        EXPECT_EQ(pixel(63, i), 0) << i;
        EXPECT_EQ(pixel(i, 64), 0) << i;
    }
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(pixel(31, i), 0) << i;
        EXPECT_EQ(pixel(i, 32), 0) << i;
    }
    EXPECT_EQ(pixel(1, 1), 255);
    EXPECT_EQ(pixel(31, 100), 255);
    EXPECT_EQ(pixel(100, 32), 255);
}

}  // namespace
