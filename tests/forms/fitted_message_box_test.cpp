// The longest messages the programs show, in a real box, read back from the
// box as shown: every line is laid out inside its label, the label inside
// the box, the box's frame inside the screen's available room, centred on
// the form that shows it where it fits there and moved in where it does not,
// and the text is the message whole. They run at the screen the test process
// has and, in child processes of this binary, at screens of 1366 x 768 and
// 1024 x 768 of 96 dpi.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/files/project_settle.h"
#include "common/language/localize.h"
#include "common/language/system_reasons.h"
#include "forms/program_main.h"
#include "forms/qt_dialogs.h"
#include "platform/child_process.h"
#include "platform/files/file_group.h"
#include "platform/system.h"
#include "project/kept/kept_results_watch.h"
#include "support/qt_app.h"
#include "screen_child.h"
#include "support/temp_folder.h"

namespace qv {
namespace {

using test::expect_asked_screen;
using test::on_next_modal;
using test::run_at_screen;
using test::TempFolder;

// What a shown box holds and where its text went.
struct ShownText {
  QString text;               // the label's text, break marks taken out
  QStringList lines_outside;  // lines laid out wider than the label
  int text_height = 0;        // of every line laid out
  QRect label;                // the label's room for text, in the box
  QRect box;                  // the box's own rectangle
  QRect frame;                // the box with its window frame, on the screen
  QRect available;            // the screen's room for windows
};

// Lays the label's text out as the label does (its font, no margin, wrapped
// at its width when it wraps) and reads the box back.
ShownText read_shown_text(QWidget* modal) {
  ShownText shown;
  auto* label = modal->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  if (!label) return shown;
  shown.label = label->contentsRect().translated(label->mapTo(modal, QPoint(0, 0)));
  shown.box = modal->rect();
  shown.frame = modal->frameGeometry();
  shown.available = modal->screen()->availableGeometry();
  QTextDocument document;
  document.setDefaultFont(label->font());
  document.setDocumentMargin(0);
  QTextOption option = document.defaultTextOption();
  option.setWrapMode(label->wordWrap() ? QTextOption::WordWrap : QTextOption::ManualWrap);
  document.setDefaultTextOption(option);
  document.setPlainText(label->text());
  document.setTextWidth(shown.label.width());
  shown.text_height = static_cast<int>(std::ceil(document.size().height()));  // lays the text out
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    const QTextLayout* layout = block.layout();
    for (int i = 0; i < layout->lineCount(); ++i) {
      const QTextLine line = layout->lineAt(i);
      if (line.naturalTextWidth() > shown.label.width())
        shown.lines_outside << block.text().mid(line.textStart(), line.textLength());
    }
  }
  shown.text = label->text().remove(QChar(0x200B));
  return shown;
}

// Every line inside the label, the label inside the box and the box's frame
// on the screen.
void expect_whole_on_screen(const ShownText& shown) {
  EXPECT_TRUE(shown.lines_outside.isEmpty()) << shown.lines_outside.join(u'\n').toStdString();
  EXPECT_LE(shown.text_height, shown.label.height());
  EXPECT_TRUE(shown.box.contains(shown.label));
  EXPECT_TRUE(shown.available.contains(shown.frame))
      << "frame " << shown.frame.x() << "," << shown.frame.y() << " " << shown.frame.width() << "x"
      << shown.frame.height();
}

// Along each axis the frame is centred on `on` (to a pixel) or, where it
// was moved in, lies against the screen's edge it would have crossed.
void expect_centred_or_moved_in(const QRect& frame, const QRect& on, const QRect& available) {
  // Twice the distance between the centres, so that it is a whole number.
  const QPoint off(frame.left() + frame.right() - on.left() - on.right(),
                   frame.top() + frame.bottom() - on.top() - on.bottom());
  if (off.x() > 2) {
    EXPECT_EQ(frame.left(), available.left()) << "moved right further than the screen asks";
  } else if (off.x() < -2) {
    EXPECT_EQ(frame.right(), available.right()) << "moved left further than the screen asks";
  }
  if (off.y() > 2) {
    EXPECT_EQ(frame.top(), available.top()) << "moved down further than the screen asks";
  } else if (off.y() < -2) {
    EXPECT_EQ(frame.bottom(), available.bottom()) << "moved up further than the screen asks";
  }
}

// A path of exactly `length` characters under `base`, ending in ".sys", of
// folders named as a clinic names them.
std::string long_path(const std::string& base, std::size_t length) {
  std::string path = base;
  while (path.size() + 40 < length) path += "/patient-0421-femur-left";
  path += "/scan-";
  path += std::string(length - path.size() - 4, 'x');
  return path + ".sys";
}

// The text of a project whose journal cannot be read.
std::string unreadable_journal_text(const TempFolder& dir, const std::string& project, const Localize& localize) {
  std::filesystem::create_directories(std::filesystem::path(project).parent_path());
  dir.write(std::filesystem::relative(file_group_journal(project), dir.path()).string(), "QVGROUP1 cut");
  std::string text;
  EXPECT_FALSE(settle_project_files(project, localize, text));
  return text;
}

// The text of results kept beside `project`, which the system refused to
// take them into (its header is not there).
std::string kept_results_text(const TempFolder& dir, const std::string& project, const Localize& localize) {
  const std::string results = dir.write("results.Bdsp", "results");
  KeptResultsWatch watch;
  watch.watch(project);
  KeptSetWriter set(project, local_time_now());
  EXPECT_TRUE(set.take({results, kExtBdsp, false}));
  const HandoverOutcome kept = watch.hand_over(project, set, model_stamp(project), {}, GroupWait{0},
                                               kChangedAfterAnalysisText, false, localize);
  EXPECT_EQ(kept.end, HandoverOutcome::End::kept);
  return kept.text;
}

struct Message {
  std::string what;
  std::string text;
  bool question = false;  // asked with Yes and No rather than told
};

// The longest messages the programs show, in `localize`'s language: a
// project being written, for paths of 200 and 260 characters and for a
// folder name longer than any box; a journal that cannot be read, for a
// short path and a long one; results kept beside a project.
std::vector<Message> longest_messages(const TempFolder& dir, const Localize& localize) {
  const std::string project = long_path(dir.path(), 200);
  return {
      {"being written, 200 characters", project_being_written_text(project, localize)},
      {"being written, 260 characters", project_being_written_text(long_path(dir.path(), 260), localize)},
      {"being written, a folder name longer than the box",
       project_being_written_text(dir.path() + "/" + std::string(250, 'n') + "/p.sys", localize)},
      {"unreadable journal, short path", unreadable_journal_text(dir, dir.file("p.sys"), localize)},
      {"unreadable journal, 200 characters", unreadable_journal_text(dir, project, localize)},
      {"kept results", kept_results_text(dir, project, localize)},
  };
}

// A program's main form, its frame at the screen's left, centre or right,
// half way down.
class Form {
 public:
  enum Where { left, centre, right };

