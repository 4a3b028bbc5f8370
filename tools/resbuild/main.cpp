// The resource builder: turns the content sources of one block into its
// engine resource file, or checks all blocks together.

#include "tools/resbuild/Builder.h"
#include "tools/resbuild/Error.h"
#include "tools/resbuild/Font.h"
#include "tools/resbuild/Manifest.h"
#include "tools/resbuild/Movie.h"
#include "tools/resbuild/Picture.h"
#include "tools/resbuild/Samples.h"
#include "tools/resbuild/Validator.h"

#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

namespace {

// Returns 2 for a bad command line, so that a calling script can tell it from 1, which stands for
// a failed build or faulty content.
int Usage()
{
    std::fprintf(stderr, "usage: resbuild build <manifest> -o <file.res> [--depfile <file>] "
                         "[--preview <folder>]\n"
                         "       resbuild validate [--require <file>]... <manifest>...\n"
                         "       resbuild font <font list> -o <font file> [--depfile <file>]\n"
                         "       resbuild movie <recipe> -o <file.avi> [--depfile <file>]\n"
                         "       resbuild samples <table list> -o <file.rsc> [--depfile <file>]\n"
                         "       resbuild icon <picture.svg> -o <file.png> --size <pixels>\n");
    return 2;
}

// Reads its arguments from argv[2] on, as argv[1] is the command. Options and the manifest may
// come in any order, but a second manifest is refused.
int Build(int argc, char** argv)
{
    std::string manifest, output, depfile, preview;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        // An option in last place has no value, fails the i + 1 test and, since it starts with
        // '-', ends in the usage text. The value itself is taken as it is, even when it starts
        // with '-'.
        if ((a == "-o" || a == "--depfile" || a == "--preview") && i + 1 < argc) {
            (a == "-o" ? output : a == "--depfile" ? depfile : preview) = argv[++i];
        } else if (!a.empty() && a[0] != '-' && manifest.empty()) {
            manifest = a;
        } else {
            return Usage();
        }
    }
    if (manifest.empty() || output.empty())
        return Usage();
    // The block is complete in memory before the first write, so a source that throws while it is
    // loaded or built leaves the output file as it was.
    resbuild::BuiltBlock block = resbuild::BuildBlock(resbuild::LoadManifest(manifest));
    resbuild::WriteBlockFile(block, output);
    if (!depfile.empty())
        resbuild::WriteDepFile(block, output, depfile);
    if (!preview.empty())
        resbuild::WritePreviews(block, preview);
    return 0;
}

// The two commands that turn one source into one file.
int OneFile(int argc, char** argv,
            void (*write)(const std::string&, const std::string&, const std::string&))
{
    // Shared by the font, movie and samples commands, which differ only in the write function that
    // main passes in.
    std::string list, output, depfile;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        if ((a == "-o" || a == "--depfile") && i + 1 < argc)
            (a == "-o" ? output : depfile) = argv[++i];
        else if (!a.empty() && a[0] != '-' && list.empty())
            list = a;
        else
            return Usage();
    }
    if (list.empty() || output.empty())
        return Usage();
    // depfile is handed on even when it was not given; it is then an empty string.
    write(list, output, depfile);
    return 0;
}

// A desktop icon: the drawing at one square size, with its transparency.
int Icon(int argc, char** argv)
{
    std::string source, output;
    int size = 0;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-o" && i + 1 < argc)
            output = argv[++i];
        else if (a == "--size" && i + 1 < argc)
            size = std::atoi(argv[++i]);
        else if (!a.empty() && a[0] != '-' && source.empty())
            source = a;
        else
            return Usage();
    }
    // atoi gives 0 for text that is no number, so a bad --size ends here just like a missing one.
    if (source.empty() || output.empty() || size <= 0 || size > 1024)
        return Usage();
    const QImage image = resbuild::LoadSourceImage(source, size, size, true, 0.0);
    // The format is named, so the file is a PNG whatever ending the output path has.
    if (!image.save(QString::fromStdString(output), "PNG"))
        throw resbuild::BuildError(output, 0, "cannot be written");
    return 0;
}

// Builds every block in memory and writes no resource file. It returns 1 when there is at least
// one fault and 0 when there is none.
int Validate(int argc, char** argv)
{
    std::vector<std::string> manifests, requirements;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--require" && i + 1 < argc)
            requirements.push_back(argv[++i]);
        else if (!a.empty() && a[0] != '-')
            manifests.push_back(a);
        else
            return Usage();
    }
    if (manifests.empty())
        return Usage();
    // All blocks are built before any is checked, because an item of one block may name items of
    // another. A block that throws while building ends the command before any cross-check.
    std::vector<resbuild::BuiltBlock> blocks;
    for (const std::string& m : manifests)
        blocks.push_back(resbuild::BuildBlock(resbuild::LoadManifest(m)));
    std::vector<resbuild::Requirement> required;
    for (const std::string& r : requirements) {
        auto more = resbuild::LoadRequirements(r);
        required.insert(required.end(), more.begin(), more.end());
    }
    // The qualified name is needed: a plain Validate would mean the command function around it.
    std::vector<std::string> faults = resbuild::Validate(blocks, required);
    for (const std::string& f : faults)
        std::fprintf(stderr, "%s\n", f.c_str());
    if (!faults.empty()) {
        std::fprintf(stderr, "resbuild: %zu fault%s in the content\n", faults.size(),
                     faults.size() == 1 ? "" : "s");
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    try {
        // Runs ahead of every command, and inside the try, so that a standard exception from it is
        // also printed and returned as 1.
        resbuild::EnsureQtApplication();
        if (std::strcmp(argv[1], "build") == 0)
            return Build(argc, argv);
        if (std::strcmp(argv[1], "font") == 0)
            return OneFile(argc, argv, resbuild::WriteFontFile);
        if (std::strcmp(argv[1], "movie") == 0)
            return OneFile(argc, argv, resbuild::WriteIntroMovie);
        if (std::strcmp(argv[1], "samples") == 0)
            return OneFile(argc, argv, resbuild::WriteSampleTables);
        if (std::strcmp(argv[1], "validate") == 0)
            return Validate(argc, argv);
        if (std::strcmp(argv[1], "icon") == 0)
            return Icon(argc, argv);
        // A command that matches none of the names gets the usage text and 2.
        return Usage();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "resbuild: %s\n", e.what());
        return 1;
    }
}
