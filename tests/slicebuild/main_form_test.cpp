// The importer's main form at start: its controls and their state, the
// captions and chooser filters in both languages, and a language file that
// stops the program.
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

#include "form_fixture.h"

namespace slicebuild::test {
namespace {

using Start = FormTest;

// Each control is found by its object name through findChild, so renaming one fails the test.
TEST_F(Start, EveryControlIsNamedAndTheDataHasItsFirstValues) {
  TMainForm& f = open("japanese");
  for (const char* name :
       {"InputGrp", "InputDirLab", "InputBrows", "InputLab", "InputList", "InputUp", "InputDown", "InputDel",
        "InputDelAll", "InputSort0", "InputSort1", "InputImage", "InputDelayLab", "InputDelayVal", "InputAnime",
        "ParamGrp", "ParamSizeLab", "ParamSizeVal", "ParamSizeInfo", "LengthGrp", "ParamXPixLab", "ParamXPixVal",
        "ParamYPixLab", "ParamYPixVal", "ParamSliceLab", "ParamSliceVal", "OtherGrp", "ReverseVal", "MedianVal",
        "ContrasVal", "PatientLab", "PatientName", "OutputGrp", "OutputLab", "OutputVal", "OutputBrows",
        "ProcessVal", "OkBtn", "CancelBtn"})
    EXPECT_TRUE(f.findChild<QWidget*>(name)) << name;
  EXPECT_TRUE(f.findChild<QTimer*>("AnimeTimer"));
  // 300 ms is the starting delay of 3 times 100 ms.
  EXPECT_EQ(f.AnimeTimer->interval(), 300);
  EXPECT_FALSE(f.AnimeTimer->isActive());
  EXPECT_EQ(f.InputDelayVal->minimum(), 1);
  EXPECT_EQ(f.InputDelayVal->maximum(), 10);
  EXPECT_EQ(f.InputDelayVal->value(), 3);
  EXPECT_EQ(f.count(), 0);
  EXPECT_EQ(f.tiff_mode, 0);
  EXPECT_EQ(f.output_chosen, 0);
  // The pixel sizes and the slice distance all start at 0.1 mm.
  EXPECT_EQ(std::vector<double>({f.pixel_x, f.pixel_y, f.slice_distance}), std::vector<double>(3, 0.1));
  EXPECT_FALSE(f.reverse_rows);
  EXPECT_FALSE(f.median_filter);
  // Level shift starts on, and its check box shows that.
  EXPECT_TRUE(f.level_shift);
  EXPECT_TRUE(f.ContrasVal->isChecked());
  EXPECT_EQ(f.ParamXPixVal->text().toStdString(), "0.10000");
  // The size text has this form before any size search.
  EXPECT_EQ(f.ParamSizeVal->text().toStdString(), "0 x 0 x 0");
  // Without images only the choosers, the size search and Close act.
  for (QWidget* off : std::initializer_list<QWidget*>{f.InputUp, f.InputDown, f.InputDel, f.InputDelAll,
                                                       f.InputSort0, f.InputSort1, f.InputDelayVal, f.InputAnime,
                                                       f.ParamXPixVal, f.ParamYPixVal, f.ParamSliceVal,
                                                       f.ReverseVal, f.MedianVal, f.ContrasVal, f.PatientName,
                                                       f.OkBtn})
    EXPECT_FALSE(off->isEnabled()) << off->objectName().toStdString();
  // These four stay enabled on an empty form.
  for (QWidget* on : std::initializer_list<QWidget*>{f.InputBrows, f.ParamSizeInfo, f.OutputBrows, f.CancelBtn})
    EXPECT_TRUE(on->isEnabled()) << on->objectName().toStdString();
  // Opening with a valid language file shows no dialog.
  EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(Start, CaptionsAndFiltersInBothLanguages) {
  struct Caption {
    const char* name;
    const char* japanese;
    const char* english;
  };
  const Caption captions[] = {
      {"InputGrp", "画像ファイル　（変換　BMP/JPG⇒8ビットグレイ, TIFF⇒16ビットグレイ）",
       "Image File (Convert BMP/JPG->8 bits grayscale, TIFF->16 bits grayscale)"},
      {"InputDirLab", "入力画像ファイル指定（複数指定可）", "Specify input image files(multi slice)"},
      {"InputLab", "ファイル名", "File name"},
      {"InputUp", "上へ", "Up"},
      {"InputDown", "下へ", "Down"},
      {"InputDel", "クリア", "Delete"},
      {"InputDelAll", "全クリア", "All Clear"},
      {"InputSort0", "順ソート", "Ascending"},
      {"InputSort1", "逆ソート", "Descending"},
      {"InputDelayLab", "遅延時間", "Delay time"},
      {"InputAnime", "Playback", "Playback"},
      {"ParamGrp", "共通パラメータ", "Common Parameter"},
      {"ParamSizeLab", "画像サイズ(pixel & slice)", "Image size (pixel & slice)"},
      {"ParamSizeInfo", "サイズ検索", "Get size"},
      {"LengthGrp", "ピクセル・画像間距離(mm)", "Distance between pixels/images(mm)"},
      {"ParamXPixLab", "Ｘ方向 :", "X direction:"},
      {"ParamYPixLab", "Ｙ方向 :", "Y direction:"},
      {"ParamSliceLab", "画像間距離 :", "Between images:"},
      {"OtherGrp", "その他", "Other"},
      {"ReverseVal", "画像を上下逆にして構築", "Inverting images upside down"},
      {"MedianVal", "メディアンフィルターを行なう", "Apply median filter"},
      {"ContrasVal", "TIF画像時の自動階調調整を行なう", "Grayscale adjustment of TIFF image"},
      {"PatientLab", "備考（患者名として登録）", "Remarks (register patient name)"},
      {"OutputGrp", "出力プロジェクト", "Output project"},
      {"OutputLab", "出力プロジェクト名 :", "Output project name:"},
      {"OkBtn", "実行", "Run"},
      {"CancelBtn", "閉じる", "Close"},
  };
  for (const char* language : {"japanese", "C"}) {
    // Each pass reopens the form, since open() resets it and rewrites the language file.
    TMainForm& f = open(language);
    const bool english = std::string(language) == "C";
    for (const Caption& c : captions) {
      QObject* control = f.findChild<QObject*>(c.name);
      ASSERT_TRUE(control) << c.name;
      // Labels, buttons and check boxes carry a "text" property; group boxes carry a "title"
      // instead.
      const QString caption = control->property("text").isValid() ? control->property("text").toString()
                                                                  : control->property("title").toString();
      EXPECT_EQ(caption.toStdString(), english ? c.english : c.japanese) << c.name;
    }
    EXPECT_EQ(f.windowTitle().toStdString(), english ? "QUORVEL Slice Builder Ver 1.0" : kJapaneseTitle);
    // The filter strings alternate a description and its pattern, separated by '|'.
    EXPECT_EQ(f.InputDialog.filter,
              english ? "All Files (*.jpg;*.jpeg;*.bmp;*.tif;*.tiff)|*.jpg;*.jpeg;*.bmp;*.tif;*.tiff|JPEG Image "
                        "File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg|Bitmap (*.bmp)|*.bmp|Tagged Image "
                        "File (*.tif)|*.tif|Tagged Image File (*.tiff)|*.tiff"
                      : "すべてのファイル (*.jpg;*.jpeg;*.bmp;*.tif;*.tiff)|*.jpg;*.jpeg;*.bmp;*.tif;*.tiff|JPEG "
                        "イメージファイル (*.jpg)|*.jpg|JPEG イメージファイル (*.jpeg)|*.jpeg|ビットマップ "
                        "(*.bmp)|*.bmp|Tagイメージファイル (*.tif)|*.tif|Tagイメージファイル (*.tiff)|*.tiff");
    EXPECT_EQ(f.OutputDialog.filter, english ? "QV Project(*.sys)|*.sys" : "QVプロジェクト(*.sys)|*.sys");
    // Messages follow the language: the mix of kinds, for one.
    choose_images({temp.file("a.bmp"), temp.file("b.tif")});
    EXPECT_EQ(dialogs.texts(),
              std::vector<std::string>{english ? "TIF images can not be mixed with BMP and JPEG images. Please "
                                                 "remove either from the list."
                                               : "TIF画像はBMP,JPEG画像と混在できません。どちらかをリストから削除"
                                                 "してください"});
  }
}

// The program's message boxes carry the form's own title, in the form's
// language: one for an image that cannot be loaded, for one.
TEST_F(Start, MessageBoxesCarryTheFormsTitleInItsLanguage) {
  for (const char* language : {"japanese", "C"}) {
    // With true the form shows the program's real message boxes, so the handler below has to
    // accept the box for show_preview to return.
    TMainForm& f = open(language, true);
    f.image_paths = {temp.file("missing.bmp")};
    QString box_title;
    qv::test::on_next_modal([&](QWidget* modal) {
      box_title = modal->windowTitle();
      static_cast<QDialog*>(modal)->accept();
    });
    // The only listed file is missing, so the preview fails and a message box opens.
    EXPECT_FALSE(f.show_preview(0));
    EXPECT_EQ(box_title.toStdString(),
              std::string(language) == "C" ? "QUORVEL Slice Builder Ver 1.0" : kJapaneseTitle);
  }
}

TEST_F(Start, ALanguageFileThatFailsClosesTheForm) {
  const struct {
    const char* language;  // "" for no file
    const char* message;
  } cases[] = {{"", "Could not open avsenv file."}, {"c", "Incorrect language setting."}};
  for (const auto& c : cases) {
    TMainForm& f = open(c.language);
    // Processing the events lets the form close after the failure is reported.
    QCoreApplication::processEvents();
    EXPECT_FALSE(f.isVisible()) << c.message;
    // Each case brings exactly one error dialog with its message.
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].text, c.message);
    EXPECT_EQ(dialogs.calls[0].kind, qv::DialogKind::Error);
  }
}

}  // namespace
}  // namespace slicebuild::test
