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
// Longest escape sequence kept; the rest of a longer one is dropped up to its final byte.
constexpr int MaxEscapeSequenceLength = 32;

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
  static constexpr int CodeCapacity = 8;  // one byte yields at most three codes
  std::string pending_;                   // bytes of an escape sequence not yet complete
  bool discarding_ = false;               // inside an overlong sequence, dropping bytes to its end
  bool afterReturn_ = false;  // the last byte was \r, so a \n right after it is the same Enter
  int codes_[CodeCapacity] = {};
  int head_ = 0;
  int size_ = 0;
  void emit(int code);
  void emitPair(int prefix, int code);
  void finishSequence();
  void pushPlain(unsigned char byte);
  void pushInSequence(unsigned char byte);
};

// The keyboard on standard input. open() puts a terminal in raw mode (no echo, no line
// buffering; Ctrl-C still interrupts) and registers its restore for every way out: the
// destructor, exit(), SIGINT, SIGTERM, SIGHUP and SIGQUIT (Ctrl-\), and a crash (SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGABRT), after which the process still dies by its signal; Ctrl-Z
// gives the terminal back to the shell until the game goes on, and a stopped game still ends
// at once on those signals. Standard input that is not a terminal is read as it is.
class Keyboard {
 public:
  Keyboard() = default;
  ~Keyboard();
  Keyboard(const Keyboard&) = delete;
  Keyboard& operator=(const Keyboard&) = delete;

  // 0 on success, -1 when the terminal's settings cannot be read or changed, or when another
  // Keyboard is open (there is one terminal, so one Keyboard may be open at a time). Opening
  // an open Keyboard again does nothing.
  int open();
  // Restores the terminal as open() found it (also done by the destructor).
  void close();

  // Whether a key is waiting, second codes included. Waits up to KeyPollWaitMs for one and
  // returns at once when one comes. At the end of the input no key is ever waiting.
  bool keyWaiting();
  // The same with a wait of up to `timeoutMs` (0 or more). A lone Esc still becomes a key
  // EscapeSequenceWaitMs after it came, and the end of the input still waits the timeout out.
  bool keyWaiting(int timeoutMs);
  // Reads one code, waiting for a key if none is waiting; -1 at the end of the input.
  int readKey();
  // Whether a code is decoded and ready without reading more input, such as the second code
  // of a two-code key just read.
  bool codeReady() const;
  // Whether the input has ended (end of a pipe or file, a closed or hung-up terminal) and every
  // key that came before the end has been read: no key will ever come again.
  bool inputEnded() const;

 private:
  static constexpr int BufferSize = 256;
  KeyDecoder decoder_;
  bool endOfInput_ = false;
  bool isOpen_ = false;
  bool rawMode_ = false;                   // open() changed the terminal's settings
  unsigned char buffer_[BufferSize] = {};  // bytes read but not yet decoded
  int bufferStart_ = 0;
  int bufferEnd_ = 0;
  std::int64_t escapeDeadlineMs_ = 0;  // when an unfinished sequence counts as done
  bool fill(int timeoutMs);
  void decodeBuffered();
  void expireEscape();
};

// Writes text and flushes it at once, so a pipe or a screen reader sees it straight away.
void write(const std::string& text);
// printf-style, flushed.
void print(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Reads one key from standard input, waiting until there is one, and returns its first code
// (a two-code key is read whole); -1 at end of input. The variants without a Keyboard use the
// open Keyboard, if there is one, so no byte it has already read is lost; otherwise they put
// a terminal in raw mode for the time of the read.
int readChar(Keyboard& keyboard);
int readChar();

// Prints "Appuyez sur une touche pour continuer..." and waits for one key, then ends the line.
void pauseForKey(Keyboard& keyboard);
void pauseForKey();

// Calendar time in whole seconds, and the whole seconds from `earlier` to `later`.
std::int64_t now();
std::int64_t secondsBetween(std::int64_t later, std::int64_t earlier);

}  // namespace console
