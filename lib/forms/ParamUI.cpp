/*
 * A Qt dialog that edits the material and solver parameters of a project held in a CQvfilesData.
 * SetProject stores the paths and records and builds the material rows into param_data_; each
 * non-spontaneous show runs FillPages, which either fills the material grid and the solver page
 * from the records or empties them and reports the failure. Selecting a grid row copies its cells
 * into the side edits, and the edit handlers normalise the text through the param_rules functions
 * and write it back to both the row and its grid cell. OK stores the solver page and then the
 * rows; every close clears the rows. QSignalBlockers keep the form's own fills from firing these
 * handlers.
 */
#include "forms/ParamUI.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "common/language/dialogs.h"
#include "forms/param_rules.h"
#include "forms/typing_limit.h"
#include "project/solver/analysis_records.h"

namespace qv {
namespace {

// The form's texts are Japanese in every language.
constexpr const char* kCaption = "ソルバー入力パラメータ設定フォーム";
constexpr const char* kProjectNotSet = "プロジェクトデータを設定できませんでした";
constexpr const char* kAllVonMisesNotice = "全材料の降伏基準をVon-Misesに設定します";
constexpr const char* kNotSelected = "未選択";
constexpr const char* kNotANumber = "「%1」は数値ではありません";

// Laid-out widths of the grid columns, one per entry of kColumnTitles; FitColumns never makes a
// column narrower than these.
constexpr int kColumnWidths[] = {60, 90, 90, 90, 100};
// FitColumns never makes the grid narrower than this.
constexpr int kGridMinWidth = 450;
constexpr const char* kColumnTitles[] = {"材料種別", "圧壊ひずみ(μ)", "応力解放(圧壊)", "応力解放(引張)", "降伏基準"};
constexpr const char* kSolverItems[] = {"スパースマトリックス法", "CG法（ICCG）", "CG法（修正BiCG Stab）"};
constexpr const char* kPreprocessItems[] = {"無し", "不完全コレスキー分解", "対角項膨張＋不完全LU分解",
                                            "対角項膨張＋不完全コレスキー分解"};
// Index 0 of the section list, meaning no arc-length start; section j follows at index j.
constexpr const char* kNoArcStart = "---";
constexpr const char* kFactorRange = "(0.01～1.00)";

// Characters the user may type into the grid-row edits and alpha.
constexpr int kShortEditLength = 6;

// Minimum values of the grid-row edits.
constexpr float kMinCrushStrain = 3000;
constexpr float kMinRelease = 1;

QString qt_text(const std::string& text) { return QString::fromStdString(text); }
std::string std_text(const QLineEdit* edit) { return edit->text().toStdString(); }

// Sets the object name and hands the widget back, so it can be created and named in one
// expression.
template <typename Widget>
Widget* named(Widget* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// A typing_limit of 0 or less leaves the edit unlimited.
QLineEdit* make_edit(const char* name, int typing_limit = 0) {
  auto* edit = named(new QLineEdit, name);
  if (typing_limit > 0) limit_typing(edit, typing_limit);
  return edit;
}

template <std::size_t N>
QComboBox* make_list(const char* name, const char* const (&items)[N]) {
  auto* list = named(new QComboBox, name);
  for (const char* item : items) list->addItem(QString::fromUtf8(item));
  return list;
}

// A push button that Enter in an edit does not press: Enter only confirms
// the edit's value.
QPushButton* make_button(const char* name, const char* caption) {
  auto* button = named(new QPushButton(QString::fromUtf8(caption)), name);
  button->setAutoDefault(false);
  return button;
}

}  // namespace

// ConnectHandlers uses the widgets BuildControls creates, so the two must run in this order.
TParameterUI::TParameterUI(Dialogs& dialogs, QWidget* owner) : QDialog(owner), dialogs_(dialogs) {
  setObjectName(QStringLiteral("ParameterUI"));
  setWindowTitle(QString::fromUtf8(kCaption));
  BuildControls();
  ConnectHandlers();
}

TParameterUI::~TParameterUI() = default;

void TParameterUI::BuildControls() {
  pages_ = named(new QTabWidget, "PageControl");
  pages_->addTab(BuildMaterialPage(), QString::fromUtf8("材料パラメータ"));
  pages_->addTab(BuildSolverPage(), QString::fromUtf8("解析パラメータ"));

  set_btn_ = make_button("SetBtn", "OK");
  cancel_btn_ = make_button("CancelBtn", "キャンセル");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(set_btn_);
  buttons->addWidget(cancel_btn_);

  // Installing the layout on the dialog makes the dialog the parent, and so the owner, of every
  // widget placed in it.
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages_);
  layout->addLayout(buttons);
}

QWidget* TParameterUI::BuildMaterialPage() {
  // The column count comes from kColumnTitles; kColumnWidths and the texts built in
  // FillMaterialGrid must have as many entries.
  grid_ = named(new QTableWidget(0, static_cast<int>(std::size(kColumnTitles))), "ParamGrid");
  QStringList titles;
  for (const char* title : kColumnTitles) titles << QString::fromUtf8(title);
  grid_->setHorizontalHeaderLabels(titles);
  for (int c = 0; c < grid_->columnCount(); ++c) grid_->setColumnWidth(c, kColumnWidths[c]);
  grid_->verticalHeader()->hide();
  // Cells are never edited in place: values change only through the side edits, whose handlers
  // normalise them.
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setMinimumWidth(kGridMinWidth);

  material_label_ = named(new QLabel(QString::fromUtf8(kNotSelected)), "MaterialLabel");
  crash_strain_ = make_edit("CrashStrain", kShortEditLength);
  co_stress_release_ = make_edit("CoStressRelease", kShortEditLength);
  te_stress_release_ = make_edit("TeStressRelease", kShortEditLength);
  yield_function_ = named(new QListWidget, "YieldFunction");
  // The list's row numbers are the yield-criterion values: ParamGridSelectCell selects row
  // yield_criterion and YieldFunctionClick stores the row number.
  for (const char* item : kYieldCriterionItems) yield_function_->addItem(QString::fromUtf8(item));
  // The list shows its three choices whole, with no scroll bar.
  const int frame = 2 * yield_function_->frameWidth();
  yield_function_->setFixedHeight(yield_function_->count() * yield_function_->sizeHintForRow(0) + frame);
  yield_function_->setMinimumWidth(yield_function_->sizeHintForColumn(0) + frame);
  yield_function_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  yield_function_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  all_von_mises_ = make_button("AllVonMises", "全他材料をVon-Misesに設定");
  alpha_ = make_edit("Alpha", kShortEditLength);

  auto* row_box = named(new QGroupBox(QString::fromUtf8("選択材料")), "MaterialBox");
  auto* row_form = new QFormLayout(row_box);
  row_form->addRow(QString::fromUtf8("材料"), material_label_);
  // The side labels reuse the column titles through the kCol constants, so they read as the grid's
  // headers.
  row_form->addRow(QString::fromUtf8(kColumnTitles[kColCrushStrain]), crash_strain_);
  row_form->addRow(QString::fromUtf8(kColumnTitles[kColCompressive]), co_stress_release_);
  row_form->addRow(QString::fromUtf8(kColumnTitles[kColTensile]), te_stress_release_);
  row_form->addRow(QString::fromUtf8(kColumnTitles[kColYield]), yield_function_);

  auto* alpha_form = new QFormLayout;
  alpha_form->addRow(QString::fromUtf8("Drucker-Prager α"), alpha_);

  auto* side = new QVBoxLayout;
  side->addWidget(row_box);
  side->addWidget(all_von_mises_);
  side->addLayout(alpha_form);
  side->addStretch();

  auto* page = named(new QWidget, "MaterialPage");
  auto* layout = new QHBoxLayout(page);
  // Stretch 1 gives the grid all the width the side column does not need.
  layout->addWidget(grid_, 1);
  layout->addLayout(side);
  return page;
}

QWidget* TParameterUI::BuildSolverPage() {
  solver_list_ = make_list("SolverList", kSolverItems);
  preprocess_ = make_list("Preprocess", kPreprocessItems);
  u_deceleration_ = make_edit("UDeceleration");
  max_iteration_ = make_edit("MaxIteration");

  auto* form = new QFormLayout;
  form->addRow(QString::fromUtf8("解法"), solver_list_);
  form->addRow(QString::fromUtf8("前処理"), preprocess_);
  auto* deceleration = new QHBoxLayout;
  deceleration->addWidget(u_deceleration_);
  deceleration->addWidget(new QLabel(QString::fromUtf8(kFactorRange)));
  form->addRow(QString::fromUtf8("不釣合い力減速係数"), deceleration);
  form->addRow(QString::fromUtf8("最大反復回数"), max_iteration_);

  // The arc-length method's controls: kept and stored, not shown.
  group_riks_ = named(new QGroupBox(QString::fromUtf8("弧長法")), "GroupRiks");
  section_list_ = named(new QComboBox, "SectionNoList");
  division_list_ = named(new QComboBox, "DivisionNoList");
  division_label_ = named(new QLabel(QString::fromUtf8("分割")), "DivisionLabel");
  arc_length_ = make_edit("ArcLength");
  arc_length_label_ = named(new QLabel(QString::fromUtf8("弧長幅")), "ArcLengthLabel");
  arc_length_range_ = named(new QLabel(QString::fromUtf8(kFactorRange)), "ArcLengthRange");
  auto* riks = new QGridLayout(group_riks_);
  riks->addWidget(new QLabel(QString::fromUtf8("開始荷重区間")), 0, 0);
  riks->addWidget(section_list_, 0, 1);
  riks->addWidget(division_label_, 0, 2);
  riks->addWidget(division_list_, 0, 3);
  riks->addWidget(arc_length_label_, 1, 0);
  riks->addWidget(arc_length_, 1, 1);
  riks->addWidget(arc_length_range_, 1, 2, 1, 2);
  group_riks_->hide();

  auto* page = named(new QWidget, "SolverPage");
  auto* layout = new QVBoxLayout(page);
  layout->addLayout(form);
  layout->addWidget(group_riks_);
  layout->addStretch();
  return page;
}

void TParameterUI::ConnectHandlers() {
  connect(set_btn_, &QPushButton::clicked, this, &TParameterUI::SetBtnClick);
  // Cancel ends the dialog with kResultCancel; done maps a plain reject to the same result.
  connect(cancel_btn_, &QPushButton::clicked, this, [this] { done(kResultCancel); });
  // Qt gives row -1 when no cell is current; the grid row is passed on numbered from 1, the
  // numbering selected_row_ uses, where 0 means none.
  connect(grid_, &QTableWidget::currentCellChanged, this, [this](int row, int column, int, int) {
    if (row >= 0) ParamGridSelectCell(column, row + 1);
  });
  connect(crash_strain_, &QLineEdit::editingFinished, this, &TParameterUI::CrashStrainExit);
  connect(co_stress_release_, &QLineEdit::editingFinished, this, &TParameterUI::CoStressReleaseExit);
  connect(te_stress_release_, &QLineEdit::editingFinished, this, &TParameterUI::TeStressReleaseExit);
  connect(yield_function_, &QListWidget::currentRowChanged, this, &TParameterUI::YieldFunctionClick);
  connect(all_von_mises_, &QPushButton::clicked, this, &TParameterUI::AllVonMisesClick);
  connect(alpha_, &QLineEdit::editingFinished, this, &TParameterUI::AlphaExit);
  connect(solver_list_, &QComboBox::currentIndexChanged, this, &TParameterUI::SolverListChange);
  connect(division_list_, &QComboBox::currentIndexChanged, this, &TParameterUI::SolverListChange);
  connect(u_deceleration_, &QLineEdit::editingFinished, this, &TParameterUI::UDecelerationExit);
  connect(arc_length_, &QLineEdit::editingFinished, this, &TParameterUI::ArcLengthExit);
  connect(max_iteration_, &QLineEdit::editingFinished, this, &TParameterUI::MaxIterationExit);
  connect(section_list_, &QComboBox::currentIndexChanged, this, &TParameterUI::SectionNoListChange);
}

// files is kept as a plain pointer and read again on show and on OK, so it must stay valid while
// the dialog is in use.
void TParameterUI::SetProject(const std::vector<std::string>& project_paths, const std::string& project_path,
                              CQvfilesData* files) {
  project_paths_ = project_paths;
  project_path_ = project_path;
  files_ = files;
  // Rows are built here, not on show; done clears them, so a later showing finds them only after
  // another SetProject.
  BuildRows();
}

int TParameterUI::Execute() { return exec(); }

void TParameterUI::BuildRows() {
  ClearRows();
  // rows_fit_ holds only when all three records exist and build_material_rows returned 1;
  // FillPages and StoreParameters refuse to work without it.
  rows_fit_ = files_ && files_->GetSetData() && files_->GetGeomData() && files_->GetPropData() &&
              build_material_rows(*files_->GetSetData(), *files_->GetGeomData(), *files_->GetPropData(),
                                  param_data_) == 1;
}

void TParameterUI::ClearRows() { param_data_.Clear(); }

void TParameterUI::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A spontaneous show, one the window system sends, does not refill the pages, so values already
  // typed in stay.
  if (!event->spontaneous()) FormShow();
}

