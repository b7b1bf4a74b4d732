// Runs a short numpy / scipy script as an independent oracle; one Python
// start answers a whole table of cases. Two ways to pass data:
//
// Numbers as text, in shortest round-trip form, so no digit is lost:
//
//   std::string input;
//   append_numbers(input, {1.0, 2.5});
//   std::vector<double> answers = run_python_oracle(script, input);
//
// The script finds its input file in sys.argv[1] and writes its answers,
// whitespace-separated, to the file sys.argv[2].
//
// Whole planes as raw arrays, through a folder of files:
//
//   PythonOracle oracle;
//   oracle.put("in0", plane);
//   ASSERT_TRUE(oracle.run("a = np.fromfile('in0', np.float32)\n"
//                          "(a * 2).tofile('out0')\n"));
//   std::vector<float> expected = oracle.get<float>("out0");
//
// Such scripts run in the folder with `np` (numpy) and `ndimage`
// (scipy.ndimage) imported.
#pragma once

#include <gtest/gtest.h>

#include <charconv>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <string>
#include <system_error>
#include <vector>

#include "platform/child_process.h"
#include "support/temp_folder.h"

namespace qv::test {

// Appends each value and a blank, in shortest round-trip form.
template <class T>
void append_numbers(std::string& text, const T* values, std::size_t count) {
  char buffer[64];
  for (std::size_t k = 0; k < count; ++k) {
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, values[k]);
    text.append(buffer, result.ptr);
    text += ' ';
  }
}
template <class T>
void append_numbers(std::string& text, std::initializer_list<T> values) {
  append_numbers(text, values.begin(), values.size());
}
template <class T>
void append_numbers(std::string& text, const std::vector<T>& values) {
  append_numbers(text, values.data(), values.size());
}

// Runs /usr/bin/python3 with `arguments` in `working_folder` (empty: the
// test's own); false, with a failure of the calling test, unless it started
// and ended with status 0. Its errors go to the test's output.
inline bool run_python(const std::vector<std::string>& arguments, const std::string& working_folder) {
  std::vector<std::string> argv = {"/usr/bin/python3"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const auto child = ChildProcess::start(argv, working_folder, ChildProcess::Output::Discard);
  if (!child) {
    ADD_FAILURE() << "/usr/bin/python3 could not be started";
    return false;
  }
  const int exit_code = child->wait(2);
  if (exit_code != 0) ADD_FAILURE() << "the oracle script ended with " << exit_code;
  return exit_code == 0;
}

// Runs `script` under /usr/bin/python3 on `input` and returns the numbers it
// wrote. A script that fails or writes something that is not a number fails
// the calling test and gives what was read up to there.
inline std::vector<double> run_python_oracle(const std::string& script, const std::string& input) {
  TempFolder folder;
  const std::string script_path = folder.write("oracle.py", script);
  const std::string input_path = folder.write("input.txt", input);
  const std::string output_path = folder.file("output.txt");
  std::vector<double> numbers;
  if (!run_python({script_path, input_path, output_path}, "")) return numbers;
  const std::string text = read_bytes(output_path);
  const char* cursor = text.data();
  const char* const end = text.data() + text.size();
  for (;;) {
    while (cursor != end && (*cursor == ' ' || *cursor == '\n')) ++cursor;
    if (cursor == end) break;
    double value;
    const auto result = std::from_chars(cursor, end, value);
    if (result.ec != std::errc()) {
      ADD_FAILURE() << "the oracle wrote something that is not a number at byte " << (cursor - text.data());
      break;
    }
    numbers.push_back(value);
    cursor = result.ptr;
  }
  return numbers;
}

// A folder of raw arrays (native byte order) shared with one script.
class PythonOracle {
 public:
  // Writes `values` as file `name`.
  template <class T>
  void put(const std::string& name, const std::vector<T>& values) const {
    folder_.write(name, std::string(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T)));
  }

  // Runs `script` in the folder; true when it ended with status 0.
  bool run(const std::string& script) const {
    const std::string path = folder_.write("oracle.py", "import numpy as np\nfrom scipy import ndimage\n" + script);
    return run_python({path}, folder_.path());
  }

  // The array the script wrote as file `name` (empty when missing).
  template <class T>
  std::vector<T> get(const std::string& name) const {
    const std::string bytes = read_bytes(folder_.file(name));
    std::vector<T> values(bytes.size() / sizeof(T));
    std::memcpy(values.data(), bytes.data(), values.size() * sizeof(T));
    return values;
  }

 private:
  TempFolder folder_;
};

}  // namespace qv::test
