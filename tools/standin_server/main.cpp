// Runs the stand-in analysis server until it is interrupted, for trying the
// client by hand:
//   standin_server [--port N] [--finish END_CODE KIND [--results FOLDER]]
// --finish moves every submission to the finished list at once with that end
// code and result kind, so the client fetches results on its next poll; the
// result files sent are FOLDER/result.Bdsp, .Bstr, .rst, .sol, .shl and .log
// where they exist (synthetic files: nothing is analysed here), else a line
// naming each file.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include <unistd.h>

#include "standin_server/standin_server.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void on_signal(int) { g_stop = 1; }
}  // namespace

int main(int argc, char** argv) {
  int port = 0;
  bool finish = false;
  int code = 0, kind = 1;
  std::string results_folder;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
      port = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--finish") == 0 && i + 2 < argc) {
      finish = true;
      code = std::atoi(argv[++i]);
      kind = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--results") == 0 && i + 1 < argc) {
      results_folder = argv[++i];
    } else {
      std::fprintf(stderr, "usage: %s [--port N] [--finish END_CODE KIND [--results FOLDER]]\n", argv[0]);
      return 2;
    }
  }
  qv::standin::StandinServer server(port);
  if (!server.is_listening()) {
    std::fprintf(stderr, "cannot listen on 127.0.0.1:%d\n", port);
    return 1;
  }
  if (finish) server.auto_finish(code, kind, results_folder.empty() ? std::map<std::string, std::string>{}
                                                                    : qv::standin::read_result_files(results_folder));
  std::signal(SIGINT, on_signal);
  std::signal(SIGTERM, on_signal);
  std::printf("listening on 127.0.0.1:%d\n", server.port());
  std::fflush(stdout);
  while (!g_stop) ::sleep(1);  // a signal cuts the sleep short
  return 0;
}
