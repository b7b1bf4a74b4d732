// The batch runner's main form, offscreen: its start, captions in both
// languages, the can-add tests of a chosen project and the queue edits with
// their guards while a step runs.
#include "jobdeck/main_form.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "common/programs/outside_programs.h"
#include "forms/elided_label.h"
#include "jobdeck/messages.h"
#include "project/exe_fixture.h"
#include "runner_fixture.h"
#include "platform/files/held_files.h"
#include "support/group_journal.h"
#include "support/other_commit.h"
#include "support/qt_app.h"
#include "support/scripted_dialogs.h"

namespace jobdeck::test {
namespace {

using qv::test::ScriptedDialogs;

// Qt text comes back as UTF-8 here, so the checks below can compare it with the UTF-8 literals in
// this file, Japanese captions included, and print readable differences.
std::string text_of(const QLabel* label) { return label->text().toStdString(); }

// Each test builds its form through open(). Members are destroyed in reverse order, so the form
// goes before the fixture and before the scripted dialogs whose address it holds.
class Form : public ::testing::Test {
 protected:
  // A shown form of the program in the fixture's root, in `language`.
  TMainForm& open(const std::string& language = "C", const std::string& pref = "default") {
    // The Qt application must exist before any widget is built.
    qv::test::qt_application();
    // Reassigning destroys any fixture left from an earlier open() in the same test.
    fixture = std::make_unique<RunnerFixture>(language, pref);
    // Passing the scripted dialogs makes choosers and message boxes answer from queued entries and
    // record their calls, instead of blocking as modal windows.
    form = std::make_unique<TMainForm>(fixture->program_folder, &dialogs);
    form->show();
    // Lets the work that showing the form posted run before the caller inspects the controls.
    QCoreApplication::processEvents();
    return *form;
  }

  // Chooses `path` with the project button.
  void choose(const std::string& path) {
    // Queues the answer for the next file chooser; an empty entry stands for a cancelled chooser,
    // as at the end of CanAddTests.
    dialogs.chosen_files.push_back({path});
    // The chooser opened by this click takes the queued path, and the form judges that project at
    // once.
    form->InBtn->click();
  }

  // Chooses and adds a project; true when the queue grew.
  bool add(const std::string& path) {
    choose(path);
    // Success is read from queue_count alone, so any refusal, whether a duplicate or a project the
    // form will not accept, leaves the count unchanged and returns false.
    int before = form->queue_count;
    form->AddBtn->click();
    return form->queue_count == before + 1;
  }

  // Writes a project with the given 13 status values, header marker and ready flag. The folder
  // name carries a non-ASCII letter, so every path in these tests goes through UTF-8 handling.
  std::string project(const std::string& name, const int32_t (&status)[13], const char* magic = "SYS100",
                      int32_t ready = 1) {
    return fixture->project(fixture->root + "/projects ü", name, status, magic, ready);
  }

  // Only the list row is set; the form's selection follows it, as QueueEditsAndTheirGuards checks.
  void select(int row) { form->ProjectList->setCurrentRow(row); }

  // running is cleared before close() because, while it is set, close() asks first (see
  // ClosingWhileRunningAsksFirst), and no scripted answer would be queued for that question.
  void TearDown() override {
    if (form) {
      form->running = false;
      form->close();
    }
  }

