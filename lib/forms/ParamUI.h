// The solver-parameter form: a modal dialog in which the user of a batch
// runner edits, for one queued project, the material parameters (crush
// strain, stress-release factors and yield criterion of each material) and
// the solver parameters of the analysis. It works on the project's records
// in memory; OK writes the edited values back into its SetData and PropData,
// and the solver input written later carries them.
#pragma once

#include <QDialog>

#include <string>
#include <vector>

#include "forms/param_data.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace qv {

class CQvfilesData;
class Dialogs;

class TParameterUI : public QDialog {
  Q_OBJECT

 public:
  // Grid columns.
  static constexpr int kColMaterial = 0;
  static constexpr int kColCrushStrain = 1;
  static constexpr int kColCompressive = 2;
  static constexpr int kColTensile = 3;
  static constexpr int kColYield = 4;

  // The form with its controls; messages are shown through `dialogs`, which
  // must outlive the form. The programs make one at start and keep it.
  explicit TParameterUI(Dialogs& dialogs, QWidget* owner = nullptr);
  ~TParameterUI() override;

  // Keeps the queued project paths, the project path and the project's
  // records (not owned; null for none), then builds the grid rows from them.
  // The front end then calls Execute.
  void SetProject(const std::vector<std::string>& project_paths, const std::string& project_path,
                  CQvfilesData* files);

  // Shows the form modally. Result: kResultYes after OK (the edits are
  // stored), kResultCancel after the cancel button or closing the form
  // (nothing stored).
  int Execute();

  // Fills both pages from the project's records. Result: 1 filled; -1 there
  // are no records or the material rows do not fit them (pages left empty).
  int FillPages();

  // Checks every field and, only when all are valid, stores the analysis
  // page into SetData and each row into its elements of PropData.
  // Result: 1 stored; -1 nothing stored (a message was shown).
  int StoreParameters();

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  void BuildControls();
  QWidget* BuildMaterialPage();
  QWidget* BuildSolverPage();
  void ConnectHandlers();

  void FormShow();
  void SetBtnClick();
  void FormClose();
  void ClearRows();
  void BuildRows();
  void FillMaterialGrid();
  void FitColumns();
  void FillSolverPage();
  void ParamGridSelectCell(int column, int row);
  void CrashStrainExit();
  void CoStressReleaseExit();
  void TeStressReleaseExit();
  void ClampGridValue(QLineEdit* edit, int column, float minimum);
  void YieldFunctionClick();
  void AllVonMisesClick();
  void AlphaExit();
  void SolverListChange();
  void UDecelerationExit();
  void ArcLengthExit();
  void MaxIterationExit();
  void SectionNoListChange();
  void EnableArcLengthControls(bool on);
  void FillDivisionList(int section);
  void SetRowYield(int grid_row, int32_t criterion);
  MaterialRowData* SelectedRow();

  Dialogs& dialogs_;
  int selected_row_ = 0;  // grid row from 1 (the header is row 0); 0 for none
  std::vector<std::string> project_paths_;
  std::string project_path_;
  CQvfilesData* files_ = nullptr;
  ParamData param_data_;
  bool rows_fit_ = false;  // the rows were built and fit the records
  bool open_ = false;  // shown and not yet closed

  QTabWidget* pages_ = nullptr;
  QTableWidget* grid_ = nullptr;
  QLabel* material_label_ = nullptr;
  QLineEdit* crash_strain_ = nullptr;
  QLineEdit* co_stress_release_ = nullptr;
  QLineEdit* te_stress_release_ = nullptr;
  QListWidget* yield_function_ = nullptr;
  QPushButton* all_von_mises_ = nullptr;
  QLineEdit* alpha_ = nullptr;
  QComboBox* solver_list_ = nullptr;
  QComboBox* preprocess_ = nullptr;
  QLineEdit* u_deceleration_ = nullptr;
  QLineEdit* max_iteration_ = nullptr;
  QGroupBox* group_riks_ = nullptr;
  QComboBox* section_list_ = nullptr;
  QComboBox* division_list_ = nullptr;
  QLabel* division_label_ = nullptr;
  QLineEdit* arc_length_ = nullptr;
  QLabel* arc_length_label_ = nullptr;
  QLabel* arc_length_range_ = nullptr;
  QPushButton* set_btn_ = nullptr;
  QPushButton* cancel_btn_ = nullptr;
};

}  // namespace qv
