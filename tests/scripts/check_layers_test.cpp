// The layer check over a small tree of its own: one include in one file,
// and whether the check lets it stand.

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Outcome
{
    bool holds;
    std::string output;
};

// Runs the check in a fresh repository that holds `file` and a header of
// the platform that breaks nothing.
Outcome Check(const std::string& file, const std::string& include)
{
    kvtest::TempDir dir;
    dir.write("platform/base.h", "#include <cstdint>\n");
    dir.write(file, "// a file\n" + include + "\n");
    fs::create_directories(dir / "scripts");
    fs::copy_file(KV_CHECK_LAYERS, dir / "scripts" / "check-layers");
    const std::string quoted = "'" + dir.str() + "'";
    const std::string log = dir.str() + "/check.log";
    const std::string command = "cd " + quoted + " && git init -q . && git add -A && " +
                                "bash scripts/check-layers > '" + log + "' 2>&1";
    const int status = std::system(command.c_str());
    return {status == 0, kvtest::TempDir::read(log)};
}

TEST(CheckLayers, EachFolderKeepsItsRule)
{
    struct Case
    {
        const char* file;
        const char* include;
        bool holds;
    } cases[] = {
        // The lab program, layer over layer.
        {"engine/media/a.cpp", "#include \"platform/files.h\"", true},
        {"engine/media/a.cpp", "#include \"engine/runtime/CoreApp.h\"", false},
        {"labs/rovar/a.cpp", "#include \"book/FBook.h\"", false},
        {"framework/a.cpp", "#include <QWidget>", false},
        {"engine/runtime/a.cpp", "#include <X11/Xlib.h>", false},
        {"Win/a.cpp", "#include <QWidget>", true},
        {"Win/a.cpp", "#include \"launcher/launcher.h\"", false},
        // The simulator: its windows on Qt and SDL over platform/, its core
        // without them.
        {"simulator/ui/a.cpp", "#include <QWidget>", true},
        {"simulator/ui/a.cpp", "#include <SDL.h>", true},
        {"simulator/ui/a.cpp", "#include \"platform/sdl/audio_sdl.h\"", true},
        {"simulator/ui/a.cpp", "#include \"core/models.h\"", true},
        {"simulator/core/a.cpp", "#include \"platform/registry.h\"", true},
        {"simulator/core/a.cpp", "#include \"ui/form1.h\"", false},
        {"simulator/core/a.cpp", "#include <QString>", false},
        {"simulator/ui/a.cpp", "#include <X11/Xlib.h>", false},
        {"simulator/ui/a.cpp", "#include \"engine/media/CSprite.h\"", false},
        {"simulator/ui/a.cpp", "#include \"launcher/launcher.h\"", false},
        // The launcher: Qt and X11 around a logic without them.
        {"launcher/app.cpp", "#include <QApplication>", true},
        {"launcher/x11_titles.cpp", "#include <xcb/xcb.h>", true},
        {"launcher/app.cpp", "#include \"launcher/launcher.h\"", true},
        {"launcher/launcher.cpp", "#include <QString>", false},
        {"launcher/app.cpp", "#include <SDL.h>", false},
        {"launcher/app.cpp", "#include \"Win/TsfApp.h\"", false},
        // The build-time tools: the formats they write, any toolkit.
        {"tools/resbuild/a.cpp", "#include \"engine/media/AnimOps.h\"", true},
        {"tools/resbuild/a.cpp", "#include \"labs/rovar/optics/ShapeFormat.h\"", true},
        {"tools/resbuild/a.cpp", "#include \"book/BookFormat.h\"", true},
        {"tools/resbuild/a.cpp", "#include <libavcodec/avcodec.h>", true},
        {"tools/resbuild/a.cpp", "#include \"framework/EDirector.h\"", false},
        {"tools/resbuild/a.cpp", "#include \"Win/TsfApp.h\"", false},
        {"tools/resbuild/a.cpp", "#include \"simulator/core/models.h\"", false},
        // Nothing of the product builds on a tool; benchmarks and tests may.
        {"platform/a.cpp", "#include \"tools/reswriter/ResWriter.h\"", false},
        {"Win/a.cpp", "#include \"tools/reswriter/ResWriter.h\"", false},
        {"bench/a.cpp", "#include \"tools/reswriter/ResWriter.h\"", true},
    };
    for (const Case& c : cases) {
        const Outcome got = Check(c.file, c.include);
        EXPECT_EQ(got.holds, c.holds) << c.file << ": " << c.include << "\n" << got.output;
        if (!c.holds)
            EXPECT_NE(got.output.find(std::string(c.file) + ":2:"), std::string::npos)
                << "the file and line are named\n"
                << got.output;
    }
}

} // namespace