void TParameterUI::done(int result) {
  // open_ is cleared before QDialog::done hides the form, so the editingFinished that alpha_ sends
  // on losing focus is ignored by AlphaExit.
  open_ = false;
  // Closing the window or Escape counts as the cancel button.
  QDialog::done(result == QDialog::Rejected ? kResultCancel : result);
  // Runs after the result is set; the rows are cleared whatever the result.
  FormClose();
}

void TParameterUI::FormShow() {
  open_ = true;
  if (FillPages() == 1)
    pages_->setCurrentIndex(0);
  else
    dialogs_.message_box(kProjectNotSet);
}

void TParameterUI::FormClose() { ClearRows(); }

int TParameterUI::FillPages() {
  bool records = files_ && files_->GetSetData() && files_->GetPropData() && files_->GetCondData();
  // The same checks StoreParameters makes before it writes anything.
  if (!records || !rows_fit_ || !material_rows_fit(param_data_, *files_->GetPropData())) {
    // No values of an earlier project stay on show.
    ClearRows();
    FillMaterialGrid();
    alpha_->clear();
    for (QLineEdit* edit : {u_deceleration_, max_iteration_, arc_length_}) edit->clear();
    // Blocked so that clearing the list does not run SectionNoListChange; the arc-length controls
    // are disabled explicitly instead.
    QSignalBlocker block(section_list_);
    section_list_->clear();
    EnableArcLengthControls(false);
    return -1;
  }
  FillMaterialGrid();
  FillSolverPage();
  return 1;
}