  // Outlives the form, which holds a pointer to it.
  ScriptedDialogs dialogs;
  std::unique_ptr<RunnerFixture> fixture;
  std::unique_ptr<TMainForm> form;
};

// A new form has only the chooser and Close enabled, a stopped timer, and no dialogs shown.
TEST_F(Form, StartsIdleWithEveryControlNamed) {
  TMainForm& f = open("japanese");
  // Each control is looked up by its object name, so renaming a widget breaks this check.
  for (const char* name : {"ProjectGrp", "InfileGrp", "InBtn", "InfileName", "InfileInfo", "AddBtn", "DelBtn",
                           "PrmBtn", "SeqLab", "UpBtn", "DownBtn", "ProjectLab", "ProjectList", "LogGrp", "LogStr",
                           "CurrLogStr", "LogProcess", "SoundOn", "ExecuteBtn", "InteruptBtn", "CloseBtn"})
    EXPECT_TRUE(f.findChild<QWidget*>(name)) << name;
  EXPECT_EQ(f.size(), QSize(489, 550));
  // The timer exists but only starts with a run; StopSoundAndRun sees it active after Execute.
  EXPECT_FALSE(f.SyncTimer->isActive());
  EXPECT_EQ(f.SyncTimer->interval(), 5000);
  EXPECT_EQ(f.LogProcess->value(), 100);
  EXPECT_TRUE(f.SoundOn->isChecked());
  EXPECT_FALSE(f.PrmBtn->isVisible());
  EXPECT_TRUE(f.InBtn->isEnabled());
  // With an empty queue and nothing chosen, every queue edit and both run controls are off.
  for (QWidget* off : std::initializer_list<QWidget*>{f.AddBtn, f.DelBtn, f.UpBtn, f.DownBtn, f.ExecuteBtn,
                                                       f.InteruptBtn})
    EXPECT_FALSE(off->isEnabled()) << off->objectName().toStdString();
  EXPECT_TRUE(f.CloseBtn->isEnabled());
  EXPECT_EQ(text_of(f.InfileName), "入力プロジェクト名 :");
  // -1 means no queue row is selected.
  EXPECT_EQ(f.selection, -1);
  // The filter keeps the "description|pattern" form.
  EXPECT_EQ(f.InfileDialog.filter, "QVプロジェクトファイル(*.sys)|*.sys");
  EXPECT_TRUE(dialogs.calls.empty());
}

// The same table is checked for each language, with a new form per language.
TEST_F(Form, CaptionsInBothLanguages) {
  struct Caption {
    const char* name;
    const char* japanese;
    const char* english;
  };
  const Caption captions[] = {
      {"ProjectGrp", "プロジェクト指定", "Set Projects"}, {"AddBtn", "↓　追加", "Add"},
      {"DelBtn", "× 削除", "Delete"},                  {"PrmBtn", "設定", "Config"},
      {"SeqLab", "処理順", "Sequence"},                {"UpBtn", "↑", "Up"},
      {"DownBtn", "↓", "Down"},                        {"ProjectLab", "処理実行プロジェクトリスト", "Run Projects"},
      {"LogGrp", "実行結果ログ", "Result Log"},        {"SoundOn", "音で知らせる", "Sound"},
      {"CurrLogStr", "状態 :", "State:"},              {"ExecuteBtn", "処理実行", "Run"},
      {"InteruptBtn", "強制中止", "Stop"},             {"CloseBtn", "閉じる", "Close"},
  };
  for (const char* language : {"japanese", "C"}) {
    TMainForm& f = open(language);
    const bool english = std::string(language) == "C";
    for (const Caption& c : captions) {
      QObject* control = f.findChild<QObject*>(c.name);
      ASSERT_TRUE(control) << c.name;
      // Buttons, labels and the check box expose a "text" property, but a group box has only
      // "title", so the title is read whenever no text property exists.
      QString caption = control->property("text").isValid() ? control->property("text").toString()
                                                             : control->property("title").toString();
      EXPECT_EQ(caption.toStdString(), english ? c.english : c.japanese) << c.name;
    }
    EXPECT_EQ(f.windowTitle().toStdString(), english ? kEnglishTitle : kJapaneseTitle);
    EXPECT_EQ(text_of(f.InfileName), english ? "Input Project Name :" : "入力プロジェクト名 :");
    EXPECT_EQ(f.InfileDialog.filter, english ? "QV project file(*.sys)|*.sys" : "QVプロジェクトファイル(*.sys)|*.sys");
    // The form is closed and dropped before the next open() so that only one form exists at a
    // time.
    form->close();
    form.reset();
  }
}

// Both a missing environment file and an unknown language end in one error dialog and a hidden
// form.
TEST_F(Form, ABadLanguageFileClosesTheForm) {
  struct Case {
    const char* what;
    const char* language;  // nullptr: no file
    const char* message;
  };
  const Case cases[] = {{"missing file", nullptr, "Could not open avsenv file."},
                        {"unknown language", "klingon", "Incorrect language setting."}};
  for (const Case& c : cases) {
    dialogs.calls.clear();
    // For the missing-file case a valid "C" fixture is made first, because the fixture always
    // writes the file, and the file is then deleted.
    open(c.language ? c.language : "C");
    if (!c.language) {
      // The first form is destroyed before the file goes, so the rebuilt form is the only one that
      // reads the folder.
      form.reset();
      std::filesystem::remove(fixture->root + "/avsenv");
      form = std::make_unique<TMainForm>(fixture->program_folder, &dialogs);
      form->show();
    }
    // Events are pumped so that the error dialog and the close that start-up posts have both run
    // before visibility is checked.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(form->isVisible()) << c.what;
    ASSERT_EQ(dialogs.calls.size(), 1u) << c.what;
    EXPECT_EQ(dialogs.calls[0].text, c.message) << c.what;
    EXPECT_EQ(dialogs.calls[0].kind, qv::DialogKind::Error) << c.what;
  }
}

// Uses the real Qt message box rather than the scripted dialogs, in order to read the title that
// the box is given.
TEST_F(Form, MessageBoxesCarryTheProgramTitleOfItsLanguage) {
  for (const auto& [language, title] : {std::pair{"japanese", kJapaneseTitle}, std::pair{"C", kEnglishTitle}}) {
    qv::test::qt_application();
    fixture = std::make_unique<RunnerFixture>(language);
    // A local form with no scripted dialogs; the fixture's form stays null, so TearDown leaves
    // this one alone.
    TMainForm shown_form(fixture->program_folder);  // with the Qt dialogs
    shown_form.show();
    QCoreApplication::processEvents();
    QString box_title;
    // The handler is registered before the call because the modal box blocks show_message until
    // the box is accepted.
    qv::test::on_next_modal([&](QWidget* modal) {
      box_title = modal->windowTitle();
      static_cast<QDialog*>(modal)->accept();
    });
    shown_form.show_message(kReadFailedText);
    EXPECT_EQ(box_title.toStdString(), title) << language;
    shown_form.close();
  }
}

// Each chosen path is judged on choice, setting can_add, the Add button, the info line, the
// dialogs shown and input_path together.
TEST_F(Form, CanAddTests) {
  open("japanese");
  const std::string ok_line = "☆☆　プロジェクトリストに追加できます　☆☆";
  const std::string refused_line = "■■　追加できないプロジェクトです　■■";
  const std::string read_message(kReadFailedText), version_message(kOldVersionText);
  // Differs from an addable status so that the project counts as having results, and the form
  // refuses it.
  int32_t with_results[13] = {1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 0, 1};
  struct Case {
    const char* what;
    std::string chosen;
    bool can_add;
    std::string info;
    std::vector<std::string> messages;
    // "-" marks the cases that must leave input_path empty.
    std::string input_path;  // "" for the ".sys" of `chosen`
  };
  const std::string folder = fixture->root + "/projects ü/";
  // Refusals show different text: a project the form could read shows the decorated line, while a
  // missing .sys or an overlong path shows the bare line, with its own message.
  const Case cases[] = {
      {"mesh project", project("mesh", kMeshStatus), true, ok_line, {}, ""},
      {"analysis project", project("analysis", kAnalysisStatus), true, ok_line, {}, ""},
      {"its .set chosen", folder + "mesh.set", true, ok_line, {}, ""},
      {"older header version", project("old", kMeshStatus, "SYS9.0"), false, refused_line, {version_message}, ""},
      {"results present", project("results", with_results), false, refused_line, {}, ""},
      {"not ready", project("unready", kAnalysisStatus, "SYS100", 0), false, refused_line, {}, ""},
      {"unreadable header", (RunnerFixture::write(folder + "broken.sys", "XYZ"), folder + "broken.sys"), false,
       refused_line, {read_message, version_message}, ""},
      {"missing .sys", (RunnerFixture::write(folder + "lonely.set", "x"), folder + "lonely.set"), false,
       "追加できないプロジェクトです", {std::string(kNoSysFileText)}, "-"},
      {"path over the buffers", "/" + std::string(520, 'p') + ".sys", false, "追加できないプロジェクトです",
       {std::string(kPathTooLongText)}, "-"},
  };
  // dialogs.calls is cleared per case, so each case sees only its own messages.
  for (const Case& c : cases) {
    dialogs.calls.clear();
    choose(c.chosen);
    // The expected .sys path swaps everything after the last dot, for example ".../mesh.set"
    // becomes ".../mesh.sys"; a path already ending in .sys stays the same.
    std::string sys = c.chosen.substr(0, c.chosen.rfind('.')) + ".sys";
    EXPECT_EQ(form->can_add, c.can_add) << c.what;
    EXPECT_EQ(form->AddBtn->isEnabled(), c.can_add) << c.what;
    EXPECT_EQ(text_of(form->InfileInfo), c.info) << c.what;
    EXPECT_EQ(dialogs.texts(), c.messages) << c.what;
    EXPECT_EQ(form->input_path, c.input_path == "-" ? "" : sys) << c.what;
    // The caption shows the .sys path even for refused choices.
    EXPECT_EQ(text_of(form->InfileName), "入力プロジェクト名 :" + sys) << c.what;
    // The tooltip keeps the full path, because an elided label may shorten its text.
    EXPECT_EQ(form->InfileName->toolTip().toStdString(), sys) << c.what;  // the whole path, however it is elided
  }
  // A cancelled chooser changes nothing.
  dialogs.chosen_files.push_back({});
  form->InBtn->click();
  EXPECT_TRUE(form->input_path.empty());
}

// A project refused for want of components names them on a second line,
// in the form's language; one refused for anything else does not.
TEST_F(Form, ARefusalNamesTheMissingComponents) {
  // Only refusals for missing component files add the second line, which lists the missing
  // extensions.
  const struct Case {
    const char* what;
    int32_t status[13];
    int32_t ready;
    const char* missing;  // null: no second line
  } cases[] = {
      {"built from images", {1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, ".roi .mesh .phan"},
      {"meshed without materials", {1, 1, 1, 1, 1, 1, 2, 0, 1, 1, 0, 0, 1}, 1, ".prop"},
      {"with results", {1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 0, 1}, 1, nullptr},
      {"a model half made", {1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1}, 1, nullptr},
      {"not ready", {1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 0, 0, 1}, 0, nullptr},
  };
  const struct Language {
    const char* name;
    std::string refused_line;
    std::string missing_label;
  } languages[] = {
      {"japanese", "■■　追加できないプロジェクトです　■■", "不足しているプロジェクトファイル : "},
      {"C", "----　This project cannot be add to projects list　----", "Missing project files : "},
  };
  for (const Language& language : languages) {
    open(language.name);
    for (const Case& c : cases) {
      choose(project(c.what, c.status, "SYS100", c.ready));
      EXPECT_FALSE(form->AddBtn->isEnabled()) << c.what;
      EXPECT_EQ(text_of(form->InfileInfo),
                language.refused_line + (c.missing ? "\n" + language.missing_label + c.missing : ""))
          << language.name << ": " << c.what;
    }
    // None of these refusals opens a message box, in either language.
    EXPECT_TRUE(dialogs.texts().empty());
    // The line goes with the project: an addable one shows no second line.
    choose(project("ready", kMeshStatus));
    // A later addable choice replaces the two-line text with a single line.
    EXPECT_EQ(form->InfileInfo->text().count('\n'), 0);
  }
}

// Deleting the entry of the chosen project judges that project again as
// the queue now stands: turned away as queued already, it can be added;
// refused for its own files, it stays refused; no message either way.
TEST_F(Form, ADeleteTakesTheVerdictOnTheChosenProjectAgain) {
  // Status with no model files and not ready, which gives the ".roi .mesh .phan" second line.
  const int32_t fresh[13] = {1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const struct Language {
    const char* name;
    std::string can_add;
    std::string refused;
    std::string missing;
  } languages[] = {
      {"japanese", "☆☆　プロジェクトリストに追加できます　☆☆", "■■　追加できないプロジェクトです　■■",
       "\n不足しているプロジェクトファイル : .roi .mesh .phan"},
      {"C", "++++　You can add it to projects list　++++", "----　This project cannot be add to projects list　----",
       "\nMissing project files : .roi .mesh .phan"},
  };
  for (const Language& language : languages) {
    SCOPED_TRACE(language.name);
    open(language.name);
    const std::string a = project("a", kMeshStatus), b = project("b", kAnalysisStatus);
    ASSERT_TRUE(add(a));
    ASSERT_TRUE(add(b));
    // The duplicate add turns the info line to refused and disables Add.
    EXPECT_FALSE(add(a));  // queued already
    ASSERT_EQ(text_of(form->InfileInfo), language.refused);
    // The number of calls so far, so the deletes below can be shown to add no dialog.
    const std::size_t shown = dialogs.calls.size();
    select(1);
    // Deleting b leaves a in the queue, so the verdict on a stays refused.
    form->DelBtn->click();  // another entry: still queued
    EXPECT_EQ(text_of(form->InfileInfo), language.refused);
    EXPECT_FALSE(form->AddBtn->isEnabled());
    select(0);
    // With a gone from the queue, the same choice is judged again and becomes addable.
    form->DelBtn->click();
    EXPECT_EQ(text_of(form->InfileInfo), language.can_add);
    EXPECT_TRUE(form->AddBtn->isEnabled());
    EXPECT_EQ(dialogs.calls.size(), shown);
    // Add uses the choice that the delete judged again, so no new chooser is needed.
    form->AddBtn->click();
    EXPECT_EQ(form->queue_paths, std::vector<std::string>{a});

    // Its files changed meanwhile: a project refused for its own files is
    // refused still.
    EXPECT_FALSE(add(a));
    // Rewrites a's files while a is queued, so the next delete judges the new files and finds
    // components missing.
    project("a", fresh, "SYS100", 0);
    select(0);
    form->DelBtn->click();
    EXPECT_EQ(form->queue_count, 0);
    EXPECT_EQ(text_of(form->InfileInfo), language.refused + language.missing);
    EXPECT_FALSE(form->AddBtn->isEnabled());
    // Two more calls than before: the chooser inside add() and the duplicate message.
    EXPECT_EQ(dialogs.calls.size(), shown + 2);  // the chooser and the "queued already"
  }
}

// An earlier write of a project that a kill cut short is settled when the
// project is chosen and again when it is added; one that cannot be
// settled, or that another program makes for longer than the add waits,
// keeps the project out of the queue with its message.
TEST_F(Form, AProjectsEarlierWriteIsSettledBeforeItIsAdded) {
  // Covers recovery from an interrupted group write through the hidden journal beside the project.
  open("C");
  const std::string p = project("p", kMeshStatus);
  const std::string folder = fixture->root + "/projects ü/";
  const std::string journal = folder + ".p.sys.qv~journal";
  const std::string refused_info = "This project cannot be add.";

  // Killed with its header moved aside: the choice finds it whole again.
  const std::string header = qv::test::read_bytes(p);
  std::filesystem::rename(p, folder + ".p.sys.qv~Ab12Cd.old0");
  RunnerFixture::write(folder + ".p.sys.qv~Ab12Cd.sys", "new header");
  RunnerFixture::write(journal,
                       qv::test::group_journal_bytes({{"p.sys", ".p.sys.qv~Ab12Cd.sys", ".p.sys.qv~Ab12Cd.old0"}}));
  // Choosing settles the write, putting the original header back and removing the journal and the
  // temporary file, with no message.
  choose(p);
  EXPECT_TRUE(dialogs.texts().empty());
  EXPECT_TRUE(form->can_add);
  EXPECT_EQ(qv::test::read_bytes(p), header);
  EXPECT_FALSE(std::filesystem::exists(journal));
  EXPECT_FALSE(std::filesystem::exists(folder + ".p.sys.qv~Ab12Cd.sys"));

  // A journal that cannot be read refuses the choice.
  RunnerFixture::write(journal, "QVGROUP1 cut");
  choose(p);
  EXPECT_EQ(dialogs.texts(),
            std::vector<std::string>{"An earlier write of this project was interrupted and could not be settled.\n" +
                                     journal +
                                     "\nThis journal cannot be read. Check the project's files (earlier ones may be "
                                     "left beside them under hidden names), then delete the journal."});
  EXPECT_FALSE(form->can_add);
  // The refused choice clears input_path and shows the short refusal line.
  EXPECT_TRUE(form->input_path.empty());
  EXPECT_EQ(text_of(form->InfileInfo), refused_info);
  // Removing the journal lets the next part start from a settled project.
  std::filesystem::remove(journal);

  // Another program starts writing the project between the choice and the
  // add, and goes on past the add's wait.
  dialogs.calls.clear();
  choose(p);
  ASSERT_TRUE(form->AddBtn->isEnabled());
  {
    // While the writer is in scope the project is held as being written by another program.
    qv::test::OtherCommit writer(p);
    ASSERT_TRUE(writer.begin());
    // A 50 ms limit makes the add give up quickly while the write is still open.
    form->project_wait.limit_ms = 50;
    form->AddBtn->click();
  }
  EXPECT_EQ(dialogs.texts(), std::vector<std::string>{
                                 "Another program is writing this project now. Try again in a while.\n" + p});
  EXPECT_EQ(form->queue_count, 0);
  // The failed add also withdraws the choice.
  EXPECT_FALSE(form->AddBtn->isEnabled());
  // Once it is settled, the project is added.
  EXPECT_TRUE(add(p));
  EXPECT_FALSE(std::filesystem::exists(journal));

  // A write that ends while the add waits is waited out.
  select(0);
  form->DelBtn->click();
  dialogs.calls.clear();
  choose(p);
  {
    qv::test::OtherCommit writer(p);
    ASSERT_TRUE(writer.begin());
    // The add's wait comes from the writer, with a 10000 ms limit and 3 pauses. The pause check
    // below shows the add waited through the write rather than finding it already done.
    form->project_wait = writer.wait(10000, 3);
    form->AddBtn->click();
    EXPECT_EQ(writer.pauses(), 3);
  }
  EXPECT_TRUE(dialogs.texts().empty());
  EXPECT_EQ(form->queue_paths, std::vector<std::string>{p});
}

TEST_F(Form, QueueEditsAndTheirGuards) {
  // The preferences name no mesher folder, so projects added under it get the own mesher's type.
  open("C", "BATCHTEMP_DIR\n/tmp\n");  // no ICEM folder: the own mesher
  const std::string a = project("a", kMeshStatus), b = project("b", kAnalysisStatus), c = project("c", kMeshStatus);
  ASSERT_TRUE(add(a));
  // A successful add clears the choice and enables Execute.
  EXPECT_TRUE(form->input_path.empty());
  EXPECT_FALSE(form->AddBtn->isEnabled());
  EXPECT_TRUE(form->ExecuteBtn->isEnabled());
  ASSERT_TRUE(add(b));
  // The route is read at add time, so c, a mesh project added under icem, gets "type_2" while a
  // got "type_1"; the analysis project b is "type_3".
  form->mesh_route = MeshRoute::icem;  // decides the type when a project is added
  ASSERT_TRUE(add(c));
  form->mesh_route = MeshRoute::own_mesher;
  EXPECT_EQ(form->queue_types, (std::vector<std::string>{"type_1", "type_3", "type_2"}));
  EXPECT_EQ(form->queue_entries.size(), 3u);
  // Entries are not loaded at add time; loading waits for the parameter button.
  EXPECT_FALSE(form->queue_entries[1]->IsLoaded());

  dialogs.calls.clear();
  EXPECT_FALSE(add(a));
  // A path already queued is refused with a message, even though the choice itself was judged
  // addable.
  EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"Same project is exist in list."});
  // The "can add" verdict of the choice no longer stands.
  EXPECT_EQ(text_of(form->InfileInfo), "----　This project cannot be add to projects list　----");
  EXPECT_FALSE(form->AddBtn->isEnabled());

  // On the last row Down is off. Up swaps rows 2 and 1, moving path and type together, and the
  // selection and the list row follow to 1.
  select(2);
  EXPECT_EQ(form->selection, 2);
  EXPECT_FALSE(form->DownBtn->isEnabled());
  form->UpBtn->click();
  EXPECT_EQ(form->queue_paths, (std::vector<std::string>{a, c, b}));
  EXPECT_EQ(form->queue_types, (std::vector<std::string>{"type_1", "type_2", "type_3"}));
  EXPECT_EQ(form->selection, 1);
  EXPECT_EQ(form->ProjectList->currentRow(), 1);

  // While the head runs it is neither deleted nor moved, nor passed.
  form->running = true;
  form->update_controls();
  EXPECT_FALSE(form->ExecuteBtn->isEnabled());
  EXPECT_TRUE(form->InteruptBtn->isEnabled());
  EXPECT_FALSE(form->CloseBtn->isEnabled());
  // Each edit here would move, delete or pass the head entry at row 0, so the queue stays as it
  // was.
  form->UpBtn->click();
  select(0);
  form->DelBtn->click();
  form->DownBtn->click();
  EXPECT_EQ(form->queue_paths, (std::vector<std::string>{a, c, b}));
  select(1);
  // Rows 1 and 2 lie behind the head, so swapping them is allowed while it runs.
  form->DownBtn->click();
  EXPECT_EQ(form->queue_paths, (std::vector<std::string>{a, b, c}));
  form->running = false;

  // Deleting the last entry leaves the selection past the end.
  select(2);
  // After deleting row 2 of three, the selection stays at 2, one past the new end: Delete is off,
  // Up stays enabled, and the click that follows changes nothing.
  form->DelBtn->click();
  EXPECT_EQ(form->queue_count, 2);
  EXPECT_EQ(form->queue_entries.size(), 2u);
  EXPECT_EQ(form->selection, 2);
  EXPECT_FALSE(form->DelBtn->isEnabled());
  EXPECT_TRUE(form->UpBtn->isEnabled());
  form->UpBtn->click();
  EXPECT_EQ(form->queue_paths, (std::vector<std::string>{a, b}));
  EXPECT_EQ(form->selection, 2);
}

TEST_F(Form, ParametersLoadOnlyAnalysisEntries) {
  open();
  const std::string mesh = project("m", kMeshStatus), analysis = project("an", kAnalysisStatus);
  ASSERT_TRUE(add(mesh));
  ASSERT_TRUE(add(analysis));
  dialogs.calls.clear();
  select(0);
  // Called directly. A mesh entry opens nothing and shows no message.
  form->PrmBtnClick();
  EXPECT_TRUE(dialogs.calls.empty());
  select(1);
  form->PrmBtnClick();  // its model files are missing
  // The read failure leaves the entry unloaded and still queued.
  EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"Failed to read this project file."});
  EXPECT_FALSE(form->queue_entries[1]->IsLoaded());
  EXPECT_EQ(form->queue_count, 2);
}

