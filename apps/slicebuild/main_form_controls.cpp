// The main form's controls: their layout and Japanese captions, the English
// ones, the signal connections and the refresh from the form's data.
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "forms/elided_label.h"
#include "importer/stack/list_texts.h"
#include "importer/stack/stack_messages.h"
#include "slicebuild/main_form.h"

namespace slicebuild {
namespace {

// Matches the default delay of 3 steps of 100 ms. InputDelayValChange and InputAnimeClick later
// set the interval from `delay`.
constexpr int kPlaybackMs = 300;
// show_preview scales each picture to this square, keeping its aspect ratio.
constexpr int kPreviewSide = 200;

// fromStdString reads the bytes as UTF-8.
QString q(const std::string& text) { return QString::fromStdString(text); }

// Gives a new widget its objectName and returns it with its own type, so a construction and its
// naming fit in one expression.
template <typename Widget>
Widget* named(Widget* widget, const char* name) {
  widget->setObjectName(name);
  return widget;
}

// Captions are UTF-8 literals.
QLabel* label(const char* name, const char* caption, QWidget* parent) {
  return named(new QLabel(QString::fromUtf8(caption), parent), name);
}

QPushButton* button(const char* name, const char* caption, QWidget* parent) {
  return named(new QPushButton(QString::fromUtf8(caption), parent), name);
}

QToolButton* browse_button(const char* name, QWidget* parent) {
  auto* b = named(new QToolButton(parent), name);
  // The icon comes from the parent's style.
  b->setIcon(parent->style()->standardIcon(QStyle::SP_DialogOpenButton));
  return b;
}

// Sets an edit's text only when it differs, so that the caret of an edit
// being typed in stays where it is.
void show_text(QLineEdit* edit, const QString& text) {
  if (edit->text() != text) edit->setText(text);
}

}  // namespace

// Each widget's parent is its group box or the form, and that parent owns it. The layouts only
// place the widgets. The Japanese captions set here stay unless localize_captions replaces them.
void TMainForm::build_controls() {
  InputGrp = named(new QGroupBox(QString::fromUtf8(
                       "画像ファイル　（変換　BMP/JPG⇒8ビットグレイ, TIFF⇒16ビットグレイ）"), this), "InputGrp");
  InputDirLab = label("InputDirLab", "入力画像ファイル指定（複数指定可）", InputGrp);
  InputBrows = browse_button("InputBrows", InputGrp);
  InputLab = label("InputLab", "ファイル名", InputGrp);
  InputList = named(new QListWidget(InputGrp), "InputList");
  InputList->setUniformItemSizes(true);
  InputUp = button("InputUp", "上へ", InputGrp);
  InputDown = button("InputDown", "下へ", InputGrp);
  InputDel = button("InputDel", "クリア", InputGrp);
  InputDelAll = button("InputDelAll", "全クリア", InputGrp);
  InputSort0 = button("InputSort0", "順ソート", InputGrp);
  InputSort1 = button("InputSort1", "逆ソート", InputGrp);
  InputImage = named(new QLabel(InputGrp), "InputImage");
  // A fixed square, so scaled previews never resize the form.
  InputImage->setFixedSize(kPreviewSide, kPreviewSide);
  InputImage->setAlignment(Qt::AlignCenter);
  InputImage->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  InputDelayLab = label("InputDelayLab", "遅延時間", InputGrp);
  InputDelayVal = named(new QSlider(Qt::Horizontal, InputGrp), "InputDelayVal");
  InputDelayVal->setRange(1, 10);
  // Set before connect_handlers, so no handler runs on it.
  InputDelayVal->setValue(delay);
  InputDelayVal->setTickPosition(QSlider::TicksBelow);
  InputAnime = button("InputAnime", "Playback", InputGrp);

  ParamGrp = named(new QGroupBox(QString::fromUtf8("共通パラメータ"), this), "ParamGrp");
  ParamSizeLab = label("ParamSizeLab", "画像サイズ(pixel & slice)", ParamGrp);
  ParamSizeVal = named(new QLabel(ParamGrp), "ParamSizeVal");
  ParamSizeInfo = button("ParamSizeInfo", "サイズ検索", ParamGrp);
  LengthGrp = named(new QGroupBox(QString::fromUtf8("ピクセル・画像間距離(mm)"), ParamGrp), "LengthGrp");
  ParamXPixLab = label("ParamXPixLab", "Ｘ方向 :", LengthGrp);
  ParamXPixVal = named(new QLineEdit(LengthGrp), "ParamXPixVal");
  ParamYPixLab = label("ParamYPixLab", "Ｙ方向 :", LengthGrp);
  ParamYPixVal = named(new QLineEdit(LengthGrp), "ParamYPixVal");
  ParamSliceLab = label("ParamSliceLab", "画像間距離 :", LengthGrp);
  ParamSliceVal = named(new QLineEdit(LengthGrp), "ParamSliceVal");

  OtherGrp = named(new QGroupBox(QString::fromUtf8("その他"), this), "OtherGrp");
  ReverseVal = named(new QCheckBox(QString::fromUtf8("画像を上下逆にして構築"), OtherGrp), "ReverseVal");
  MedianVal = named(new QCheckBox(QString::fromUtf8("メディアンフィルターを行なう"), OtherGrp), "MedianVal");
  ContrasVal = named(new QCheckBox(QString::fromUtf8("TIF画像時の自動階調調整を行なう"), OtherGrp), "ContrasVal");
  // Matches level_shift's default of true.
  ContrasVal->setChecked(true);
  PatientLab = label("PatientLab", "備考（患者名として登録）", OtherGrp);
  PatientName = named(new QLineEdit(OtherGrp), "PatientName");

  OutputGrp = named(new QGroupBox(QString::fromUtf8("出力プロジェクト"), this), "OutputGrp");
  OutputLab = label("OutputLab", "出力プロジェクト名 :", OutputGrp);
  // OutputVal gets its text through set_path in update_controls.
  OutputVal = named(new qv::ElidedLabel(OutputGrp), "OutputVal");
  OutputVal->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  OutputBrows = browse_button("OutputBrows", OutputGrp);

  ProcessVal = named(new QProgressBar(this), "ProcessVal");
  ProcessVal->setRange(0, 100);
  ProcessVal->setValue(0);
  OkBtn = named(new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QString::fromUtf8("実行"), this),
                "OkBtn");
  // Stays disabled until update_controls finds both images and an output.
  OkBtn->setEnabled(false);
  CancelBtn = named(
      new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), QString::fromUtf8("閉じる"), this),
      "CancelBtn");
  AnimeTimer = named(new QTimer(this), "AnimeTimer");
  AnimeTimer->setInterval(kPlaybackMs);

  // Image list: chooser row, the list with its buttons, preview and playback.
  auto* chooser = new QHBoxLayout;
  // The stretch factor gives the label the row's extra width.
  chooser->addWidget(InputDirLab, 1);
  chooser->addWidget(InputBrows);
  auto* edits = new QVBoxLayout;
  for (QPushButton* b : {InputUp, InputDown, InputDel, InputDelAll, InputSort0, InputSort1}) edits->addWidget(b);
  // The stretch keeps the buttons at the top of their column.
  edits->addStretch();
  auto* list = new QHBoxLayout;
  list->addWidget(InputList, 1);
  list->addLayout(edits);
  auto* playback = new QHBoxLayout;
  playback->addWidget(InputDelayLab);
  playback->addWidget(InputDelayVal, 1);
  playback->addWidget(InputAnime);
  // Passing InputGrp installs this layout on the group box.
  auto* input = new QVBoxLayout(InputGrp);
  input->addLayout(chooser);
  input->addWidget(InputLab);
  // Only the list grows with the group's height.
  input->addLayout(list, 1);
  input->addWidget(InputImage, 0, Qt::AlignHCenter);
  input->addLayout(playback);

  // Three rows, each with a caption in column 0 and its edit in column 1.
  auto* lengths = new QGridLayout(LengthGrp);
  lengths->addWidget(ParamXPixLab, 0, 0);
  lengths->addWidget(ParamXPixVal, 0, 1);
  lengths->addWidget(ParamYPixLab, 1, 0);
  lengths->addWidget(ParamYPixVal, 1, 1);
  lengths->addWidget(ParamSliceLab, 2, 0);
  lengths->addWidget(ParamSliceVal, 2, 1);
  auto* size = new QHBoxLayout;
  size->addWidget(ParamSizeVal, 1);
  size->addWidget(ParamSizeInfo);
  auto* params = new QVBoxLayout(ParamGrp);
  params->addWidget(ParamSizeLab);
  params->addLayout(size);
  params->addWidget(LengthGrp);

  auto* other = new QVBoxLayout(OtherGrp);
  // The list's type is named because the braces mix QCheckBox* and QLabel*.
  for (QWidget* w : std::initializer_list<QWidget*>{ReverseVal, MedianVal, ContrasVal, PatientLab, PatientName})
    other->addWidget(w);

  auto* output = new QHBoxLayout(OutputGrp);
  output->addWidget(OutputLab);
  output->addWidget(OutputVal, 1);
  output->addWidget(OutputBrows);

  auto* right = new QVBoxLayout;
  right->addWidget(ParamGrp);
  right->addWidget(OtherGrp);
  // The stretch keeps both groups at the top of the right column.
  right->addStretch();
  auto* top = new QHBoxLayout;
  // The image group takes three fifths of the width and the right column two fifths.
  top->addWidget(InputGrp, 3);
  top->addLayout(right, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ProcessVal, 1);
  buttons->addWidget(OkBtn);
  buttons->addWidget(CancelBtn);
  // Passing `this` installs the layout on the form.
  auto* form = new QVBoxLayout(this);
  form->addLayout(top, 1);
  form->addWidget(OutputGrp);
  form->addLayout(buttons);
}

