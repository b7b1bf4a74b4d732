// Runs a short numpy / scipy script as an independent oracle. The test
// writes its data as text, one Python start answers a whole table of cases,
// and numbers cross both ways in shortest round-trip form, so no digit is
// lost on the way.
//
//   std::string input;
//   append_numbers(input, {1.0, 2.5});
//   std::vector<double> answers = run_python_oracle(script, input);
//
// The script finds its input file in sys.argv[1] and writes its answers,
// whitespace-separated, to the file sys.argv[2].
#pragma once

#include <gtest/gtest.h>

#include <charconv>
#include <cstddef>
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

// Runs `script` under /usr/bin/python3 on `input` and returns the numbers it
// wrote. A script that fails or writes something that is not a number fails
// the calling test and gives what was read up to there.
inline std::vector<double> run_python_oracle(const std::string& script, const std::string& input) {
  TempFolder folder;
  const std::string script_path = folder.write("oracle.py", script);
  const std::string input_path = folder.write("input.txt", input);
  const std::string output_path = folder.file("output.txt");
  const auto child = ChildProcess::start({"/usr/bin/python3", script_path, input_path, output_path}, "",
                                         ChildProcess::Output::Discard);
  std::vector<double> numbers;
  if (!child) {
    ADD_FAILURE() << "/usr/bin/python3 could not be started";
    return numbers;
  }
  const int exit_code = child->wait(2);
  if (exit_code != 0) {
    ADD_FAILURE() << "the oracle script ended with " << exit_code;
    return numbers;
  }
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

}  // namespace qv::test
