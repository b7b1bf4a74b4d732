// The solver-parameter form on screen (offscreen): its controls, filling
// from a project, the edits' handlers, the start-step lists, and OK and
// cancel with what they leave in the records.
#include "forms/ParamUI.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <string>
#include <vector>

#include "param_fixture.h"
#include "support/qt_app.h"
#include "support/scripted_dialogs.h"

namespace qv {
namespace {

// The message text the form shows when it cannot take a project; the last two tests expect it once
// when the form is shown and again at OK.
constexpr const char* kProjectNotSet = "プロジェクトデータを設定できませんでした";

// Collects every item's text in order, so a whole combo box can be compared with one QStringList.
QStringList items_of(const QComboBox* list) {
  QStringList items;
  for (int i = 0; i < list->count(); ++i) items << list->itemText(i);
  return items;
}

// The same for a list widget, used for the yield-criterion list and its Auto, Von-Mises and
// Drucker-Prager entries.
QStringList items_of(const QListWidget* list) {
  QStringList items;
  for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
  return items;
}

// Types `text` over the edit's whole text and leaves the edit with Enter.
void type_and_leave(QLineEdit* edit, const QString& text) {
  // Selecting all first makes the typed characters replace the old text instead of being added to
  // it, though they are still cut at the edit's length limit.
  edit->selectAll();
  QTest::keyClicks(edit, text);
  QTest::keyClick(edit, Qt::Key_Return);
}

// Each test gets a new form over a new ParamFixture. Members are built in the order they are
// declared, so the application exists before any widget and dialogs_ exists before form_ takes a
// reference to it.
class ParamForm : public testing::Test {
 protected:

  template <typename Widget>
  Widget* control(const char* name) {
    // Controls are found by object name. A missing one records a non-fatal failure and returns
    // nullptr, which ControlsAreAsLaidOut checks directly.
    auto* widget = form_.findChild<Widget*>(QString::fromLatin1(name));
    if (!widget) ADD_FAILURE() << "no control " << name;
    return widget;
  }
  QLineEdit* edit(const char* name) { return control<QLineEdit>(name); }
  QComboBox* list(const char* name) { return control<QComboBox>(name); }
  QTableWidget* grid() { return control<QTableWidget>("ParamGrid"); }

  // The text of grid row `row` (from 1; row 0 is the header) in `column`.
  QString cell(int row, int column) {
    QTableWidgetItem* item = grid()->item(row - 1, column);
    return item ? item->text() : QStringLiteral("<none>");
  }
  QStringList grid_row(int row) {
    QStringList texts;
    // The grid has five columns: material, crush strain, compressive release, tensile release and
    // criterion.
    for (int c = 0; c < 5; ++c) texts << cell(row, c);
    return texts;
  }
  // Moving the current cell is what makes the form load that row into the label, the three edits
  // and the yield list.
  void select_row(int row) { grid()->setCurrentCell(row - 1, 0); }

  void open() {
    // Two system paths, with the first one current, and the fixture's records. The tests read
    // filled controls only after show(), and that is when the pages are filled from the records.
    form_.SetProject({"/q/a.sys", "/q/b.sys"}, "/q/a.sys", &fixture_.files);
    form_.show();
  }
  void click(const char* button) { QTest::mouseClick(control<QPushButton>(button), Qt::LeftButton); }