void TParameterUI::FillMaterialGrid() {
  {
    // Blocked so that rebuilding the rows and clearing the current cell do not run
    // ParamGridSelectCell.
    QSignalBlocker block(grid_);
    grid_->clearContents();
    grid_->setRowCount(param_data_.Count());
    for (int r = 0; r < param_data_.Count(); ++r) {
      const MaterialRowData& row = *param_data_.Get(r);
      const std::string texts[] = {material_name_text(row), crush_strain_text(row.crush_strain),
                                   release_text(row.compressive_release), release_text(row.tensile_release),
                                   yield_criterion_text(row.yield_criterion)};
      for (int c = 0; c < grid_->columnCount(); ++c) {
        auto* item = new QTableWidgetItem(qt_text(texts[c]));
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        grid_->setItem(r, c, item);
      }
    }
    grid_->setCurrentCell(-1, -1);
  }
  FitColumns();
  // 0 means no row is selected, matching the emptied side edits and yield list below.
  selected_row_ = 0;
  material_label_->setText(QString::fromUtf8(kNotSelected));
  for (QLineEdit* edit : {crash_strain_, co_stress_release_, te_stress_release_}) set_program_text(edit, {});
  {
    QSignalBlocker block(yield_function_);
    yield_function_->setCurrentRow(-1);
  }
  if (const SetData* set = files_ ? files_->GetSetData() : nullptr) {
    double alpha = set->yield_alpha;
    // Only an alpha within 0 to 1 is shown as a number; anything else, NaN included since both
    // comparisons fail, shows kDefaultAlphaText.
    set_program_text(alpha_, qt_text(alpha >= 0 && alpha <= 1 ? fixed2_text(alpha) : kDefaultAlphaText));
  }
}

