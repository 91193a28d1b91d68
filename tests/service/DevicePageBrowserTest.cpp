// The device page in a real browser: headless Chromium loads it from the
// running service and takes a screenshot, which must show the page's colours
// and text. Skipped (with a note) where Chromium is not installed.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "ServiceProcess.h"
#include "engine/platform/Image.h"
#include "service/ServiceReplies.h"

// POSIX leaves this declaration to the program; it is passed to posix_spawn so that the child gets
// the same environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Gives the first path that can be executed, or an empty string, which makes the browser test skip
// itself.
std::string findChromium() {
    for (const char* path : {"/usr/bin/chromium", "/usr/bin/chromium-browser"})
        if (access(path, X_OK) == 0) return path;
    return {};
}

// Runs a program with its output to `log`; its exit status, -1 when it did
// not end within `limit` (it is killed then).
int runWithin(std::vector<std::string> args, const std::string& log, std::chrono::seconds limit) {
    // The pointers lead into the strings of `args`, which is taken by value and so lives, and may
    // be written to, until this function returns. posix_spawn needs the closing null, and as it
    // does not search PATH, args[0] must be a path to the program.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Runs after descriptor 1 has been opened on the log, so errors go to the same file; in the
    // other order they would go to the parent's output.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    // With WNOHANG a result of 0 means the child is still running, so the loop checks the deadline
    // and sleeps 50 ms between looks.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            // Waits for the killed child so that it does not stay behind as a zombie.
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // An exit status is 0 to 255, so -1 cannot be mistaken for one; a child ended by a signal
    // gives -1 as well.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Rgb {
    int r, g, b;
};

// Pixels lie row by row, four bytes each, and the fourth is left out. In a picture 720 wide, pixel
// (5, 5) starts at byte (5 * 720 + 5) * 4 = 14420. The caller must keep x and y inside the
// picture.
Rgb pixel(const engine::Image& image, int x, int y) {
    const unsigned char* p = image.getPixels().data() + (static_cast<size_t>(y) * image.getWidth() + x) * 4;
    return {p[0], p[1], p[2]};
}

// The three channel differences are added up: 10 + 10 + 9 = 29 still counts as near, 10 + 10 + 10
// does not.
bool near(Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < 30; }

TEST(DevicePage, IsOneDocumentWithNothingFetchedFromElsewhere) {
    const std::string& page = service::devicePage();
    EXPECT_NE(page.find("<html lang=\"zh-CN\">"), std::string::npos);
    EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
    // A plain text search, so these strings fail the test even where they stand in visible text.
    for (const char* outside : {"src=", "href=", "url(", "@import", "<link", "<script"})
        EXPECT_EQ(page.find(outside), std::string::npos) << outside;
}

TEST(DevicePage, ShowsInChromium) {
    const std::string chromium = findChromium();
    if (chromium.empty()) GTEST_SKIP() << "chromium is not installed (scripts/install-deps.sh installs it)";
    const std::string dir = servicetest::scratchDir("device-page");
    const std::string db = dir + "notices.db";
    // The admin command must succeed on the database before the server is started on the same
    // path.
    ASSERT_EQ(servicetest::admin(db, {"list-notices"}).status, 0);
    servicetest::ServiceProcess server(db);
    ASSERT_TRUE(server.running()) << server.output();

    const std::string shot = dir + "device-page.png";
    // The profile lives in the scratch directory, apart from any the user has. The window width of
    // 720 is what the picture is checked against below.
    const int status = runWithin({chromium, "--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
                                  "--hide-scrollbars", "--user-data-dir=" + dir + "profile", "--window-size=720,1100",
                                  "--screenshot=" + shot, server.url("/device/piano")},
                                 dir + "chromium.log", std::chrono::seconds(90));
    ASSERT_EQ(status, 0) << servicetest::readFile(dir + "chromium.log");

    engine::Image image;
    ASSERT_TRUE(image.initWithImageFile(shot)) << shot;
    ASSERT_EQ(image.getWidth(), 720);
    // The header band in wood, the page in cream, and dark text on the cards.
    EXPECT_TRUE(near(pixel(image, 5, 5), {0xd4, 0x8a, 0x45}));
    EXPECT_TRUE(near(pixel(image, 5, image.getHeight() - 5), {0xff, 0xf7, 0xe6}));
    int dark = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x) {
            const Rgb p = pixel(image, x, y);
            // All three channels must be low, so the header's 0xd4 (212) and the cream's 0xff
            // (255) both fail the red limit of 120 and only darker pixels are counted.
            if (p.r < 120 && p.g < 90 && p.b < 60) ++dark;
        }
    // At the window size of 720 by 1100 there are 792000 pixels, so 5000 is about 0.6 percent of
    // the picture.
    EXPECT_GT(dark, 5000) << "little text drawn";
    std::printf("device page screenshot: %s\n", shot.c_str());
}

}  // namespace