void TMainForm::connect_handlers() {
  connect(CancelBtn, &QPushButton::clicked, this, &TMainForm::CancelBtnClick);
  connect(OkBtn, &QPushButton::clicked, this, &TMainForm::OkBtnClick);
  connect(InputBrows, &QToolButton::clicked, this, &TMainForm::InputBrowsClick);
  // currentRowChanged fires for keyboard moves too, so the preview follows the selection.
  // update_controls and select_row block it.
  connect(InputList, &QListWidget::currentRowChanged, this, &TMainForm::InputListClick);
  connect(InputDel, &QPushButton::clicked, this, &TMainForm::InputDelClick);
  connect(InputDelAll, &QPushButton::clicked, this, &TMainForm::InputDelAllClick);
  connect(InputUp, &QPushButton::clicked, this, &TMainForm::InputUpClick);
  connect(InputDown, &QPushButton::clicked, this, &TMainForm::InputDownClick);
  connect(InputSort0, &QPushButton::clicked, this, &TMainForm::InputSort0Click);
  connect(InputSort1, &QPushButton::clicked, this, &TMainForm::InputSort1Click);
  // update_controls blocks this signal while it sets `delay` back on the slider.
  connect(InputDelayVal, &QSlider::valueChanged, this, &TMainForm::InputDelayValChange);
  connect(InputAnime, &QPushButton::clicked, this, &TMainForm::InputAnimeClick);
  connect(AnimeTimer, &QTimer::timeout, this, &TMainForm::AnimeTimerTimer);
  connect(ParamSizeInfo, &QPushButton::clicked, this, &TMainForm::ParamSizeInfoClick);
  // textChanged fires on each keystroke and also when update_controls sets the text. Each time,
  // the value is taken again.
  connect(ParamXPixVal, &QLineEdit::textChanged, this, &TMainForm::ParamXPixValChange);
  connect(ParamYPixVal, &QLineEdit::textChanged, this, &TMainForm::ParamYPixValChange);
  connect(ParamSliceVal, &QLineEdit::textChanged, this, &TMainForm::ParamSliceValChange);
  // eventFilter and focus_moved look up an edit's handlers in this table.
  number_edits_ = {
      {ParamXPixVal, &TMainForm::ParamXPixValEnter, &TMainForm::ParamXPixValExit, &TMainForm::ParamXPixValKeyPress},
      {ParamYPixVal, &TMainForm::ParamYPixValEnter, &TMainForm::ParamYPixValExit, &TMainForm::ParamYPixValKeyPress},
      {ParamSliceVal, &TMainForm::ParamSliceValEnter, &TMainForm::ParamSliceValExit,
       &TMainForm::ParamSliceValKeyPress},
  };
  // The filter sees each key before the edit does.
  for (const NumberEdit& e : number_edits_) e.edit->installEventFilter(this);
  // An edit is entered and left as the focus moves between the form's
  // controls, whatever moved it: a click, a key, or the window coming back
  // with the focus on another control than the one it lost it from.
  focus_watch_ = connect(qApp, &QApplication::focusChanged, this,
                         [this](QWidget*, QWidget* now) { focus_moved(now); });
  connect(ReverseVal, &QCheckBox::clicked, this, &TMainForm::ReverseValClick);
  connect(MedianVal, &QCheckBox::clicked, this, &TMainForm::MedianValClick);
  connect(ContrasVal, &QCheckBox::clicked, this, &TMainForm::ContrasValClick);
  // The change handler runs update_controls, which may set the cut name back. That fires this
  // signal once more, finds the same name, and changes nothing.
  connect(PatientName, &QLineEdit::textChanged, this, &TMainForm::PatientNameChange);
  connect(OutputBrows, &QToolButton::clicked, this, &TMainForm::OutputBrowsClick);
}

