// The importer's number edits as the user types into them at an active
// window: a text that is a number is taken at each key, a text still being
// typed ("-", ".", "1e-") waits without a word, any other text is refused
// with a message, and a box left for any other control of the form shows its
// value again, whichever way the focus got there.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "form_fixture.h"

namespace slicebuild::test {
namespace {

class NumberEdits : public FormTest, public ::testing::WithParamInterface<const char*> {
 protected:
  // An active form with three images listed (the number edits act only
  // then); with `qt_dialogs` it shows the programs' real dialogs.
  void open_listed(bool qt_dialogs = false) {
    FormTest::open(GetParam(), qt_dialogs);
    form->image_paths = {"/scan/a.bmp", "/scan/b.bmp", "/scan/c.bmp"};
    form->update_controls();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  }

  // The message for a text that is not a number, in this case's language.
  std::string not_a_number(const std::string& text) const {
    return std::string(GetParam()) == "C" ? "'" + text + "' is not a number." : "「" + text + "」は数値ではありません";
  }

  // A click as the user makes it: the control takes the focus.
  static void click(QWidget* control) {
    QTest::mouseClick(control, Qt::LeftButton);
    QCoreApplication::processEvents();
  }

  // Clicks into `edit` and selects its text, so that the next key replaces it.
  static void click_and_select_all(QLineEdit* edit) {
    click(edit);
    ASSERT_EQ(QApplication::focusWidget(), edit);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  }
};

TEST_P(NumberEdits, TextStillBeingTypedKeepsTheValueWithoutAMessage) {
  open_listed();
  QLineEdit* x = form->ParamXPixVal;
  const struct {
    const char* keys;
    std::vector<double> values;  // pixel size X after each key, from 0.1
  } cases[] = {
      {".5", {0.1, 0.5}},
      {"1e-3", {1, 1, 1, 0.001}},
      {"-2", {0.1, 0.00001}},  // a length below the least becomes the least
      {"2.", {2, 2}},
      {"+.25E+1", {0.1, 0.1, 0.2, 0.25, 0.25, 0.25, 2.5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    form->pixel_x = 0.1;
    form->update_controls();
    click_and_select_all(x);
    const std::string keys = c.keys;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      QTest::keyClick(x, keys[i]);
      EXPECT_EQ(x->text().toStdString(), keys.substr(0, i + 1));
      EXPECT_EQ(form->pixel_x, c.values[i]) << keys.substr(0, i + 1);
    }
    click(form->ParamYPixVal);
  }
  EXPECT_TRUE(dialogs.calls.empty());

  // A box left with its text unfinished shows the value it kept.
  click_and_select_all(x);
  QTest::keyClicks(x, "3e-");
  EXPECT_EQ(form->pixel_x, 3);
  click(form->ParamSliceVal);
  EXPECT_EQ(x->text().toStdString(), "3.00000");
  EXPECT_TRUE(dialogs.calls.empty());
}

// After the "not a number" box the focus may come back to the box, land
// on another control when the window is active again (as a click into
// another box does at a desktop while the message is up), or move on later;
// whichever it is, the box that was left shows its value again.
TEST_P(NumberEdits, ARefusedTextGivesWayToTheValueWhenTheBoxIsLeft) {
  enum class Next { back_then_tab, back_then_click_box, straight_to_box, check_box, list };
  for (Next next : {Next::back_then_tab, Next::back_then_click_box, Next::straight_to_box, Next::check_box,
                    Next::list}) {
    SCOPED_TRACE(static_cast<int>(next));
    open_listed(true);
    QLineEdit* x = form->ParamXPixVal;
    click_and_select_all(x);
    QString shown;
    qv::test::on_next_modal([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      shown = box->text();
      if (next == Next::straight_to_box) form->ParamSliceVal->setFocus(Qt::MouseFocusReason);
      QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    QTest::keyClick(x, 'e');
    // The window is active again once the box has gone, as a window manager
    // makes it; the focus goes to the control the window last had in it.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    EXPECT_EQ(shown.toStdString(), not_a_number("e"));
    EXPECT_EQ(form->pixel_x, 0.1);
    if (next != Next::straight_to_box) {
      // The message is no leaving: the text stays to be mended.
      ASSERT_EQ(QApplication::focusWidget(), x);
      EXPECT_EQ(x->text().toStdString(), "e");
    }
    switch (next) {
      case Next::back_then_tab: QTest::keyClick(x, Qt::Key_Tab); break;
      case Next::back_then_click_box: click(form->ParamYPixVal); break;
      case Next::straight_to_box: break;
      case Next::check_box: click(form->ReverseVal); break;
      case Next::list: click(form->InputList->viewport()); break;
    }
    QCoreApplication::processEvents();
    EXPECT_NE(QApplication::focusWidget(), x);
    EXPECT_EQ(x->text().toStdString(), "0.10000");
    EXPECT_EQ(form->pixel_x, 0.1);
  }
}

TEST_P(NumberEdits, NumbersShowWithFiveDecimalsAndOtherTextsAreRefused) {
  open_listed();
  QLineEdit* slice = form->ParamSliceVal;
  click(slice);
  slice->setText("0");
  EXPECT_EQ(form->slice_distance, 0.00001);
  EXPECT_EQ(slice->text().toStdString(), "0");
  click(form->ParamXPixVal);
  EXPECT_EQ(slice->text().toStdString(), "0.00001");

  click(slice);
  slice->setText("0.015625");
  EXPECT_EQ(form->slice_distance, 0.015625);
  click(form->ParamXPixVal);
  // The edit shows the value rounded, and takes what it shows.
  EXPECT_EQ(slice->text().toStdString(), "0.01563");
  EXPECT_EQ(form->slice_distance, 0.01563);
  EXPECT_EQ(form->InputList->item(2)->text().toStdString(), "c.bmp  pos=0.03126");  // 2 x 0.01563

  for (const char* text : {"inf", "nan", "0x10", "1e5x", "1,5", "1e999", "--1", ".e5", "1e5."}) {
    dialogs.calls.clear();
    form->ParamXPixVal->setText(text);
    EXPECT_EQ(form->pixel_x, 0.1) << text;
    ASSERT_EQ(dialogs.calls.size(), 1u) << text;
    EXPECT_EQ(dialogs.calls[0].text, not_a_number(text));
    EXPECT_EQ(dialogs.calls[0].kind, qv::DialogKind::Error);
  }
  dialogs.calls.clear();
  form->ParamXPixVal->setText("");
  click(form->ParamYPixVal);
  EXPECT_EQ(form->pixel_x, 0.1);
  EXPECT_TRUE(dialogs.calls.empty());

  // Keys: letters other than E and e are dropped; Enter refreshes the edit.
  QLineEdit* y = form->ParamYPixVal;
  y->clear();
  QTest::keyClicks(y, "2x5");
  EXPECT_EQ(y->text().toStdString(), "25");
  EXPECT_EQ(form->pixel_y, 25.0);
  QTest::keyClick(y, Qt::Key_Return);
  EXPECT_EQ(y->text().toStdString(), "25.00000");
  QTest::keyClick(y, Qt::Key_Backspace);
  EXPECT_EQ(y->text().toStdString(), "25.0000");
  // Shortcuts are no typed characters: select all, then type over it.
  QTest::keyClick(y, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(y, "7");
  EXPECT_EQ(y->text().toStdString(), "7");
  for (int key : std::initializer_list<int>{'0', '9', '+', '-', '.', 'E', 'e', 8, '%', '&', '\'', '('})
    EXPECT_TRUE(TMainForm::filter_number_key(key)) << key;
  for (int key : std::initializer_list<int>{'a', 'x', ' ', ',', '\r', '/', ')', '$', 127})
    EXPECT_FALSE(TMainForm::filter_number_key(key)) << key;
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, NumberEdits, ::testing::Values("japanese", "C"));

}  // namespace
}  // namespace slicebuild::test