  // Declared first so it is built first; widgets cannot be created before the application exists.
  QApplication& app_ = test::qt_application();  // before the form
  test::ScriptedDialogs dialogs_;
  test::ParamFixture fixture_;
  // The form shows its messages through dialogs_, which records each text and kind and displays
  // nothing.
  TParameterUI form_{dialogs_};
};

TEST_F(ParamForm, ControlsAreAsLaidOut) {
  EXPECT_EQ(form_.windowTitle(), "ソルバー入力パラメータ設定フォーム");
  auto* pages = control<QTabWidget>("PageControl");
  ASSERT_EQ(pages->count(), 2);
  EXPECT_EQ(pages->tabText(0), "材料パラメータ");
  EXPECT_EQ(pages->tabText(1), "解析パラメータ");

  ASSERT_EQ(grid()->columnCount(), 5);
  const int widths[] = {60, 90, 90, 90, 100};
  const QStringList titles = {"材料種別", "圧壊ひずみ(μ)", "応力解放(圧壊)", "応力解放(引張)", "降伏基準"};
  for (int c = 0; c < 5; ++c) {
    EXPECT_EQ(grid()->columnWidth(c), widths[c]) << c;
    EXPECT_EQ(grid()->horizontalHeaderItem(c)->text(), titles[c]);
  }
  EXPECT_FALSE(grid()->verticalHeader()->isVisibleTo(&form_));  // no fixed column

  EXPECT_EQ(items_of(control<QListWidget>("YieldFunction")), QStringList({"Auto", "Von-Mises", "Drucker-Prager"}));
  EXPECT_EQ(items_of(list("SolverList")),
            QStringList({"スパースマトリックス法", "CG法（ICCG）", "CG法（修正BiCG Stab）"}));
  EXPECT_EQ(items_of(list("Preprocess")), QStringList({"無し", "不完全コレスキー分解", "対角項膨張＋不完全LU分解",
                                                       "対角項膨張＋不完全コレスキー分解"}));
  EXPECT_EQ(control<QPushButton>("SetBtn")->text(), "OK");
  EXPECT_EQ(control<QPushButton>("CancelBtn")->text(), "キャンセル");
  EXPECT_EQ(control<QPushButton>("AllVonMises")->text(), "全他材料をVon-Misesに設定");

  // The arc-length group is hidden; its controls exist and are stored.
  EXPECT_TRUE(control<QGroupBox>("GroupRiks")->isHidden());
  // The hidden arc-length group still has its lists and edits, and they are filled and stored like
  // any other control.
  for (const char* name : {"SectionNoList", "DivisionNoList"}) EXPECT_NE(list(name), nullptr);
  for (const char* name : {"CrashStrain", "CoStressRelease", "TeStressRelease", "Alpha", "UDeceleration",
                           "MaxIteration", "ArcLength"})
    EXPECT_NE(edit(name), nullptr);
}

TEST_F(ParamForm, FillsBothPagesFromTheProject) {
  open();
  EXPECT_TRUE(dialogs_.calls.empty());
  EXPECT_EQ(control<QTabWidget>("PageControl")->currentIndex(), 0);
  ASSERT_EQ(grid()->rowCount(), 2);
  // One row per material range: solids 0-2 for bone material 2. Crush strain 0 shows the default
  // 3000, compressive release 1.5 comes from the first element, tensile release 0 shows 1.00, and
  // criterion 2 shows as Drucker-Prager.
  EXPECT_EQ(grid_row(1), QStringList({"骨材料3", "3000", "1.50", "1.00", "Drucker-Prager"}));
  // Shells 0-1 for other material 0: 4500.5 from shell 0, compressive release 0 shown as 1.00,
  // 2.25, and criterion 0 shown as Auto.
  EXPECT_EQ(grid_row(2), QStringList({"他材料1", "4500.5", "1.00", "2.25", "Auto"}));
  EXPECT_EQ(control<QLabel>("MaterialLabel")->text(), "未選択");
  for (const char* name : {"CrashStrain", "CoStressRelease", "TeStressRelease"}) EXPECT_EQ(edit(name)->text(), "");
  EXPECT_EQ(edit("Alpha")->text(), "0.25");

  // The solver list index is the solution method minus one, while the preconditioner list index
  // equals the stored value, here 2.
  EXPECT_EQ(list("SolverList")->currentIndex(), 2);  // solution method 3
  EXPECT_EQ(list("Preprocess")->currentIndex(), 2);
  EXPECT_TRUE(list("Preprocess")->isEnabled());
  EXPECT_EQ(edit("UDeceleration")->text(), "1.00");
  // Showing the form already writes the corrected values back into the settings record, before any
  // OK.
  EXPECT_EQ(fixture_.set().unbalanced_force_factor, 1.0);  // corrected when shown
  EXPECT_EQ(edit("MaxIteration")->text(), "7");
  EXPECT_EQ(fixture_.set().iteration_limit, 7);
  EXPECT_EQ(edit("ArcLength")->text(), "0.50");
  // "---" means no start, followed by one entry per section after section 0. Step 5 is past
  // section 1's 3 steps, so it falls in section 2 at division 5 - 3 = 2, which is index 1.
  EXPECT_EQ(items_of(list("SectionNoList")), QStringList({"---", "1", "2"}));
  EXPECT_EQ(list("SectionNoList")->currentIndex(), 2);
  EXPECT_EQ(items_of(list("DivisionNoList")), QStringList({"1", "2", "3", "4"}));
  EXPECT_EQ(list("DivisionNoList")->currentIndex(), 1);
}

TEST_F(ParamForm, ColumnsAndTheYieldListShowTheirValuesWhole) {
  for (int32_t e = 0; e < test::ParamFixture::kShells; ++e) fixture_.prop().shell_tensile_release[e] = 1.0e9f;
  open();
  // Lets the pending layout run, so column widths reflect the one-billion text before they are
  // measured.
  QCoreApplication::processEvents();
  ASSERT_EQ(cell(2, TParameterUI::kColTensile), "1000000000.00");
  const int laid_out[] = {60, 90, 90, 90, 100};
  const QAbstractItemView* view = grid();
  int total = 0;
  for (int c = 0; c < 5; ++c) {
    EXPECT_GE(grid()->columnWidth(c), laid_out[c]) << c;
    EXPECT_GE(grid()->columnWidth(c), view->sizeHintForColumn(c)) << c;
    EXPECT_GE(grid()->columnWidth(c), grid()->horizontalHeader()->sectionSizeHint(c)) << c;
    total += grid()->columnWidth(c);
  }
  // The tensile column grows past its laid-out 90 pixels to fit "1000000000.00".
  EXPECT_GT(grid()->columnWidth(TParameterUI::kColTensile), 90);
  EXPECT_GE(grid()->viewport()->width(), total);  // no column cut at the grid's edge

  auto* yield = control<QListWidget>("YieldFunction");
  EXPECT_GE(yield->viewport()->width(), yield->sizeHintForColumn(0));
  EXPECT_GE(yield->viewport()->height(), yield->count() * yield->sizeHintForRow(0));
}

TEST_F(ParamForm, RowEditsUpdateTheGridAndTheRows) {
  open();
  // Nothing is selected yet: leaving an edit changes nothing.
  type_and_leave(edit("CrashStrain"), "5000");
  EXPECT_EQ(cell(1, 1), "3000");
  EXPECT_EQ(cell(2, 1), "4500.5");

  select_row(1);
  EXPECT_EQ(control<QLabel>("MaterialLabel")->text(), "骨材料3");
  EXPECT_EQ(edit("CrashStrain")->text(), "3000");
  EXPECT_EQ(edit("CoStressRelease")->text(), "1.50");
  EXPECT_EQ(edit("TeStressRelease")->text(), "1.00");
  EXPECT_EQ(control<QListWidget>("YieldFunction")->currentRow(), 2);

  // 2500 is raised to 3000 and shown with two decimals, while an accepted value such as 4200 is
  // shown as it was typed.
  type_and_leave(edit("CrashStrain"), "2500");  // below the minimum
  EXPECT_EQ(edit("CrashStrain")->text(), "3000.00");
  EXPECT_EQ(cell(1, 1), "3000.00");
  type_and_leave(edit("CrashStrain"), "4200");
  EXPECT_EQ(cell(1, 1), "4200");
  type_and_leave(edit("CoStressRelease"), "2.5");
  EXPECT_EQ(cell(1, 2), "2.5");
  // Text that is not a number puts back the row's previous value.
  type_and_leave(edit("TeStressRelease"), "x");  // not a number
  EXPECT_EQ(edit("TeStressRelease")->text(), "1.00");
  EXPECT_EQ(cell(1, 3), "1.00");

  auto* yield = control<QListWidget>("YieldFunction");
  QTest::mouseClick(yield->viewport(), Qt::LeftButton, {}, yield->visualItemRect(yield->item(1)).center());
  EXPECT_EQ(cell(1, 4), "Von-Mises");

  select_row(2);
  EXPECT_EQ(edit("CrashStrain")->text(), "4500.5");
  EXPECT_EQ(yield->currentRow(), 0);
  // Selecting row 2 moves the yield list to 0 but does not write it back into row 1.
  EXPECT_EQ(cell(1, 4), "Von-Mises");  // selecting a row changes no criterion
  EXPECT_EQ(cell(2, 4), "Auto");

  // OK writes each row's values into every element of its material's range. Solids 0-2 get 4200,
  // 2.5, the shown 1.00 and criterion 1, and solid 3, which belongs to no material, keeps its own
  // values.
  click("SetBtn");
  EXPECT_EQ(form_.result(), kResultYes);
  const PropData& p = fixture_.prop();
  for (int e = 0; e < 3; ++e) {
    EXPECT_EQ(p.solid_crush_strain[e], 4200.0f);
    EXPECT_EQ(p.solid_compressive_release[e], 2.5f);
    EXPECT_EQ(p.solid_tensile_release[e], 1.0f);
    EXPECT_EQ(p.solid_yield_criterion[e], 1);
  }
  EXPECT_EQ(p.solid_crush_strain[3], 0.0f);  // no material's element
  EXPECT_EQ(p.solid_yield_criterion[3], 2);
  for (int e = 0; e < 2; ++e) {
    // Row 2 was never edited, yet its shown values, including the 1.00 shown for a 0, are written
    // to both shells.
    EXPECT_EQ(p.shell_crush_strain[e], 4500.5f);  // the row's values, from its first element
    EXPECT_EQ(p.shell_compressive_release[e], 1.0f);
    EXPECT_EQ(p.shell_tensile_release[e], 2.25f);
    EXPECT_EQ(p.shell_yield_criterion[e], 0);
  }
  // Shell 2 belongs to no material and keeps 4500.5 + 2.
  EXPECT_EQ(p.shell_crush_strain[2], 4502.5f);
}

// Typing stops at six characters; a longer text the form shows stays whole
// and can be shortened but not lengthened.
TEST_F(ParamForm, TypingIsLimitedButShownTextIsNot) {
  open();
  select_row(1);
  QLineEdit* strain = edit("CrashStrain");
  strain->selectAll();
  QTest::keyClicks(strain, "12345678");
  EXPECT_EQ(strain->text(), "123456");

  // "10" is below the minimum, so the edit shows "3000.00", which is seven characters and longer
  // than could be typed.
  type_and_leave(strain, "10");
  EXPECT_EQ(strain->text(), "3000.00");
  QTest::keyClick(strain, Qt::Key_End);
  // The text already exceeds six characters, so the added character is refused.
  QTest::keyClicks(strain, "9");
  EXPECT_EQ(strain->text(), "3000.00");
  QTest::keyClick(strain, Qt::Key_Backspace);
  // After Backspace the text is six characters, so the "1" would make seven and is refused too.
  QTest::keyClicks(strain, "1");
  EXPECT_EQ(strain->text(), "3000.0");

  QLineEdit* alpha = edit("Alpha");
  alpha->selectAll();
  QTest::keyClicks(alpha, "0.123456");
  // The alpha edit has the same six-character limit.
  EXPECT_EQ(alpha->text(), "0.1234");
}

TEST_F(ParamForm, AlphaZeroSetsEveryRowToVonMises) {
  open();
  // An alpha of 2 is replaced by 0.07 without any message.
  type_and_leave(edit("Alpha"), "2");
  EXPECT_EQ(edit("Alpha")->text(), "0.07");
  EXPECT_TRUE(dialogs_.calls.empty());

  // Only the other-material row changes; the bone row keeps Drucker-Prager.
  click("AllVonMises");  // other materials only
  EXPECT_EQ(cell(1, 4), "Drucker-Prager");
  EXPECT_EQ(cell(2, 4), "Von-Mises");

  fixture_.prop().shell_yield_criterion[0] = 0;
  // Refilling from the records resets row 2 to Auto, because the button changed only the grid and
  // not the records.
  form_.SetProject({}, "", &fixture_.files);
  form_.FillPages();
  // Leaving alpha at 0 shows one message and sets every row, bone rows included, to Von-Mises.
  type_and_leave(edit("Alpha"), "0");
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>({"全材料の降伏基準をVon-Misesに設定します"}));
  EXPECT_EQ(cell(1, 4), "Von-Mises");
  EXPECT_EQ(cell(2, 4), "Von-Mises");

