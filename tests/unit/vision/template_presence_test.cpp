/*
 * Checks how PresenceOf sorts a template name against a folder of PNG files: exact spelling,
 * spelling that differs only in case, or no match. The first test builds a small folder tree and
 * runs a table of names through it; the second asks about a folder that does not exist.
 */
#include "vision/template_presence.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/temp_folder.h"

using namespace tarnell::vision;
using namespace tarnell::tests;

namespace fs = std::filesystem;

TEST(TemplatePresence, TellsPresentMissingAndOtherCaseApart) {
  const TempFolder images;
  // Both.png and both.png must become two files, so this list needs a file system that tells upper
  // from lower case.
  for (const char* file : {"Inn.png", "fordraig/leap.png", "Both.png", "both.png", "COS/Okay.png"}) {
    fs::create_directories((images.path() / file).parent_path());
    std::ofstream(images.path() / file) << "png";
  }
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

TEST(TemplatePresence, AFolderWithoutImagesHasEveryTemplateMissing) {
  const TempFolder base;
  // Nothing creates resources/images under base, so an absent folder must give Missing and not an
  // exception.
  EXPECT_EQ(PresenceOf("Inn", base.path() / "resources" / "images"), TemplatePresence::Missing);
}
