// Memory running out in the handlers of the build, the size search and the
// preview ends in the memory message, never with an exception left for the
// event loop.
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

#include <filesystem>
#include <functional>
#include <map>

#include "form_fixture.h"
#include "importer/stack/image_files.h"
#include "support/failing_allocations.h"

namespace slicebuild::test {
namespace {

class FormMemory : public FormTest {
 protected:
  // An English form listing three images and the output "built.sys".
  void SetUp() override {
    open("C");
    std::vector<std::string> paths;
    for (int k = 0; k < 3; ++k) {
      std::vector<uint8_t> values(8 * 6);
      for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<uint8_t>(i * 5 + k * 40);
      paths.push_back(temp.write("s" + std::to_string(k) + ".bmp", qv::test::grey_bmp_file(8, 6, values)));
    }
    choose_images(paths);
    dialogs.chosen_files.push_back({temp.file("built.sys")});
    form->OutputBrows->click();
  }

  // The output project's files by name.
  std::map<std::string, std::string> project() const {
    std::map<std::string, std::string> files;
    for (const std::string& name : temp.names())
      if (name.starts_with("built.")) files[name] = qv::test::read_bytes(temp.file(name));
    return files;
  }
};

// Each handler's first allocation made to fail (its own: Qt's painting,
// which cannot take an allocation failing half-way, comes later): the
// handler shows the memory message and leaves the form as it was, and
// works once memory is back.
TEST_F(FormMemory, AHandlerThatRunsOutOfMemoryShowsTheMemoryMessage) {
  const struct {
    const char* what;
    std::function<void()> handler;
    std::function<bool()> done;  // what the handler does with memory to spare
  } handlers[] = {
      {"Run", [&] { form->OkBtnClick(); }, [&] { return project().size() == 4; }},
      {"the size search", [&] { form->ParamSizeInfoClick(); },
       [&] { return form->ParamSizeVal->text() == "8 x 6 x 3"; }},
      {"the preview", [&] { form->InputListClick(); }, [&] { return !form->InputImage->pixmap().isNull(); }},
  };
  for (const auto& h : handlers) {
    SCOPED_TRACE(h.what);
    form->InputList->setCurrentRow(1);
    form->InputImage->clear();
    dialogs.calls.clear();
    dialogs.calls.reserve(4);
    {
      qv::test::FailingAllocations failing(1);
      EXPECT_NO_THROW(h.handler());
      EXPECT_TRUE(failing.failed());
    }
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"Memory allocation failed."});
    EXPECT_FALSE(h.done());
    EXPECT_EQ(form->ProcessVal->value(), 0);
    dialogs.calls.clear();
    h.handler();
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{});
    EXPECT_TRUE(h.done());
  }
}

}  // namespace
}  // namespace slicebuild::test