void TParameterUI::FillSolverPage() {
  // Reached only from FillPages after the set, prop and cond records were checked.
  SetData& set = *files_->GetSetData();
  const CondData& cond = *files_->GetCondData();
  // With all four lists blocked, setting their indexes runs no handler, so SolverListChange is
  // called by hand below to set the preconditioner list's enabled state.
  QSignalBlocker block_solver(solver_list_);
  QSignalBlocker block_preprocess(preprocess_);
  QSignalBlocker block_section(section_list_);
  QSignalBlocker block_division(division_list_);

  solver_list_->setCurrentIndex(solver_index_of(set.solution_method));
  preprocess_->setCurrentIndex(set.preconditioner);
  SolverListChange();

  // correct_solver_settings changes the record in place, and the edits below show the values it
  // leaves.
  correct_solver_settings(set);
  u_deceleration_->setText(qt_text(fixed2_text(set.unbalanced_force_factor)));
  max_iteration_->setText(QString::number(set.iteration_limit));

  section_list_->clear();
  section_list_->addItem(QString::fromLatin1(kNoArcStart));
  // Item j after the "---" entry is section j, so the list index equals the section number.
  for (int j = 1; j <= listed_section_count(cond); ++j) section_list_->addItem(QString::number(j));
  ArcStartSelection start = locate_arc_start(cond, set.arc_start_step);
  section_list_->setCurrentIndex(start.section);
  // EnableArcLengthControls empties the division list, so the divisions are filled only after it;
  // the other order would lose them.
  EnableArcLengthControls(start.section > 0);
  if (start.section > 0) FillDivisionList(start.section);
  division_list_->setCurrentIndex(start.division_index);

  arc_length_->setText(qt_text(fixed2_text(set.arc_length)));
}

