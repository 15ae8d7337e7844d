/*
 * Checks how template names are classified against the files in an image folder. Each test builds
 * a temporary folder from real PNG bytes or deliberately broken ones, then asks PresenceOf about
 * single names or TemplateProblems about a list. Names are given without the .png ending and may
 * contain sub-folders.
 */
#include "vision/template_presence.h"

#include <gtest/gtest.h>

#include <fstream>

#include "common/png_codec.h"
#include "tests/support/temp_folder.h"

using namespace tarnell::common;
using namespace tarnell::vision;
using namespace tarnell::tests;

namespace fs = std::filesystem;

namespace {
const cv::Mat kPicture(10, 20, CV_8UC3, cv::Scalar(10, 200, 30));

// Binary mode keeps the PNG bytes from newline translation. The stream is a temporary, so the file
// is closed before the function returns.
void WriteBytes(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

// Built from a pair of iterators because PNG data contains zero bytes, at which a C string would
// end.
std::string PngBytes() {
  const std::vector<std::uint8_t> png = EncodePng(kPicture);
  return std::string(png.begin(), png.end());
}
}  // namespace

// Both.png and both.png can only exist side by side on a file system that tells letter case apart.
TEST(TemplatePresence, TellsPresentMissingAndOtherCaseApart) {
  const TempFolder images;
  for (const char* file : {"Inn.png", "fordraig/leap.png", "Both.png", "both.png", "COS/Okay.png"})
    WriteBytes(images.path() / file, PngBytes());
  // An exact spelling wins over one that differs in case. "Inn.png" is missing because the ending
  // is added to the name, which makes it Inn.png.png.
  const struct {
    const char* name;
    TemplatePresence presence;
  } cases[] = {
      {"Inn", TemplatePresence::Present},
      {"inn", TemplatePresence::OtherCase},
      {"INN", TemplatePresence::OtherCase},
      {"fordraig/leap", TemplatePresence::Present},
      {"Fordraig/Leap", TemplatePresence::OtherCase},  // folder and file both differ
      {"cos/Okay", TemplatePresence::OtherCase},       // the folder alone differs
      // Where both spellings exist, each name finds its own file.
      {"Both", TemplatePresence::Present},
      {"both", TemplatePresence::Present},
      {"BOTH", TemplatePresence::OtherCase},
      {"Stay", TemplatePresence::Missing},
      {"fordraig/Stay", TemplatePresence::Missing},
      {"nowhere/Inn", TemplatePresence::Missing},
      {"Inn.png", TemplatePresence::Missing},
  };
  for (const auto& c : cases) EXPECT_EQ(PresenceOf(c.name, images.path()), c.presence) << c.name;
}

// A file that is there but does not decode breaks every check that uses it.
TEST(TemplatePresence, AFileThatDoesNotDecodeIsUnreadableAndAProblem) {
  const TempFolder base;
  const fs::path images = base.path() / "images";
  WriteBytes(images / "Good.png", PngBytes());
  WriteBytes(images / "Empty.png", "");
  // 40 bytes cover the 8-byte signature and the 25-byte header chunk but no pixel data, so looking
  // at the start of the file is not enough to call it readable.
  WriteBytes(images / "Cut.png", PngBytes().substr(0, 40));
  WriteBytes(images / "Gif.png", "GIF89a");
  // A good picture one level above the image folder: "../Outside" must still count as missing.
  WriteBytes(base.path() / "Outside.png", PngBytes());
  const std::vector<std::string> names = {"Good", "Empty", "Cut", "Gif", "Gone", "../Outside"};
  for (const char* name : {"Empty", "Cut", "Gif"})
    EXPECT_EQ(PresenceOf(name, images), TemplatePresence::Unreadable) << name;
  EXPECT_STREQ(PresenceText(TemplatePresence::Unreadable), "无法读取");

  // Problems come back in the order of `names`, and "Good" yields no entry.
  const std::vector<TemplateProblem> problems = TemplateProblems(names, images);
  std::vector<std::pair<std::string, TemplatePresence>> found;
  for (const TemplateProblem& p : problems) found.emplace_back(p.name, p.presence);
  EXPECT_EQ(found, (std::vector<std::pair<std::string, TemplatePresence>>{
                       {"Empty", TemplatePresence::Unreadable},
                       {"Cut", TemplatePresence::Unreadable},
                       {"Gif", TemplatePresence::Unreadable},
                       {"Gone", TemplatePresence::Missing},
                       {"../Outside", TemplatePresence::Missing}}));
}

// The image folder itself is never created here, so the lookup has to cope with an absent
// directory.
TEST(TemplatePresence, AFolderWithoutImagesHasEveryTemplateMissing) {
  const TempFolder base;
  EXPECT_EQ(PresenceOf("Inn", base.path() / "resources" / "images"), TemplatePresence::Missing);
}
