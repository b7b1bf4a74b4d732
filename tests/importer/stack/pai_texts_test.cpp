// The first image's file name and the patient name go into the ".pai" as
// CP932. On a system without the converter a name of ASCII alone, the same
// bytes in CP932, needs none and the project is built; any other name
// cannot be stored, and the build says which one and why, in the chosen
// language, leaving the old project as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "importer/stack/stack_messages.h"
#include "old_project.h"
#include "support/failing_allocations.h"

namespace qv::test {
namespace {

class PaiTexts : public OldProjectBuild {
 protected:
  // Lists two 8 x 6 BMPs, the first named `first`.
  void list_images(const std::string& first) {
    input.images.clear();
    for (const std::string& name : {first, std::string("img1.bmp")})
      add(name, grey_bmp_file(8, 6, std::vector<uint8_t>(48, 90)));
  }
};

TEST_F(PaiTexts, WithoutTheConverterANameBeyondAsciiIsNamedWithTheReason) {
  Localize english;
  add_slicebuild_messages(english);
  const std::string pai = input.output.pai;
  const struct {
    const char* what;
    std::string first_image, patient_name;
    const Localize* language;
    std::string message;
  } cases[] = {
      {"a Japanese patient name", "img0.bmp", "山田 太郎", &localize,
       "paiファイルの書込みに失敗しました\n" + pai +
           "\n患者名をCP932に変換できません\nこのシステムにはUTF-8からCP932への変換がありません"},
      {"a Japanese patient name, in English", "img0.bmp", "山田 太郎", &english,
       "Failed to write patient(.pai) file.\n" + pai +
           "\nThe patient name cannot be converted to CP932.\nThis system has no conversion from UTF-8 to CP932."},
      {"a Japanese first image", "画像0.bmp", "Anon", &localize,
       "paiファイルの書込みに失敗しました\n" + pai +
           "\n最初の画像のファイル名をCP932に変換できません\nこのシステムにはUTF-8からCP932への変換がありません"},
  };
  const MissingConverters missing;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    list_images(c.first_image);
    input.patient_name = c.patient_name;
    const auto before = files();
    ScriptedDialogs shown;
    shown.answers.push_back(kResultYes);
    EXPECT_FALSE(build_stack_project(input, shown, *c.language, view, 3));
    EXPECT_EQ(shown.texts(),
              (std::vector<std::string>{c.language->Translate(kOverwriteQuestion), c.message}));
    EXPECT_EQ(files(), before);
    for (const std::string& image : input.images) std::filesystem::remove(image);
  }
  list_images("img0.bmp");
  input.patient_name = "Anon";
  dialogs.answers.push_back(kResultYes);
  ASSERT_TRUE(build()) << "ASCII names need no converter";
  WrittenProject p;
  ASSERT_TRUE(read_back(p));
  EXPECT_STREQ(p.pai.patient_name, "Anon");
  EXPECT_STREQ(p.pai.first_image_name, "img0.bmp");
  EXPECT_STREQ(p.pai.uid_text, "NON SOP-UID");
}

}  // namespace
}  // namespace qv::test
