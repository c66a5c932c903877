// The byte sequences of xterm-like terminals (CSI and SS3 forms, also the Linux console's
// function keys) turned into the two-code keys of the original console.
#include <cstdlib>

#include "console/console.h"

namespace console {
namespace {

constexpr unsigned char Esc = 27;

bool isParameterByte(unsigned char b) { return b >= 0x30 && b <= 0x3f; }     // 0-9 : ; < = > ?
bool isIntermediateByte(unsigned char b) { return b >= 0x20 && b <= 0x2f; }  // space ! " ... /
bool isFinalByte(unsigned char b) { return b >= 0x40 && b <= 0x7e; }

// The F-key number (1..12) as its two codes.
void functionKeyCodes(int number, int& prefix, int& code) {
  if (number <= 10) {
    prefix = FunctionKeyPrefix;
    code = KeyF1 + number - 1;
  } else {
    prefix = ExtendedKeyPrefix;
    code = number == 11 ? KeyF11 : KeyF12;
  }
}

// Keys named by a final letter, in both CSI and SS3 forms; 0 for letters that name none.
int letterKey(unsigned char final) {
  switch (final) {
    case 'A':
      return KeyUp;
    case 'B':
      return KeyDown;
    case 'C':
      return KeyRight;
    case 'D':
      return KeyLeft;
    case 'H':
      return KeyHome;
    case 'F':
      return KeyEnd;
    default:
      return 0;
  }
}

// F1..F4 named by a final letter P..S; 0 otherwise.
int letterFunctionKey(unsigned char final) {
  return final >= 'P' && final <= 'S' ? final - 'P' + 1 : 0;
}

// The key of "ESC [ n ~"; 0 for numbers that name none. Sets `number` for F-keys instead.
int tildeKey(int n, int& functionNumber) {
  functionNumber = 0;
  switch (n) {
    case 1:
    case 7:  // rxvt
      return KeyHome;
    case 2:
      return KeyInsert;
    case 3:
      return KeyDelete;
    case 4:
    case 8:  // rxvt
      return KeyEnd;
    case 5:
      return KeyPageUp;
    case 6:
      return KeyPageDown;
    default:
      break;
  }
  if (n >= 11 && n <= 15) functionNumber = n - 10;  // F1..F5
  if (n >= 17 && n <= 21) functionNumber = n - 11;  // F6..F10
  if (n == 23 || n == 24) functionNumber = n - 12;  // F11, F12
  return 0;
}

}  // namespace

void KeyDecoder::emit(int code) {
  if (size_ == CodeCapacity) return;  // cannot happen when codes are taken as they come
  codes_[(head_ + size_) % CodeCapacity] = code;
  ++size_;
}

void KeyDecoder::emitPair(int prefix, int code) {
  emit(prefix);
  emit(code);
}

bool KeyDecoder::ready() const { return size_ > 0; }

int KeyDecoder::next() {
  if (size_ == 0) return -1;
  const int code = codes_[head_];
  head_ = (head_ + 1) % CodeCapacity;
  --size_;
  return code;
}

bool KeyDecoder::partial() const { return !pending_.empty() || discarding_; }

void KeyDecoder::flushPending() {
  if (pending_.size() == 1) emit(KeyEscape);
  pending_.clear();
  discarding_ = false;
}

void KeyDecoder::push(unsigned char byte) {
  const bool afterReturn = afterReturn_;
  afterReturn_ = false;
  if (afterReturn && byte == '\n') return;  // \r\n from a pipe or a file is one Enter
  if (discarding_) {
    if (byte == Esc) {
      discarding_ = false;
      pending_.assign(1, static_cast<char>(Esc));
    } else if (byte < 0x20) {
      discarding_ = false;
      pushPlain(byte);
    } else if (isFinalByte(byte)) {
      discarding_ = false;
    }
    return;
  }
  if (pending_.empty()) {
    pushPlain(byte);
  } else {
    pushInSequence(byte);
  }
}

void KeyDecoder::pushPlain(unsigned char byte) {
  if (byte == Esc) {
    pending_.assign(1, static_cast<char>(Esc));
  } else if (byte == '\r' || byte == '\n') {
    emit(KeyEnter);
    afterReturn_ = byte == '\r';
  } else {
    emit(byte);
  }
}

void KeyDecoder::pushInSequence(unsigned char byte) {
  if (pending_.size() == 1) {
    if (byte == '[' || byte == 'O') {
      pending_ += static_cast<char>(byte);
    } else {
      // Esc then another key (also Alt+key, or Esc pressed twice): the Esc is a key of its own.
      pending_.clear();
      emit(KeyEscape);
      pushPlain(byte);
    }
    return;
  }
  if (byte == Esc) {  // a new sequence cuts the unfinished one short
    pending_.assign(1, static_cast<char>(Esc));
    return;
  }
  if (byte < 0x20) {  // a control key inside a broken sequence still counts
    pending_.clear();
    pushPlain(byte);
    return;
  }
  // "ESC [ [" opens the Linux console's F1..F5, whose letter follows; there '[' is no final.
  if (pending_ == "\x1b[" && byte == '[') {
    pending_ += static_cast<char>(byte);
    return;
  }
  if (pending_ == "\x1b[[" || isFinalByte(byte)) {
    pending_ += static_cast<char>(byte);
    finishSequence();
    pending_.clear();
    return;
  }
  if (isParameterByte(byte) || isIntermediateByte(byte)) {
    pending_ += static_cast<char>(byte);
    if (static_cast<int>(pending_.size()) > MaxEscapeSequenceLength) {
      pending_.clear();
      discarding_ = true;
    }
    return;
  }
  pending_.clear();  // DEL or a byte above 127 cannot be part of a sequence: drop it all
}

void KeyDecoder::finishSequence() {
  // pending_ is ESC, the introducer '[' or 'O', then parameters and the final byte.
  const char introducer = pending_[1];
  const unsigned char final = static_cast<unsigned char>(pending_.back());
  const std::string parameters = pending_.substr(2, pending_.size() - 3);

  if (introducer == '[' && parameters == "[") {  // Linux console: ESC [ [ A .. E
    if (final >= 'A' && final <= 'E') {
      int prefix = 0;
      int code = 0;
      functionKeyCodes(final - 'A' + 1, prefix, code);
      emitPair(prefix, code);
    }
    return;
  }
  // Only plain numbers separated by ';' are understood; private forms ('?', '<' ...) and
  // intermediates name no key of ours.
  for (char c : parameters) {
    if (!(c >= '0' && c <= '9') && c != ';') return;
  }
  // The first number says which key; the second, if any, is the modifier (Shift, Ctrl, Alt),
  // which the console codes do not carry.
  const int first = parameters.empty() || parameters[0] == ';' ? 0 : std::atoi(parameters.c_str());

  if (introducer == 'O') {
    // SS3 forms carry at most a modifier number before the letter.
    if (parameters.find(';') != std::string::npos) return;
  } else if (final != '~' && first > 1) {
    return;  // letter forms are "ESC [ A" or "ESC [ 1 ; m A"
  }
  if (final == '~') {
    if (introducer != '[') return;
    int functionNumber = 0;
    const int key = tildeKey(first, functionNumber);
    if (key != 0) {
      emitPair(ExtendedKeyPrefix, key);
    } else if (functionNumber != 0) {
      int prefix = 0;
      int code = 0;
      functionKeyCodes(functionNumber, prefix, code);
      emitPair(prefix, code);
    }
    return;
  }
  if (const int key = letterKey(final)) {
    emitPair(ExtendedKeyPrefix, key);
  } else if (const int number = letterFunctionKey(final)) {
    int prefix = 0;
    int code = 0;
    functionKeyCodes(number, prefix, code);
    emitPair(prefix, code);
  } else if (introducer == 'O' && parameters.empty()) {
    // The numeric keypad in application mode: its Enter, and its digits and signs as the
    // characters they show.
    if (final == 'M') emit(KeyEnter);
    if (final >= 'j' && final <= 'y') emit(final - 0x40);  // j..y: * + , - . / 0..9
  }
}

}  // namespace console