  click("SetBtn");
  EXPECT_EQ(fixture_.set().yield_alpha, 0.0);
  EXPECT_EQ(fixture_.prop().solid_yield_criterion[0], 1);
  EXPECT_EQ(fixture_.prop().shell_yield_criterion[1], 1);
}

TEST_F(ParamForm, SolverPageEditsAndStores) {
  open();
  // The unbalanced-force factor is held between 0.01 and 1.00: 2 becomes 1.00 and -1 becomes 0.01.
  type_and_leave(edit("UDeceleration"), "2");
  EXPECT_EQ(edit("UDeceleration")->text(), "1.00");
  type_and_leave(edit("UDeceleration"), "-1");
  EXPECT_EQ(edit("UDeceleration")->text(), "0.01");
  type_and_leave(edit("ArcLength"), "0.255");  // 0.254999995 as float32
  EXPECT_EQ(edit("ArcLength")->text(), "0.25");
  type_and_leave(edit("MaxIteration"), "abc");
  EXPECT_EQ(edit("MaxIteration")->text(), "7");
  // A fractional iteration limit is cut to its whole part, so 25.8 becomes 25, not 26.
  type_and_leave(edit("MaxIteration"), "25.8");
  EXPECT_EQ(edit("MaxIteration")->text(), "25");

  list("SolverList")->setCurrentIndex(0);
  // The sparse-matrix method, index 0, disables the preconditioner list; index 2 enables it again.
  EXPECT_FALSE(list("Preprocess")->isEnabled());
  list("SolverList")->setCurrentIndex(2);
  EXPECT_TRUE(list("Preprocess")->isEnabled());
  list("Preprocess")->setCurrentIndex(1);

  click("SetBtn");
  EXPECT_EQ(form_.result(), kResultYes);
  const SetData& s = fixture_.set();
  // Solver index 2 is stored as method 3.
  EXPECT_EQ(s.solution_method, 3);
  EXPECT_EQ(s.preconditioner, 1);
  EXPECT_EQ(s.unbalanced_force_factor, 0.01);
  EXPECT_EQ(s.arc_length, 0.25);
  EXPECT_EQ(s.iteration_limit, 25);
  // Alpha passes through a float, so the stored double is 0.25f widened rather than a literal
  // 0.25.
  EXPECT_EQ(s.yield_alpha, double{0.25f});
}

// A field that is not a number at OK (typed, never left) stores nothing and
// keeps the form open.
TEST_F(ParamForm, OkWithAFieldThatIsNotANumberStoresNothing) {
  open();
  select_row(1);
  type_and_leave(edit("CrashStrain"), "5000");
  // setText without leaving the edit skips the edit handler, so the bad text is first seen at OK.
  edit("ArcLength")->setText("abc");
  EXPECT_EQ(form_.StoreParameters(), -1);
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>({"「abc」は数値ではありません"}));
  EXPECT_EQ(dialogs_.calls[0].kind, DialogKind::Error);
  // The form switches to the page that holds the failing field, index 1 for the arc length.
  EXPECT_EQ(control<QTabWidget>("PageControl")->currentIndex(), 1);
  EXPECT_EQ(fixture_.set().arc_length, 0.5);
  // The row edit was accepted into the grid, but a failed check at OK writes no record at all.
  EXPECT_EQ(fixture_.prop().solid_crush_strain[0], 0.0f);
  EXPECT_TRUE(form_.isVisible());
}

