// Stand-in for the batch runner's outside programs (test equipment only).
// One binary, installed under each program's name (a copy or a symlink); it
// takes its role from the name it was started under, appends what it was
// given (working folder and argument vector) to "<role>.record" beside
// itself, then plays "<role>.scenario" from the same folder, one command a
// line (see standin_kit.h for the commands).
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/programs/outside_programs.h"

namespace {

namespace fs = std::filesystem;

// These exit codes let a test tell a broken scenario (90) or a name outside kOutsidePrograms (91)
// from the code a scenario chose with exit.
constexpr int kScenarioError = 90;
constexpr int kUnknownRole = 91;

// std::exit ends the run at once. The run's record, already appended, stays on disk.
[[noreturn]] void fail(const std::string& what) {
  std::cerr << "outside program stand-in: " << what << '\n';
  std::exit(kScenarioError);
}

// "\n", "\r", "\t", "\\", "\0" and "\xNN" in a scenario text.
std::string unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A backslash that ends the text is kept as it is.
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    char c = text[++i];
    switch (c) {
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      // This puts a real zero byte into the text, so a written file can hold one.
      case '0': out += '\0'; break;
      case 'x':
        // Two characters must follow the x; for example "\x0a" gives a line feed, while "\x4" at
        // the end of a text fails.
        if (i + 2 >= text.size()) fail("short \\x escape");
        out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
        i += 2;
        break;
      // Any other character after a backslash stands for itself, so "\\" gives one backslash.
      default: out += c;
    }
  }
  return out;
}

// "$1" ... "$9" become the arguments, "$dir" the stand-in's folder.
std::string substitute(std::string token, const std::vector<std::string>& args, const std::string& dir) {
  std::string out;
  for (std::size_t i = 0; i < token.size(); ++i) {
    // "$dir" is tested before the digit form. The i += 3 and the loop's own step pass over its
    // four characters.
    if (token[i] == '$' && token.compare(i, 4, "$dir") == 0) {
      out += dir;
      i += 3;
    } else if (token[i] == '$' && i + 1 < token.size() && token[i + 1] >= '1' && token[i + 1] <= '9') {
      std::size_t n = static_cast<std::size_t>(token[i + 1] - '0');
      if (n >= args.size()) fail("scenario names argument $" + std::string(1, token[i + 1]) + " that was not given");
      out += args[n];
      ++i;
    } else {
      // A "$" not followed by "dir" or a digit 1 to 9 is copied as it is.
      out += token[i];
    }
  }
  return out;
}

// The first blank-separated word of `line` from `pos` on, moving `pos` past
// it and the blanks after it.
std::string next_word(const std::string& line, std::size_t& pos) {
  // Only spaces separate words, and a run of them is skipped. For example, with "copy  a  b" and
  // pos 0, this returns "copy" and leaves pos on "a".
  std::size_t end = line.find(' ', pos);
  std::string word = line.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
  pos = end == std::string::npos ? line.size() : line.find_first_not_of(' ', end);
  if (pos == std::string::npos) pos = line.size();
  return word;
}

// Each run appends a block of "run", "cwd", one "arg" line per argument and "end", which read_runs
// parses back.
void record(const fs::path& file, const std::vector<std::string>& args) {
  std::ofstream out(file, std::ios::app | std::ios::binary);
  out << "run\ncwd " << fs::current_path().string() << '\n';
  for (const std::string& arg : args) out << "arg " << arg << '\n';
  out << "end\n";
  if (!out.flush()) fail("cannot write " + file.string());
}

void write_file(const std::string& path, const std::string& bytes, std::ios::openmode mode) {
  std::ofstream out(path, std::ios::binary | mode);
  out << bytes;
  if (!out.flush()) fail("cannot write " + path);
}

int play(const fs::path& scenario, const std::vector<std::string>& args, const std::string& dir) {
  std::ifstream in(scenario, std::ios::binary);
  // Without a scenario file, the run only leaves its record and ends with 0.
  if (!in) return 0;
  std::string line;
  while (std::getline(in, line)) {
    // A trailing carriage return is dropped, so scenarios with CRLF line ends play the same.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::size_t pos = 0;
    std::string command = next_word(line, pos);
    if (command == "print") {
      // print and printraw take the rest of the line whole, inner spaces included, and substitute
      // no "$" forms.
      std::cout << unescape(line.substr(pos)) << '\n' << std::flush;
    } else if (command == "printraw") {
      std::cout << unescape(line.substr(pos)) << std::flush;
    } else if (command == "write" || command == "append") {
      std::string path = substitute(next_word(line, pos), args, dir);
      // Arguments are substituted before the escapes are decoded, so backslashes inside an
      // argument are decoded too.
      write_file(path, unescape(substitute(line.substr(pos), args, dir)),
                 command == "write" ? std::ios::trunc : std::ios::app);
    } else if (command == "copy") {
      std::string from = substitute(next_word(line, pos), args, dir);
      std::string to = substitute(next_word(line, pos), args, dir);
      std::error_code error;
      fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
      if (error) fail("cannot copy " + from + " to " + to + ": " + error.message());
    } else if (command == "remove") {
      std::string path = substitute(next_word(line, pos), args, dir);
      std::error_code error;
      // The error is ignored, so a missing file is not a failure.
      fs::remove(path, error);
    } else if (command == "sleep") {
      // atoi gives 0 for a missing or non-numeric value, so such a sleep returns at once.
      std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(line.c_str() + pos)));
    } else if (command == "hang") {
      // Never returns; the test has to kill the process.
      for (;;) std::this_thread::sleep_for(std::chrono::seconds(60));
    } else if (command == "exit") {
      return std::atoi(line.c_str() + pos);
    } else {
      fail("unknown scenario command: " + command);
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  // The role comes from the last part of argv[0], so the name of the symlink it was started under
  // decides it.
  fs::path self(args.empty() ? std::string() : args[0]);
  std::string role = self.filename().string();
  bool known = false;
  for (std::string_view name : qv::kOutsidePrograms) known = known || role == name;
  if (!known) {
    std::cerr << "outside program stand-in: unknown role \"" << role << "\"\n";
    return kUnknownRole;
  }
  // fs::absolute does not follow the symlink, so the record and the scenario belong to the folder
  // holding the link.
  std::string dir = fs::absolute(self).parent_path().string();
  record(fs::path(dir) / (role + ".record"), args);
  return play(fs::path(dir) / (role + ".scenario"), args, dir);
}