// Appends divisions 1 to n at indexes 0 to n-1 without clearing; callers clear the list through
// EnableArcLengthControls first. A missing cond record adds none.
void TParameterUI::FillDivisionList(int section) {
  const CondData* cond = files_ ? files_->GetCondData() : nullptr;
  int divisions = cond ? section_division_count(*cond, section) : 0;
  for (int d = 1; d <= divisions; ++d) division_list_->addItem(QString::number(d));
}

void TParameterUI::SetBtnClick() {
  // On a rejected value the form stays open with the focus on the rejected edit.
  if (StoreParameters() == 1) done(kResultYes);
}

int TParameterUI::StoreParameters() {
  bool records = files_ && files_->GetSetData() && files_->GetPropData() && files_->GetCondData();
  if (!records || !rows_fit_ || !material_rows_fit(param_data_, *files_->GetPropData())) {
    dialogs_.message_box(kProjectNotSet);
    return -1;
  }
  // The raw texts and indexes go to store_solver_page, which parses them and names the first field
  // it rejected, or kNone.
  SolverPageInput input;
  input.solver_index = solver_list_->currentIndex();
  input.preconditioner_index = preprocess_->currentIndex();
  input.deceleration = std_text(u_deceleration_);
  input.iterations = std_text(max_iteration_);
  input.arc_length = std_text(arc_length_);
  input.alpha = std_text(alpha_);
  input.section_index = section_list_->currentIndex();
  input.division_index = division_list_->currentIndex();

  SolverField bad = store_solver_page(input, *files_->GetCondData(), *files_->GetSetData());
  if (bad != SolverField::kNone) {
    // Any rejected field other than the three named here is alpha_.
    QLineEdit* edit = bad == SolverField::kDeceleration ? u_deceleration_
                      : bad == SolverField::kIterations ? max_iteration_
                      : bad == SolverField::kArcLength  ? arc_length_
                                                        : alpha_;
    dialogs_.message_box(QString::fromUtf8(kNotANumber).arg(edit->text()).toStdString(), DialogKind::Error);
    // alpha_ sits on the material page (tab 0), every other edit on the solver page (tab 1).
    pages_->setCurrentWidget(bad == SolverField::kAlpha ? pages_->widget(0) : pages_->widget(1));
    edit->setFocus();
    return -1;
  }
  // Material rows are written only after every solver field was accepted.
  store_material_rows(param_data_, *files_->GetPropData());
  return 1;
}