// Start steps show as a section and a division and store back unchanged; a
// step past the listed divisions shows and stores the last one.
TEST_F(ParamForm, StartStepsMapToSectionsAndDivisions) {
  // `section` and `division` are list indices, with -1 meaning no division; `stored` is the step
  // written back at OK.
  struct Case {
    int32_t step;
    int section;
    QStringList divisions;
    int division;
    int32_t stored;
  } cases[] = {
      {0, 0, {}, -1, 0},
      {1, 1, {"1", "2", "3"}, 0, 1},
      {3, 1, {"1", "2", "3"}, 2, 3},
      {4, 2, {"1", "2", "3", "4"}, 0, 4},
      {5, 2, {"1", "2", "3", "4"}, 1, 5},
      {7, 2, {"1", "2", "3", "4"}, 3, 7},
      {12, 2, {"1", "2", "3", "4"}, 3, 7},
  };
  // The same form and fixture are reused; each pass sets the step, opens the form again, and OK
  // writes a step that the next pass then overwrites.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    fixture_.set().arc_start_step = c.step;
    open();
    EXPECT_EQ(list("SectionNoList")->currentIndex(), c.section);
    EXPECT_EQ(items_of(list("DivisionNoList")), c.divisions);
    EXPECT_EQ(list("DivisionNoList")->currentIndex(), c.division);
    bool on = c.section > 0;
    EXPECT_EQ(list("DivisionNoList")->isEnabled(), on);
    EXPECT_EQ(edit("ArcLength")->isEnabled(), on);
    for (const char* label : {"DivisionLabel", "ArcLengthLabel", "ArcLengthRange"})
      EXPECT_EQ(control<QLabel>(label)->isEnabled(), on) << label;
    click("SetBtn");
    // Step 12 lies beyond section 2's last step, 3 + 4 = 7, so the last division is shown and 7 is
    // stored.
    EXPECT_EQ(fixture_.set().arc_start_step, c.stored);
  }
}

