/*
 * Checks that a background image decoder hands its results back through the main-thread queue, in
 * the order the jobs went in, with an invalid image for data that is no picture. Each callback
 * adds a line to a list, which stays empty until the queue is run and is compared as a whole at
 * the end. The decoder lives in an inner scope so that its destruction with a job outstanding is
 * tested too.
 */
#include "engine/platform/ImageDecoder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/MainThreadQueue.h"

namespace {

using engine::Image;
using engine::ImageDecoder;
using engine::MainThreadQueue;

std::vector<unsigned char> png(int width, int height) {
    // Four bytes per pixel, all 90; the tests look only at the size.
    std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * height * 4, 90);
    std::vector<unsigned char> out;
    Image::encodePNG(rgba.data(), rgba.size(), width, height, out);
    return out;
}

TEST(ImageDecoderTest, PicturesComeBackDecodedOnTheMainThreadInTheOrderTheyWent) {
    MainThreadQueue::getInstance()->clear();
    std::vector<std::string> results;
    {
        ImageDecoder decoder;
        const auto record = [&](const char* what) {
            return [&results, what](Image& image) {
                results.push_back(std::string(what) + (image.isValid() ? " " + std::to_string(image.getWidth()) + "x" +
                                                                            std::to_string(image.getHeight())
                                                                      : " none"));
            };
        };
        decoder.decode(png(30, 20), record("first"));
        decoder.decode({'n', 'o', 'p', 'e'}, record("junk"));
        decoder.decode(png(3, 4), record("last"));
        EXPECT_EQ(decoder.pendingCount(), 3u);
        EXPECT_TRUE(results.empty()) << "nothing arrives outside the main thread's queue";

        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The time limit keeps a lost job from hanging the test; the comparison at the end then
        // fails instead.
        while (results.size() < 3 && std::chrono::steady_clock::now() < end) {
            MainThreadQueue::getInstance()->runPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(decoder.pendingCount(), 0u);

        // A job still queued when the decoder goes is never answered.
        decoder.decode(png(8, 8), record("dropped"));
    }
    // Leaves time for a job that outlived the decoder to post its result, which would show up as a
    // fourth entry.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    MainThreadQueue::getInstance()->runPending();
    EXPECT_EQ(results, (std::vector<std::string>{"first 30x20", "junk none", "last 3x4"}));
}

}  // namespace