// selected_row_ counts from 1, the row store from 0.
MaterialRowData* TParameterUI::SelectedRow() { return param_data_.Get(selected_row_ - 1); }

void TParameterUI::ParamGridSelectCell(int, int row) {
  const MaterialRowData* data = param_data_.Get(row - 1);
  if (!data) return;
  // The side edits take the grid's text, so they show values in the same format as the grid.
  auto cell = [this, row](int column) {
    const QTableWidgetItem* item = grid_->item(row - 1, column);
    return item ? item->text() : QString();
  };
  material_label_->setText(cell(kColMaterial));
  set_program_text(crash_strain_, cell(kColCrushStrain));
  set_program_text(co_stress_release_, cell(kColCompressive));
  set_program_text(te_stress_release_, cell(kColTensile));
  {
    // Blocked because selected_row_ still names the previous row here: YieldFunctionClick would
    // write this row's criterion into that one.
    QSignalBlocker block(yield_function_);
    yield_function_->setCurrentRow(data->yield_criterion);
  }
  selected_row_ = row;
}

void TParameterUI::CrashStrainExit() { ClampGridValue(crash_strain_, kColCrushStrain, kMinCrushStrain); }
void TParameterUI::CoStressReleaseExit() { ClampGridValue(co_stress_release_, kColCompressive, kMinRelease); }
void TParameterUI::TeStressReleaseExit() { ClampGridValue(te_stress_release_, kColTensile, kMinRelease); }

// row_edit_value parses the text against the column's minimum and gives both the normalised text
// and the value; the text goes to the edit and the grid cell, the value into the row field the
// column selects.
void TParameterUI::ClampGridValue(QLineEdit* edit, int column, float minimum) {
  MaterialRowData* row = SelectedRow();
  // Nothing is written while no row is selected.
  if (material_label_->text() == QString::fromUtf8(kNotSelected) || !row) return;
  EditValue value = row_edit_value(std_text(edit), minimum);
  set_program_text(edit, qt_text(value.text));
  if (QTableWidgetItem* item = grid_->item(selected_row_ - 1, column)) item->setText(edit->text());
  FitColumns();
  // Any column other than the crush-strain and compressive ones selects the tensile field.
  float& field = column == kColCrushStrain ? row->crush_strain
                 : column == kColCompressive ? row->compressive_release
                                             : row->tensile_release;
  field = value.value;
}