TEST_F(ParamForm, ChoosingASectionRefillsTheDivisions) {
  open();
  list("SectionNoList")->setCurrentIndex(1);
  // Choosing section 1 refills the list with its 3 divisions and selects the first.
  EXPECT_EQ(items_of(list("DivisionNoList")), QStringList({"1", "2", "3"}));
  EXPECT_EQ(list("DivisionNoList")->currentIndex(), 0);
  list("DivisionNoList")->setCurrentIndex(1);
  click("SetBtn");
  // Section 1 with division index 1 gives step 2.
  EXPECT_EQ(fixture_.set().arc_start_step, 2);

  open();
  list("SectionNoList")->setCurrentIndex(0);
  EXPECT_EQ(list("DivisionNoList")->count(), 0);
  EXPECT_FALSE(edit("ArcLength")->isEnabled());
  click("SetBtn");
  EXPECT_EQ(fixture_.set().arc_start_step, 0);
}

TEST_F(ParamForm, ExecuteReturnsYesAfterOk) {
  form_.SetProject({}, "/q/a.sys", &fixture_.files);
  // The callback runs once the modal form is up, and clicking OK ends Execute.
  test::on_next_modal([](QWidget* modal) {
    // Opening the form selects no row.
    EXPECT_EQ(modal->findChild<QLabel*>("MaterialLabel")->text(), "未選択");
    QTest::mouseClick(modal->findChild<QPushButton*>("AllVonMises"), Qt::LeftButton);
    QTest::mouseClick(modal->findChild<QPushButton*>("SetBtn"), Qt::LeftButton);
  });
  EXPECT_EQ(form_.Execute(), kResultYes);
  EXPECT_EQ(fixture_.prop().shell_yield_criterion[0], 1);
  EXPECT_EQ(fixture_.prop().shell_yield_criterion[1], 1);
  // The button changes only the other-material row, so the solids keep criterion 2.
  EXPECT_EQ(fixture_.prop().solid_yield_criterion[0], 2);
}