void TMainForm::localize_captions() {
  // Any language other than English keeps the Japanese captions set in build_controls.
  if (localize.GetLanguage() != qv::Localize::kEnglish) return;
  qv::add_slicebuild_messages(localize);
  // FormShow then passes this title on as the application display name.
  setWindowTitle(QString(kEnglishTitle) + " " + kVersionText);
  InputGrp->setTitle("Image File (Convert BMP/JPG->8 bits grayscale, TIFF->16 bits grayscale)");
  InputDirLab->setText("Specify input image files(multi slice)");
  InputLab->setText("File name");
  InputUp->setText("Up");
  InputDown->setText("Down");
  InputDel->setText("Delete");
  InputDelAll->setText("All Clear");
  InputSort0->setText("Ascending");
  InputSort1->setText("Descending");
  InputDelayLab->setText("Delay time");
  InputAnime->setText("Playback");
  ParamGrp->setTitle("Common Parameter");
  ParamSizeLab->setText("Image size (pixel & slice)");
  ParamSizeInfo->setText("Get size");
  LengthGrp->setTitle("Distance between pixels/images(mm)");
  ParamXPixLab->setText("X direction:");
  ParamYPixLab->setText("Y direction:");
  ParamSliceLab->setText("Between images:");
  OtherGrp->setTitle("Other");
  ReverseVal->setText("Inverting images upside down");
  MedianVal->setText("Apply median filter");
  ContrasVal->setText("Grayscale adjustment of TIFF image");
  PatientLab->setText("Remarks (register patient name)");
  OutputGrp->setTitle("Output project");
  OutputLab->setText("Output project name:");
  OkBtn->setText("Run");
  CancelBtn->setText("Close");
  // Each filter entry is a description followed by its patterns, and all parts are separated by
  // "|".
  InputDialog.filter =
      "All Files (*.jpg;*.jpeg;*.bmp;*.tif;*.tiff)|*.jpg;*.jpeg;*.bmp;*.tif;*.tiff|JPEG Image File (*.jpg)|*.jpg|"
      "JPEG Image File (*.jpeg)|*.jpeg|Bitmap (*.bmp)|*.bmp|Tagged Image File (*.tif)|*.tif|"
      "Tagged Image File (*.tiff)|*.tiff";
  OutputDialog.filter = "QV Project(*.sys)|*.sys";
}

