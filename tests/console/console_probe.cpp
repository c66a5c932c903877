// A small program the console tests run on a pseudo-terminal or a pipe: it opens the keyboard
// and prints what it reads, one line per code.
//   keys      prints codes until 'q', then returns from main (the Keyboard's destructor)
//   exit      the same, then ends with exit(-1) without closing the Keyboard
//   idle      prints codes to the end of the input, then polls keyWaiting() for half a second
//             and times one keyWaiting(RestMs)
//   longwait  like keys, but looks for each key with keyWaiting(LongWaitMs) first, printing
//             "wait" as it goes into each wait
//   readchar  mixes readKey, readChar() and pauseForKey() on one open Keyboard
//   char      readChar() with no Keyboard open
//   segv, bus, fpe, ill, abrt
//             like keys, then crashes as a faulty game would: the processor's own fault
//             (SIGSEGV, SIGBUS, SIGFPE, SIGILL), or abort()
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/console.h"

namespace {

constexpr int RestMs = 100;
constexpr int LongWaitMs = 5000;

long long monotonicMs() {
  timespec ts = {};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

int printUntilQ(console::Keyboard& keyboard) {
  for (;;) {
    const int code = keyboard.readKey();
    if (code < 0 || code == 'q') return code;
    console::print("%d\n", code);
  }
}

// Faults the way `how` names; returns only for a name it does not know.
void crash(const char* how) {
  if (std::strcmp(how, "segv") == 0) {
    volatile int* nowhere = nullptr;
    *nowhere = 1;
  } else if (std::strcmp(how, "bus") == 0) {
    // A page of a file mapped, then the file cut short under it.
    std::FILE* file = std::tmpfile();
    if (file == nullptr || ftruncate(fileno(file), 4096) != 0) return;
    void* page = mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fileno(file), 0);
    if (page == MAP_FAILED || ftruncate(fileno(file), 0) != 0) return;
    volatile char byte = *static_cast<volatile char*>(page);
    (void)byte;
  } else if (std::strcmp(how, "fpe") == 0) {
    // Both volatile: a compiler turns 1 / x into a comparison, with no division to fault.
    volatile int dividend = 7;
    volatile int zero = 0;
    volatile int quotient = dividend / zero;
    (void)quotient;
  } else if (std::strcmp(how, "ill") == 0) {
    __builtin_trap();
  } else if (std::strcmp(how, "abrt") == 0) {
    std::abort();
  }
}

}  // namespace

int main(int argc, char** argv) {
  const char* mode = argc > 1 ? argv[1] : "keys";
  if (std::strcmp(mode, "char") == 0) {
    console::write("ready\n");
    console::print("char %d\n", console::readChar());
    return 0;
  }
  console::Keyboard keyboard;
  if (keyboard.open() != 0) {
    console::write("open failed\n");
    return 2;
  }
  console::write("ready\n");
  if (std::strcmp(mode, "keys") == 0) {
    printUntilQ(keyboard);
    return 0;
  }
  if (std::strcmp(mode, "exit") == 0) {
    printUntilQ(keyboard);
    std::exit(-1);
  }
  if (std::strcmp(mode, "idle") == 0) {
    while (printUntilQ(keyboard) >= 0) {
    }
    console::write("end\n");
    int waiting = 0;
    int calls = 0;
    const long long start = monotonicMs();
    while (monotonicMs() - start < 500) {
      ++calls;
      if (keyboard.keyWaiting()) ++waiting;
    }
    const int key = keyboard.readKey();
    const long long restStart = monotonicMs();
    keyboard.keyWaiting(RestMs);
    console::print("waiting %d calls %d key %d rest %lld\n", waiting, calls, key,
                   monotonicMs() - restStart);
    return 0;
  }
  if (std::strcmp(mode, "longwait") == 0) {
    for (;;) {
      console::write("wait\n");
      if (!keyboard.keyWaiting(LongWaitMs)) continue;
      const int code = keyboard.readKey();
      if (code < 0 || code == 'q') return 0;
      console::print("%d\n", code);
    }
  }
  for (const char* fault : {"segv", "bus", "fpe", "ill", "abrt"}) {
    if (std::strcmp(mode, fault) != 0) continue;
    printUntilQ(keyboard);
    crash(mode);
    return 3;
  }
  if (std::strcmp(mode, "readchar") == 0) {
    console::print("key %d\n", keyboard.readKey());
    console::print("char %d\n", console::readChar());
    console::pauseForKey();
    console::print("char %d\n", console::readChar(keyboard));
    printUntilQ(keyboard);
    console::write("end\n");
    return 0;
  }
  return 2;
}