// Cancel, Escape and closing the window store nothing.
TEST_F(ParamForm, CancelLeavesThePropertiesUnchanged) {
  // The unary + turns each captureless lambda into a plain function pointer, so the three share
  // one type in the braced list.
  for (auto leave : {+[](QWidget* modal) { QTest::mouseClick(modal->findChild<QPushButton*>("CancelBtn"), Qt::LeftButton); },
                     +[](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); },
                     +[](QWidget* modal) { modal->close(); }}) {
    form_.SetProject({}, "/q/a.sys", &fixture_.files);
    test::on_next_modal([leave](QWidget* modal) {
      QTest::mouseClick(modal->findChild<QPushButton*>("AllVonMises"), Qt::LeftButton);
      auto* alpha = modal->findChild<QLineEdit*>("Alpha");
      alpha->setText("0.5");
      leave(modal);
    });
    EXPECT_EQ(form_.Execute(), kResultCancel);
    // None of the grid or alpha changes reached the records. Shell 1 keeps 4500.5 + 1, and shell
    // 0's compressive release stays 0 rather than the 1.00 shown for it.
    EXPECT_EQ(fixture_.prop().shell_yield_criterion[0], 0);
    EXPECT_EQ(fixture_.prop().shell_crush_strain[1], 4501.5f);
    EXPECT_EQ(fixture_.prop().shell_compressive_release[0], 0.0f);
    EXPECT_EQ(fixture_.set().yield_alpha, 0.25);
  }
  // Setting alpha with setText and then leaving the form never triggers the alpha handler's
  // message.
  EXPECT_TRUE(dialogs_.calls.empty());
}

