// A handler that runs a blocking step (the converter's wait, a socket
// exchange, a pause between retries) keeps its window alive: once the step
// has taken long enough to notice, the pointer shows the program is busy,
// the window still paints, and whatever the user clicks or types meanwhile
// is dropped, never replayed after the step. Nothing runs out of turn: the
// steps run with the programs' own timers off, so only painting and the
// window system's events are handled while a step waits.
#pragma once

namespace qv {

class BusyScope {
 public:
  // The program is busy until the last live scope ends.
  BusyScope();
  // When the scope showed itself busy: drops the input that came meanwhile
  // and restores the pointer.
  ~BusyScope();
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

  // Inside a scope that has lasted 100 ms or more: shows the busy pointer,
  // handles painting and the window system's events, and drops the user's
  // clicks, keys and close requests. Outside any scope: does nothing. Steps
  // call it while they wait (a hook of the socket client).
  static void keep_painting();

  // Waits `milliseconds`, keeping the window painted meanwhile.
  static void pause(int milliseconds);
};

}  // namespace qv
