// The text console: keys read without echo (arrow and function keys as two codes), output
// flushed as it is written, the "press a key" wait, and the calendar clock.
#pragma once

#include <cstdint>
#include <string>

namespace console {

// First code of a two-code key; the key's own code follows on the next read.
constexpr int ExtendedKeyPrefix = 224;  // arrows, Home, End, Page Up/Down, Insert, Delete, F11, F12
constexpr int FunctionKeyPrefix = 0;    // F1..F10 (codes 59..68)

// Second codes.
constexpr int KeyUp = 72;
constexpr int KeyDown = 80;
constexpr int KeyLeft = 75;
constexpr int KeyRight = 77;
constexpr int KeyHome = 71;
constexpr int KeyEnd = 79;
constexpr int KeyPageUp = 73;
constexpr int KeyPageDown = 81;
constexpr int KeyInsert = 82;
constexpr int KeyDelete = 83;
constexpr int KeyF1 = 59;  // F1..F10 are 59..68
constexpr int KeyF11 = 133;
constexpr int KeyF12 = 134;

// Single codes.
constexpr int KeyEnter = 13;
constexpr int KeyEscape = 27;
constexpr int KeySpace = 32;

// Longest wait for the byte after an Esc before the Esc counts as a key of its own.
constexpr int EscapeSequenceWaitMs = 50;
// Longest time keyWaiting() blocks when no key has come.
constexpr int KeyPollWaitMs = 1;

// Turns the bytes a terminal sends into key codes. Pure: no I/O, so tests can feed it bytes.
class KeyDecoder {
 public:
  // Adds one byte as read from the terminal.
  void push(unsigned char byte);
  // The input has paused for EscapeSequenceWaitMs: a pending lone Esc becomes key 27 and an
  // unfinished sequence is dropped.
  void flushPending();
  // Whether a code is ready, and the next code (call only when ready).
  bool ready() const;
  int next();
  // Whether bytes of an unfinished sequence wait for more input.
  bool partial() const;

 private:
  std::string pending_;  // bytes of an escape sequence not yet complete
  int codes_[8] = {};
  int head_ = 0;
  int size_ = 0;
  void emit(int code);
  void emitPair(int prefix, int code);
  void finishSequence();
};

// The keyboard on standard input. open() puts a terminal in raw mode (no echo, no line
// buffering; Ctrl-C still interrupts) and registers its restore for every way out: the
// destructor, exit(), SIGINT, SIGTERM and SIGHUP. Standard input that is not a terminal is
// read as it is.
class Keyboard {
 public:
  Keyboard() = default;
  ~Keyboard();
  Keyboard(const Keyboard&) = delete;
  Keyboard& operator=(const Keyboard&) = delete;

  // 0 on success, -1 when the terminal's settings cannot be read or changed.
  int open();
  // Restores the terminal as open() found it (also done by the destructor).
  void close();

  // Whether a key is waiting, second codes included. Waits up to KeyPollWaitMs for one and
  // returns at once when one comes. At the end of the input no key is ever waiting.
  bool keyWaiting();
  // Reads one code, waiting for a key if none is waiting; -1 at the end of the input.
  int readKey();

 private:
  KeyDecoder decoder_;
  bool endOfInput_ = false;
  bool fill(int timeoutMs);
};

// Writes text and flushes it at once, so a pipe or a screen reader sees it straight away.
void write(const std::string& text);
// printf-style, flushed.
void print(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Reads one character from standard input, waiting until there is one; -1 at end of input.
int readChar();

// Prints "Appuyez sur une touche pour continuer..." and waits for one key.
void pauseForKey();

// Calendar time in whole seconds, and the whole seconds from `earlier` to `later`.
std::int64_t now();
std::int64_t secondsBetween(std::int64_t later, std::int64_t earlier);

}  // namespace console