// Material counts beyond the properties' elements: the form says it could
// not set the project, shows nothing and OK writes nothing.
TEST_F(ParamForm, OversizedRangesShowTheMessageAndStoreNothing) {
  // Material 2 already holds solids 0-2, so two more would be solids 3 and 4, but only four solids
  // (0-3) exist.
  fixture_.geom().material_counts[2][4] = 2;  // other material 4: solids 3-4 of 4
  open();
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>({kProjectNotSet}));
  EXPECT_EQ(grid()->rowCount(), 0);
  EXPECT_EQ(edit("UDeceleration")->text(), "");

  // OK shows the message again, keeps the form open and leaves the settings and the properties as
  // they were.
  click("SetBtn");
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>({kProjectNotSet, kProjectNotSet}));
  EXPECT_TRUE(form_.isVisible());
  EXPECT_EQ(fixture_.prop().solid_yield_criterion[3], 2);
  EXPECT_EQ(fixture_.set().arc_start_step, 5);
}

// A form once filled shows nothing of that project when the next one
// cannot be set.
TEST_F(ParamForm, NoProjectShowsTheMessageAndEmptyPages) {
  open();
  click("SetBtn");
  // A null record set, shown after a successful project, clears every page instead of keeping the
  // old project's values.
  form_.SetProject({}, "", nullptr);
  form_.show();
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>({kProjectNotSet}));
  EXPECT_EQ(grid()->rowCount(), 0);
  EXPECT_EQ(edit("Alpha")->text(), "");
  EXPECT_EQ(list("SectionNoList")->count(), 0);
}

}  // namespace
}  // namespace qv