// grid_row counts from 1; a row outside the store is ignored.
void TParameterUI::SetRowYield(int grid_row, int32_t criterion) {
  MaterialRowData* row = param_data_.Get(grid_row - 1);
  if (!row) return;
  row->yield_criterion = criterion;
  if (QTableWidgetItem* item = grid_->item(grid_row - 1, kColYield))
    item->setText(qt_text(yield_criterion_text(criterion)));
  FitColumns();
}

// Each column keeps its laid-out width or grows to show its title and every
// value whole; the grid grows with its columns.
void TParameterUI::FitColumns() {
  int total = 0;
  for (int c = 0; c < grid_->columnCount(); ++c) {
    grid_->resizeColumnToContents(c);  // the widest of its title and values
    const int width = std::max(kColumnWidths[c], grid_->columnWidth(c));
    grid_->setColumnWidth(c, width);
    total += width;
  }
  // Room for the frame and a vertical scroll bar is reserved whether or not the bar is shown.
  const int chrome = 2 * grid_->frameWidth() + grid_->verticalScrollBar()->sizeHint().width();
  grid_->setMinimumWidth(std::max(kGridMinWidth, total + chrome));
}

void TParameterUI::YieldFunctionClick() {
  const MaterialRowData* row = SelectedRow();
  int index = yield_function_->currentRow();
  // Acts only on a real change: -1 (no current row) and the criterion the row already has do
  // nothing.
  if (row && index >= 0 && index != row->yield_criterion) SetRowYield(selected_row_, index);
}

void TParameterUI::AllVonMisesClick() {
  for (int r = 0; r < param_data_.Count(); ++r) {
    const MaterialRowData& row = *param_data_.Get(r);
    // Only rows of kind kOtherMaterial are changed, unlike the alpha-zero case in AlphaExit, which
    // changes every row.
    if (row.kind == kOtherMaterial && row.yield_criterion != kYieldVonMises) SetRowYield(r + 1, kYieldVonMises);
  }
}

void TParameterUI::AlphaExit() {
  // Hiding the form takes the focus from the edit; that is no edit to act on.
  if (!open_) return;
  EditValue value = alpha_edit_value(std_text(alpha_));
  set_program_text(alpha_, qt_text(value.text));
  // Only an alpha of exactly 0 acts: after the notice, every row, of any kind, is set to Von
  // Mises.
  if (value.value != 0) return;
  dialogs_.message_box(kAllVonMisesNotice);
  for (int r = 0; r < param_data_.Count(); ++r) SetRowYield(r + 1, kYieldVonMises);
}

// The preconditioner applies only from the second solver item on; index 0 leaves its list
// disabled.
void TParameterUI::SolverListChange() { preprocess_->setEnabled(solver_list_->currentIndex() > 0); }

void TParameterUI::UDecelerationExit() {
  // Only the text is normalised here; StoreParameters parses it again on OK.
  u_deceleration_->setText(qt_text(factor_edit_value(std_text(u_deceleration_)).text));
}

void TParameterUI::ArcLengthExit() { arc_length_->setText(qt_text(factor_edit_value(std_text(arc_length_)).text)); }

void TParameterUI::MaxIterationExit() {
  // The edit shows the count iteration_edit_value makes of the typed text.
  max_iteration_->setText(QString::number(iteration_edit_value(std_text(max_iteration_))));
}

void TParameterUI::SectionNoListChange() {
  int section = section_list_->currentIndex();
  // Index 0 is the "---" entry: no arc-length start, so the controls stay disabled and the
  // division list empty.
  EnableArcLengthControls(section > 0);
  if (section <= 0) return;
  FillDivisionList(section);
  // A newly chosen section starts at its first division.
  division_list_->setCurrentIndex(0);
}

void TParameterUI::EnableArcLengthControls(bool on) {
  // Cleared in both cases; callers that enable the controls refill the list afterwards.
  division_list_->clear();
  for (QWidget* control : std::initializer_list<QWidget*>{division_list_, division_label_, arc_length_,
                                                           arc_length_label_, arc_length_range_})
    control->setEnabled(on);
}

}  // namespace qv