  explicit Form(Where where) {
    widget_.setFixedSize(640, 480);
    widget_.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&widget_));
    const QRect available = widget_.screen()->availableGeometry();
    const QSize frame = widget_.frameGeometry().size();
    const int x = where == left     ? available.left()
                  : where == centre ? available.center().x() - frame.width() / 2
                                    : available.right() + 1 - frame.width();
    widget_.move(x, available.center().y() - frame.height() / 2);
  }

  QWidget* widget() { return &widget_; }
  QRect frame() const { return widget_.frameGeometry(); }

 private:
  QWidget widget_;
};

class LongMessages : public testing::Test {
 protected:
  void SetUp() override { test::qt_application(); }

  // A Localize in `language` with the messages of a project's settle and of
  // kept results.
  static Localize localize_in(const std::string& language, const TempFolder& folder) {
    Localize localize;
    EXPECT_EQ(localize.ReadLanguageFile(folder.write("avsenv", "XP_LANG=" + language + "\n")), 1);
    if (localize.GetLanguage() == Localize::kEnglish) {
      localize.AddMessages(kProjectSettleMessages);
      localize.AddMessages(kKeptResultsMessages);
      add_system_reason_messages(localize);
    }
    return localize;
  }
};

// Every long message in both languages, in the plain box the programs show
// them in and in a question, with no form (a program's first boxes and its
// last failure) and from a form at the screen's left, centre and right.
TEST_F(LongMessages, AreShownWholeOnTheScreenCentredOnTheirForm) {
  expect_asked_screen();
  const TempFolder dir;
  const struct {
    const char* what;
    std::optional<Form::Where> form;
  } placements[] = {
      {"no form", std::nullopt},
      {"form at the left", Form::left},
      {"form in the centre", Form::centre},
      {"form at the right", Form::right},
  };
  for (const auto& placement : placements) {
    std::optional<Form> form;
    if (placement.form) form.emplace(*placement.form);
    QtDialogs dialogs(form ? form->widget() : nullptr);
    for (const char* language : {"japanese", "C"}) {
      const Localize localize = localize_in(language, dir);
      std::vector<Message> messages = longest_messages(dir, localize);
      messages.push_back({"a question", messages[1].text, true});
      for (const Message& message : messages) {
        SCOPED_TRACE(std::string(placement.what) + ", " + language + ", " + message.what);
        ShownText shown;
        on_next_modal([&](QWidget* modal) {
          shown = read_shown_text(modal);
          QTest::keyClick(modal, Qt::Key_Escape);
        });
        if (message.question)
          dialogs.message_dialog(
              default_message_dialog(message.text, DialogKind::Confirmation, {DialogButton::Yes, DialogButton::No}));
        else
          dialogs.message_box(message.text);
        EXPECT_EQ(shown.text.toStdString(), message.text);
        expect_whole_on_screen(shown);
        expect_centred_or_moved_in(shown.frame, form ? form->frame() : shown.available, shown.available);
      }
    }
  }
}