void TMainForm::update_controls() {
  const bool listed = count() >= 1;
  // An empty list also clears the last preview.
  if (!listed) InputImage->clear();
  // With no images, only the chooser buttons, Run (disabled below) and Close stay usable.
  for (QWidget* w : std::initializer_list<QWidget*>{InputUp, InputDown, InputDel, InputDelAll, InputSort0, InputSort1,
                                                    InputDelayVal, InputAnime, ParamXPixVal, ParamYPixVal,
                                                    ParamSliceVal, ReverseVal, MedianVal, ContrasVal, PatientName})
    w->setEnabled(listed);
  // Shown as "#0.00000"; the change handlers take the shown value back, so
  // the edits come before the list that shows positions from them.
  show_text(ParamXPixVal, q(qv::fixed5_text(pixel_x)));
  show_text(ParamYPixVal, q(qv::fixed5_text(pixel_y)));
  show_text(ParamSliceVal, q(qv::fixed5_text(slice_distance)));

  {
    // The blocker keeps clear and setCurrentRow from running InputListClick, which would load a
    // preview.
    const QSignalBlocker quiet(InputList);
    // The row is read before clear drops it.
    const int row = InputList->currentRow();
    InputList->clear();
    QStringList items;
    items.reserve(count());
    // Every item is rebuilt, since its text depends on its index and on slice_distance.
    for (int i = 0; i < count(); ++i)
      items << q(qv::image_item_text(image_paths[static_cast<std::size_t>(i)], i, slice_distance));
    InputList->addItems(items);
    // A row beyond the new list is left unselected.
    if (row >= 0 && row < count()) InputList->setCurrentRow(row);
  }
  {
    // Blocked so InputDelayValChange does not run.
    const QSignalBlocker quiet(InputDelayVal);
    InputDelayVal->setValue(delay);
  }
  ParamSizeVal->setText(q(qv::image_size_text(image_width, image_height, count())));
  // setChecked does not emit clicked, so the click handlers stay out of it.
  ReverseVal->setChecked(reverse_rows);
  MedianVal->setChecked(median_filter);
  ContrasVal->setChecked(level_shift);
  show_text(PatientName, q(patient_name));
  OutputVal->set_path(q(output_paths.sys));
  // Run needs at least one image and an output chosen in the save dialog.
  OkBtn->setEnabled(listed && output_chosen == 1);
}

void TMainForm::select_row(int row) {
  // Blocked so selecting a row does not load its preview.
  const QSignalBlocker quiet(InputList);
  if (row >= 0 && row < count()) InputList->setCurrentRow(row);
}

}  // namespace slicebuild
