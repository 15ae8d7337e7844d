// tarnell-make-templates: writes the simulated game's template set.
//   tarnell-make-templates OUTPUT_FOLDER      (the checkout's resources/images)
// The same program always writes the same pictures, so the committed files
// can be checked against it.
#include <cstdio>
#include <filesystem>

#include "common/png_codec.h"
#include "sim/template_art.h"

using namespace tarnell::common;
using namespace tarnell::sim;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  const std::filesystem::path root = argv[1];
  for (const TemplateArt& art : TemplateArtList()) {
    const std::filesystem::path file = root / (art.name + ".png");
    std::filesystem::create_directories(file.parent_path());
    if (!WritePng(file, TemplateFileImage(art), 9)) {
      std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
      return 1;
    }
  }
  std::printf("%zu templates written to %s\n", TemplateArtList().size(), root.string().c_str());
  return 0;
}