TEST_F(Form, ParametersOpenTheSolverParameterFormOnTheEntrysRecords) {
  open();
  qv::test::TempFolder dir;
  // A small project whose files load, so that the parameter form can open.
  const std::string path = qv::test::write_mini_project(dir);
  // The parallel queue fields are filled by hand, with count and selection set to match, so the
  // form sees one analysis entry at row 0.
  form->queue_paths.push_back(path);
  form->queue_types.push_back(std::string(kJobAnalysis));
  form->queue_entries.push_back(std::make_unique<qv::CQvfilesData>());
  form->queue_count = 1;
  form->selection = 0;

  QString shown_title;
  // The real modal parameter form is rejected; its title must match ParameterUI's and must not be
  // empty.
  qv::test::on_next_modal([&](QWidget* modal) {
    shown_title = modal->windowTitle();
    static_cast<QDialog*>(modal)->reject();
  });
  form->PrmBtnClick();
  EXPECT_TRUE(form->queue_entries[0]->IsLoaded());
  EXPECT_EQ(shown_title, form->ParameterUI->windowTitle());
  EXPECT_FALSE(shown_title.isEmpty());
  // On failure the first recorded message is printed.
  EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().front();
}

TEST_F(Form, StopSoundAndRun) {
  open();
  form->SoundOn->click();
  EXPECT_FALSE(form->sound_on);
  form->SoundOn->click();
  EXPECT_TRUE(form->sound_on);

  // Stop sets the request and the state text even with nothing running.
  form->InteruptBtnClick();
  EXPECT_TRUE(form->stop_requested);
  EXPECT_EQ(text_of(form->CurrLogStr), "State : Killing execution process.");

  // Run numbers the queue from 1 again and clears the stop request.
  form->mesh_route = MeshRoute::own_mesher;
  ASSERT_TRUE(add(project("r", kMeshStatus)));
  qv::standin::write_scenario(fixture->program_folder, qv::kMesherProgram, "hang\n");
  // A nonzero counter shows that Execute resets it to 0.
  form->project_counter = 4;
  form->ExecuteBtn->click();
  EXPECT_EQ(form->project_counter, 0);
  EXPECT_TRUE(form->running);
  EXPECT_FALSE(form->stop_requested);
  EXPECT_TRUE(form->SyncTimer->isActive());
  // The log names the first entry as "NO.1", counting from 1.
  EXPECT_EQ(form->LogStr->toPlainText().toStdString(), "NO.1 " + form->queue_paths[0]);
}

