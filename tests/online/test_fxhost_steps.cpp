// fxhost --press "Next LUT" / "Previous LUT" as a separate process: in a local folder, and in an
// online folder of the loopback library service (the instance saved in a project by the stand-in
// host, reopened by fxhost).
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "host/fxhost/png_io.h"
#include "tests/online/library_service.h"
#include "tests/plugin/plugin_support.h"

namespace {

using onlinetest::Rgb8;

class FxhostSteps : public onlinetest::LibraryServiceTest {
protected:

    void SetUp() override {
        LibraryServiceTest::SetUp();
        dir = plugintest::scratchDir() + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        mkdir(dir.c_str(), 0700);
        setenv("HOME", dir.c_str(), 1);  // no saved login
        standin::World frame(6, 4, standin::Depth::Eight);
        frame.fill8([](int x, int y) {
            return PF_Pixel{255, static_cast<A_u_char>(40 * x), static_cast<A_u_char>(60 * y), 128};
        });
        input = dir + "/in.png";
        fxhost::writePng(input, frame);
    }

    // Runs fxhost with the CPU render; the exit status.
    int fxhost(std::vector<std::string> args) {
        args.insert(args.begin(), {FXHOST_PATH, "render", "--plugin", KOLVANE_PLUGIN_PATH, "--in", input, "--out",
                                   dir + "/out.png", "--render", "cpu"});
        std::string command;
        for (const std::string& a : args) command += "'" + a + "' ";
        const int raw = std::system(command.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

    // Every output pixel has the LUT's one colour (full Blend) and the input's alpha.
    void expectOutputColour(const Rgb8& c) {
        const standin::World out = fxhost::readPng(dir + "/out.png");
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x) {
                const PF_Pixel p = out.pixel8(x, y);
                EXPECT_NEAR(p.red, c.r, 1) << x << "," << y;
                EXPECT_NEAR(p.green, c.g, 1) << x << "," << y;
                EXPECT_NEAR(p.blue, c.b, 1) << x << "," << y;
            }
    }

    std::string dir;
    std::string input;
};

TEST_F(FxhostSteps, LocalFolder) {
    const Rgb8 colours[] = {{200, 10, 10}, {10, 200, 10}, {10, 10, 200}};
    mkdir((dir + "/looks").c_str(), 0700);
    const std::string folder = ::testing::UnitTest::GetInstance()->current_test_info()->name() + std::string("/looks");
    for (int i = 0; i < 3; ++i) {
        const Rgb8 c = colours[i];
        plugintest::writeCube(folder + "/" + std::to_string(i) + ".cube", 2, [c](int, int, int, int) {
            return plugintest::Rgb{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f};
        });
    }
    std::vector<int> order;  // the files' numbers in directory order
    DIR* d = opendir((dir + "/looks").c_str());
    while (const dirent* e = readdir(d))
        if (e->d_name[0] != '.') order.push_back(e->d_name[0] - '0');
    closedir(d);
    ASSERT_EQ(order.size(), 3u);
    const std::string first = dir + "/looks/" + std::to_string(order[0]) + ".cube";

    ASSERT_EQ(fxhost({"--lut", first}), 0);
    expectOutputColour(colours[order[0]]);
    ASSERT_EQ(fxhost({"--lut", first, "--press", "Next LUT"}), 0);
    expectOutputColour(colours[order[1]]);
    ASSERT_EQ(fxhost({"--lut", first, "--press", "Next LUT", "--press", "Next LUT", "--press", "Next LUT"}), 0);
    expectOutputColour(colours[order[0]]);
    ASSERT_EQ(fxhost({"--lut", first, "--press", "Previous LUT"}), 0);
    expectOutputColour(colours[order[2]]);
}

TEST_F(FxhostSteps, OnlineFolder) {
    // An instance whose LUT came from "My Looks" (named as the LUT Manager names it), saved.
    const std::string project = dir + "/warm.project";
    {
        auto host = plugintest::appliedHost();
        ASSERT_EQ(plugintest::chooseLut(*host, "My Looks/Warm"), PF_Err_NONE);
        ASSERT_EQ(host->saveProject(project), PF_Err_NONE);
    }
    const std::string next = dir + "/next.project";
    ASSERT_EQ(fxhost({"--project", project, "--press", "Next LUT", "--save-project", next}), 0);
    expectOutputColour(onlinetest::lutColour(11));
    ASSERT_EQ(fxhost({"--project", next, "--press", "Previous LUT"}), 0);
    expectOutputColour(onlinetest::lutColour(10));
    ASSERT_EQ(fxhost({"--project", project, "--press", "Previous LUT"}), 0);
    expectOutputColour(onlinetest::lutColour(12));

    // The saved project renders the downloaded look without the service.
    setenv("KOLVANE_LIBRARY_URL", "", 1);
    ASSERT_EQ(fxhost({"--project", next}), 0);
    expectOutputColour(onlinetest::lutColour(11));
}

// An instance whose LUT is the online title `name`, saved as a project; its path.
std::string savedAt(const std::string& dir, const std::string& name) {
    const std::string project = dir + "/start.project";
    auto host = plugintest::appliedHost();
    EXPECT_EQ(plugintest::chooseLut(*host, name), PF_Err_NONE);
    EXPECT_EQ(host->saveProject(project), PF_Err_NONE);
    return project;
}

TEST_F(FxhostSteps, TitleThatBeginsAnotherIsLeftByNext) {
    const std::string project = savedAt(dir, "Prefixes/Warm");  // [Warm 2, Warm, Cool]
    ASSERT_EQ(fxhost({"--project", project, "--press", "Next LUT"}), 0);
    expectOutputColour(onlinetest::lutColour(82));
    ASSERT_EQ(fxhost({"--project", project, "--press", "Previous LUT", "--press", "Next LUT", "--press", "Next LUT"}), 0);
    expectOutputColour(onlinetest::lutColour(82));
}

TEST_F(FxhostSteps, TitlesThatArePathsNeverReachTheLocalDisk) {
    // The local folder that a title climbs to, with LUTs of a colour no service LUT has.
    for (const char* name : {"a.cube", "b.cube"}) {
        std::ofstream cube(service->plantedFolder() + "/" + name);
        cube << "LUT_3D_SIZE 2\n";
        for (int i = 0; i < 8; ++i) cube << "0.0 0.0 1.0\n";
    }
    const std::string project = savedAt(dir, "Separators/Omega");
    const std::string after = dir + "/after.project";
    ASSERT_EQ(fxhost({"--project", project, "--press", "Next LUT", "--press", "Next LUT", "--press", "Next LUT",
                      "--save-project", after}),
              0);
    expectOutputColour(onlinetest::lutColour(83));  // Omega, Alpha, Omega, Alpha
    std::ifstream saved(after, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.find("planted"), std::string::npos);
    EXPECT_EQ(bytes.find("Sub/Deeper"), std::string::npos);
}

TEST_F(FxhostSteps, PressAgainstAServiceThatNeverSpeaksChangesNothing) {
    const std::string project = savedAt(dir, "My Looks/Warm");
    {
        // The saved project's look, from the service.
        ASSERT_EQ(fxhost({"--project", project, "--press", "Next LUT", "--press", "Previous LUT",
                          "--save-project", dir + "/warm.project"}),
                  0);
        expectOutputColour(onlinetest::lutColour(10));
    }
    // A saved login: the press would sign in, then list the folder.
    mkdir((dir + "/.config").c_str(), 0700);
    mkdir((dir + "/.config/KolvaneMac").c_str(), 0700);
    std::ofstream(dir + "/.config/KolvaneMac/reg.xml")
        << "<Key Name=\"Kolvane\">\n<Value Name=\"email\" Type=\"2\">one@test</Value>\n"
           "<Value Name=\"PersonalAccountPassword\" Type=\"2\">x</Value>\n</Key>\n";
    setenv("KOLVANE_LIBRARY_URL", ("https://127.0.0.1:" + std::to_string(service->mutePort())).c_str(), 1);
    const size_t connections = service->muteConnections();
    ASSERT_EQ(fxhost({"--project", dir + "/warm.project", "--press", "Next LUT"}), 0);
    expectOutputColour(onlinetest::lutColour(10));
    EXPECT_EQ(service->muteConnections(), connections + 1) << "the login's; the listing is not tried";
}

}  // namespace