// A failure that ends a program is shown whole too, in an error box with
// the program's name.
TEST_F(LongMessages, AFailureThatEndsTheProgramIsShownWhole) {
  expect_asked_screen();
  const std::string failure = "cannot open /scans/" + std::string(250, 'n') + "/p.sys";
  ShownText shown;
  QString title;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  on_next_modal([&](QWidget* modal) {
    shown = read_shown_text(modal);
    title = modal->windowTitle();
    icon = qobject_cast<QMessageBox*>(modal)->icon();
    QTest::keyClick(modal, Qt::Key_Escape);
  });
  EXPECT_EQ(run_main_form([&] { throw std::runtime_error(failure); }), 0);
  EXPECT_EQ(shown.text.toStdString(), failure);
  expect_whole_on_screen(shown);
  EXPECT_EQ(title, QGuiApplication::applicationDisplayName());
  EXPECT_EQ(icon, QMessageBox::Critical);
}

// A text taller than the screen scrolls inside its box, and the box, frame
// and all, its buttons and its details, once opened, stay on the screen:
// in a notice, a question and a notice with details, from a form and
// without one. The text is the message whole, and the bar reaches its end.
TEST_F(LongMessages, ATextTallerThanTheScreenScrollsInsideTheBox) {
  expect_asked_screen();
  std::string text;
  for (int i = 0; i < 150; ++i) text += "line " + std::to_string(i) + " of a message longer than the screen\n";
  text += "cannot open /scans/" + std::string(250, 'n') + "/p.sys";
  std::string details;
  for (int i = 0; i < 500; ++i) details += "detail " + std::to_string(i) + "\n";
  enum Kind { notice, question, with_details };  // the parts shown: 2, 3 and 4
  for (const bool from_form : {false, true}) {
    std::optional<Form> form;
    if (from_form) form.emplace(Form::centre);
    QtDialogs dialogs(form ? form->widget() : nullptr);
    for (const Kind kind : {notice, question, with_details}) {
      SCOPED_TRACE(std::string(from_form ? "form, " : "no form, ") + std::to_string(kind));
      QString shown;
      QRect frame, available, box, viewport;
      int label_width = 0, label_height = 0, scrolls_to = -1;
      std::vector<QRect> parts;
      on_next_modal([&](QWidget* modal) {
        auto* message_box = qobject_cast<QMessageBox*>(modal);
        for (QAbstractButton* button : message_box->findChild<QDialogButtonBox*>()->buttons())
          if (message_box->buttonRole(button) == QMessageBox::ActionRole) QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
        auto* label = modal->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        const auto* area = modal->findChild<QScrollArea*>();
        if (label && area) {
          shown = label->text().remove(QChar(0x200B));
          label_width = label->width();
          label_height = label->height();
          viewport = QRect(area->viewport()->mapTo(modal, QPoint()), area->viewport()->size());
          scrolls_to = area->verticalScrollBar()->maximum() + area->viewport()->height();
          parts.push_back(QRect(area->mapTo(modal, QPoint()), area->size()));
        }
        for (const QWidget* part : modal->findChildren<QWidget*>())
          if (part->isVisible() && (qobject_cast<const QAbstractButton*>(part) || qobject_cast<const QTextEdit*>(part)))
            parts.push_back(QRect(part->mapTo(modal, QPoint()), part->size()));
        frame = modal->frameGeometry();
        available = modal->screen()->availableGeometry();
        box = modal->rect();
        QTest::keyClick(modal, Qt::Key_Escape);
      });
      if (kind == question)
        dialogs.message_dialog(
            default_message_dialog(text, DialogKind::Confirmation, {DialogButton::Yes, DialogButton::No}));
      else if (kind == with_details)
        dialogs.message_box_with_details(text, details);
      else
        dialogs.message_box(text);
      EXPECT_EQ(shown.toStdString(), text);
      EXPECT_TRUE(available.contains(frame)) << frame.y() << " " << frame.height();
      for (const QRect& part : parts) EXPECT_TRUE(box.contains(part));
      EXPECT_LE(label_width, viewport.width());
      EXPECT_EQ(scrolls_to, label_height);
      EXPECT_EQ(parts.size(), kind == notice ? 2u : kind == question ? 3u : 4u)
          << "the text, its buttons and the details open";
    }
  }
}

// The tests above, in child processes of this binary that have a screen of
// their own size.
constexpr char kAtScreens[] = "LongMessages.*";

TEST(LongMessagesAtScreens, AreShownWholeOnA1366By768Screen) { run_at_screen(1366, 768, kAtScreens, 3); }

TEST(LongMessagesAtScreens, AreShownWholeOnA1024By768Screen) { run_at_screen(1024, 768, kAtScreens, 3); }

}  // namespace
}  // namespace qv