TEST_F(Form, ClosingWhileRunningAsksFirst) {
  open();
  ASSERT_TRUE(add(project("h", kMeshStatus)));
  qv::standin::write_scenario(fixture->program_folder, qv::kMesherProgram, "hang\n");
  // Starts the mesher for the head entry; running is then set by hand to match a real run.
  ASSERT_TRUE(form->run_own_mesher());
  form->running = true;
  form->update_controls();
  ASSERT_TRUE(form->child_process);
  EXPECT_EQ(form->LogStr->toPlainText().toStdString(), "NO.1 " + form->queue_paths[0]);
  EXPECT_EQ(text_of(form->CurrLogStr), "State : Meshing is running");

  // "No" keeps the form open, the child running and the queue whole. The question defaults to No.
  dialogs.answers.push_back(qv::kResultNo);
  form->close();
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(form->child_process->running());
  EXPECT_EQ(form->queue_count, 1);
  ASSERT_EQ(dialogs.calls.back().what, ScriptedDialogs::What::MessageDialog);
  EXPECT_EQ(dialogs.calls.back().text, "Process is running. Do you stop it?");
  EXPECT_EQ(dialogs.calls.back().default_button, qv::DialogButton::No);

  dialogs.answers.push_back(qv::kResultYes);
  const pid_t pid = form->child_process->pid();
  form->close();
  EXPECT_FALSE(form->isVisible());
  EXPECT_FALSE(form->child_process->running());
  // kill with signal 0 only checks that the process exists; a failure here means the child is
  // gone.
  EXPECT_NE(::kill(pid, 0), 0);
  // Closing after "Yes" also empties the loaded entries.
  EXPECT_TRUE(form->queue_entries.empty());
}

}  // namespace
}  // namespace jobdeck::test
