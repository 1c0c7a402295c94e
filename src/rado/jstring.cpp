// SPDX-License-Identifier: Apache-2.0
#include "rado/jstring.h"

#include <climits>
#include <cstring>

#include "rado/jarray.h"
#include "rado/jsizes.h"

namespace {

// Every character array is a whole multiple of this many char16_t, terminator included: 200
// characters need 201 slots and get 256.
const int allocationStep = 128;

// Least multiple of 128 that holds n characters; -1 past the largest int.
int capacityFor(int64_t n) { return sizes::blockCapacity(n, allocationStep); }

// A null pointer counts as the empty text, length 0.
int wideLength(const char16_t* text) {
  int n = 0;
  if (text != nullptr) {
    while (text[n] != 0) ++n;
  }
  return n;
}

// Only ASCII 'A' to 'Z' fold, by adding 32 ('A' 65 to 'a' 97); every other character, accented
// letters included, stays as it is.
char16_t foldCase(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

// Walks both texts until the first differing code unit or a shared terminator. Because the
// terminator is 0, a prefix sorts first: "ab" against "abc" meets 0 against 'c' and gives -1. With
// ignoreCase, "B" against "a" compares 'b' with 'a' and gives 1.
int compareWide(const char16_t* a, const char16_t* b, bool ignoreCase) {
  for (;; ++a, ++b) {
    char16_t ca = ignoreCase ? foldCase(*a) : *a;
    char16_t cb = ignoreCase ? foldCase(*b) : *b;
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
}

}  // namespace

// ---------------------------------------------------------------- SharedBuffer

SharedBuffer::SharedBuffer() : chars_(nullptr), capacity_(0) {}

// The () zero-fills the array, so a fresh buffer is already terminated; reset gives it a counter
// of its own in place of the shared null counter.
SharedBuffer::SharedBuffer(int capacity) : chars_(new char16_t[capacity]()), capacity_(capacity) {
  count_.reset();
}

SharedBuffer::SharedBuffer(const SharedBuffer& other)
    : chars_(other.chars_), capacity_(other.capacity_), count_(other.count_) {}

SharedBuffer& SharedBuffer::operator=(const SharedBuffer& other) {
  // Same array: dropping it first could free the very array about to be taken.
  if (chars_ == other.chars_) return *this;
  // Must run while count_ is still the old counter, since dropArray decides by that counter's
  // value.
  dropArray();
  chars_ = other.chars_;
  capacity_ = other.capacity_;
  count_ = other.count_;
  return *this;
}

SharedBuffer::~SharedBuffer() { dropArray(); }

// Frees the array when this reference is its only user; the counter itself is
// released by whatever replaces or destroys count_.
void SharedBuffer::dropArray() {
  if (chars_ != nullptr && count_.value() == 1) delete[] chars_;
}

// ---------------------------------------------------------------- String

String::String() : buffer_(allocationStep), length_(0), narrow_(nullptr) {}

// Each byte is widened through unsigned char, so bytes 128 to 255 become U+0080 to U+00FF rather
// than negative values.
String::String(const char* narrow) : length_(0), narrow_(nullptr) {
  size_t n = narrow != nullptr ? std::strlen(narrow) : 0;
  // A text too long for any String gives the empty one.
  int capacity = n < INT_MAX ? capacityFor(static_cast<int64_t>(n) + 1) : -1;
  if (capacity < 0) {
    buffer_ = SharedBuffer(allocationStep);
    return;
  }
  buffer_ = SharedBuffer(capacity);
  char16_t* out = buffer_.characters();
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<unsigned char>(narrow[i]);
  length_ = static_cast<int>(n);
}

String::String(const char16_t* wide) : length_(0), narrow_(nullptr) { assignWide(wide, wideLength(wide)); }

// Stops at the first 0 within count, so an embedded terminator shortens the string.
String::String(const char16_t* wide, int count) : length_(0), narrow_(nullptr) {
  int n = 0;
  if (wide != nullptr && count > 0) {
    while (n < count && wide[n] != 0) ++n;
  }
  assignWide(wide, n);
}

String::String(const String& other)
    : Object(other), buffer_(other.buffer_), length_(other.length_), narrow_(nullptr) {}

// narrow_ is left alone: each String keeps its own toMultiByte cache, which is rebuilt from the
// characters on each call.
String& String::operator=(const String& other) {
  buffer_ = other.buffer_;
  length_ = other.length_;
  return *this;
}

String& String::operator=(const char* narrow) { return *this = String(narrow); }

String& String::operator=(const char16_t* wide) { return *this = String(wide); }

String::~String() { delete narrow_; }

// A count too large for any capacity leaves an empty string with the default capacity.
void String::assignWide(const char16_t* text, int count) {
  int capacity = capacityFor(static_cast<int64_t>(count) + 1);
  if (capacity < 0) {
    buffer_ = SharedBuffer(allocationStep);
    length_ = 0;
    return;
  }
  buffer_ = SharedBuffer(capacity);
  if (count > 0) std::memcpy(buffer_.characters(), text, sizeof(char16_t) * static_cast<size_t>(count));
  length_ = count;
}

// Tests the whole capacity, not only the used length, so any pointer into this array counts;
// appending from it then copies first.
bool String::aliases(const char16_t* text) const {
  const char16_t* s = buffer_.characters();
  return s != nullptr && text >= s && text < s + buffer_.capacity();
}

// Copy on write: before changing characters, an array shared with other Strings is copied whole,
// so they keep their text.
void String::makePrivate() {
  if (!buffer_.isShared()) return;
  SharedBuffer copy(buffer_.capacity());
  std::memcpy(copy.characters(), buffer_.characters(), sizeof(char16_t) * static_cast<size_t>(buffer_.capacity()));
  buffer_ = copy;
}

// A length past the largest int leaves the array as it is; callers then find
// no room and leave the string unchanged.
void String::ensureAppend(int k) {
  // Example: length 127 in capacity 128, appending 1 needs 129 slots, so a 256 array is made. The
  // copy takes length_+1 characters to carry the terminator.
  int64_t need = static_cast<int64_t>(length_) + k;
  if (need + 1 <= buffer_.capacity()) {
    // Room exists, but the caller will write, so a shared array is still copied.
    makePrivate();
    return;
  }
  int capacity = capacityFor(need + 1);
  if (capacity < 0) return;
  SharedBuffer grown(capacity);
  std::memcpy(grown.characters(), buffer_.characters(), sizeof(char16_t) * static_cast<size_t>(length_ + 1));
  buffer_ = grown;
}

// ---------------------------------------------------------------- queries

char16_t String::charAt(int index) const {
  // Out of range gives 0, the terminator value, rather than failing.
  if (index < 0 || index >= length_) return 0;
  return chars()[index];
}

// A null text compares as the empty one.
int String::compareTo(const char16_t* text) const {
  static const char16_t empty[] = {0};
  return compareWide(chars(), text != nullptr ? text : empty, false);
}

int String::compareTo(const String& other, bool ignoreCase) const {
  return compareWide(chars(), other.chars(), ignoreCase);
}

// Only an object of the same class can equal a String; the comparison is then exact, case
// included.
bool String::equals(const Object* other) const {
  if (other == nullptr || !isSameClass(other)) return false;
  return compareTo(*static_cast<const String*>(other), false) == 0;
}

bool String::equalsIgnoreCase(const String& other) const { return compareTo(other, true) == 0; }

bool String::startsWith(const char16_t* prefix, int start) const {
  static const char16_t empty[] = {0};
  if (prefix == nullptr) prefix = empty;
  if (chars()[0] != prefix[0]) return false;
  return indexOf(String(prefix), start) == 0;
}

bool String::startsWith(const String& prefix, int start) const { return startsWith(prefix.chars(), start); }

bool String::endsWith(const char16_t* suffix) const {
  int n = wideLength(suffix);
  // An empty suffix matches every string.
  if (length_ < n) return false;
  return n == 0 || std::memcmp(chars() + length_ - n, suffix, sizeof(char16_t) * static_cast<size_t>(n)) == 0;
}

bool String::endsWith(const String& suffix) const { return endsWith(suffix.chars()); }

int String::indexOf(char16_t ch, int from) const {
  if (from < 0) from = 0;
  // Searching for 0 finds nothing, since the terminator is not part of the text.
  if (ch == 0 || from >= length_) return -1;
  const char16_t* s = chars();
  for (int i = from; i < length_; ++i) {
    if (s[i] == ch) return i;
  }
  return -1;
}

int String::indexOf(const String& text, int from) const {
  if (from < 0) from = 0;
  if (from > length_) return -1;
  int n = text.length_;
  // Empty text is found where the search starts: in "abcde" from 3 it gives 3; from may equal the
  // length.
  if (n == 0) return from;
  const char16_t* s = chars();
  const char16_t* t = text.chars();
  for (int i = from; i + n <= length_; ++i) {
    // The first character is checked before the full memcmp to skip most positions cheaply.
    if (s[i] == t[0] && std::memcmp(s + i, t, sizeof(char16_t) * static_cast<size_t>(n)) == 0) return i;
  }
  return -1;
}

int String::lastIndexOf(char16_t ch, int from) const {
  // A negative from searches from the last character.
  if (from < 0) from = length_ - 1;
  if (ch == 0 || length_ == 0 || from >= length_) return -1;
  const char16_t* s = chars();
  for (int i = from; i >= 0; --i) {
    if (s[i] == ch) return i;
  }
  return -1;
}

String String::substring(int from, int to) const {
  // to is inclusive: substring(1, 3) of "abcde" gives "bcd"; a to past the end is cut to the last
  // character, and a from outside the text gives the empty string.
  if (from < 0 || from >= length_ || to < from) return String();
  if (to >= length_) to = length_ - 1;
  return String(chars() + from, to - from + 1);
}

String String::substring(int from) const { return substring(from, length_ - 1); }

// Any character above 255 makes the whole result empty. Otherwise one byte per character is
// written into the narrow_ array, reused when large enough and zeroed first; the pointer stays
// valid only until the next call or destruction.
const char* String::toMultiByte() const {
  static const char empty[] = "";
  const char16_t* s = chars();
  for (int i = 0; i < length_; ++i) {
    if (s[i] > 255) return empty;
  }
  int m = length_;
  if (narrow_ == nullptr || narrow_->size() < m + 1) {
    delete narrow_;
    narrow_ = new ByteArray(m + 1);
  }
  std::memset(narrow_->bytes(), 0, static_cast<size_t>(narrow_->size()));
  uint8_t* out = narrow_->bytes();
  for (int i = 0; i < m; ++i) out[i] = static_cast<uint8_t>(s[i]);
  return reinterpret_cast<const char*>(out);
}

int String::hashCode() const {
  uint32_t h = 0x12345678u;
  const char16_t* s = chars();
  for (int i = 0; i < length_; ++i) h = (h << 8) ^ s[i];
  return static_cast<int>(h);
}

Object* String::clone() const { return new String(*this); }

String String::toString() const { return *this; }

const Class* String::getClass() const { RADO_CLASS_RECORD("String"); }

// ---------------------------------------------------------------- modification

String& String::appendChars(const char16_t* text, int count) {
  if (count <= 0) return *this;
  if (aliases(text)) {
    // Appending part of this string to itself: growth may free the array.
    String copy(text, count);
    return appendChars(copy.chars(), count);
  }
  ensureAppend(count);
  if (static_cast<int64_t>(length_) + count + 1 > buffer_.capacity()) return *this;  // no room can be made
  std::memmove(buffer_.characters() + length_, text, sizeof(char16_t) * static_cast<size_t>(count));
  length_ += count;
  // Terminates after the new characters, since the array past length_ may hold old text.
  buffer_.characters()[length_] = 0;
  return *this;
}

String& String::append(char16_t ch) {
  // A 0 would end the text, so it is not appended.
  if (ch == 0) return *this;
  return appendChars(&ch, 1);
}

String& String::append(const char16_t* text) { return appendChars(text, wideLength(text)); }

String& String::append(const char* narrow) {
  if (narrow == nullptr || narrow[0] == 0) return *this;
  return append(String(narrow));
}

String& String::append(const String& other) {
  if (other.length_ == 0) return *this;
  return appendChars(other.chars(), other.length_);
}

String& String::insertChars(int pos, const char16_t* text, int count) {
  if (count <= 0 || pos < 0 || pos > length_) return *this;
  // Inserting at the end is an append, which handles growth and the terminator.
  if (pos == length_) return appendChars(text, count);
  if (aliases(text)) {
    String copy(text, count);
    return insertChars(pos, copy.chars(), count);
  }
  ensureAppend(count);
  if (static_cast<int64_t>(length_) + count + 1 > buffer_.capacity()) return *this;  // no room can be made
  char16_t* s = buffer_.characters();
  // Shifts the tail with its terminator (length_-pos+1 characters) right by count, then copies
  // text into the gap; memmove because both ranges overlap.
  std::memmove(s + pos + count, s + pos, sizeof(char16_t) * static_cast<size_t>(length_ - pos + 1));
  std::memmove(s + pos, text, sizeof(char16_t) * static_cast<size_t>(count));
  length_ += count;
  return *this;
}

String& String::insert(int pos, const char16_t* text) { return insertChars(pos, text, wideLength(text)); }

String& String::insert(int pos, const String& other) { return insertChars(pos, other.chars(), other.length_); }

String& String::remove(int from, int to) {
  // to is inclusive: remove(1, 2) of "abcd" gives "ad". The move carries length_-to characters,
  // from to+1 through the terminator.
  if (from < 0 || from > to || to >= length_) return *this;
  makePrivate();
  char16_t* s = buffer_.characters();
  std::memmove(s + from, s + to + 1, sizeof(char16_t) * static_cast<size_t>(length_ - to));
  length_ -= to - from + 1;
  return *this;
}

String& String::setCharAt(int index, char16_t ch) {
  if (index < 0 || index >= length_ || ch == 0) return *this;
  makePrivate();
  buffer_.characters()[index] = ch;
  return *this;
}

String& String::toLowerCase() {
  makePrivate();
  char16_t* s = buffer_.characters();
  for (int i = 0; i < length_; ++i) s[i] = foldCase(s[i]);
  return *this;
}

String& String::trimRight() {
  int n = length_;
  const char16_t* s = chars();
  while (n > 0 && isTrimmable(s[n - 1])) --n;
  if (n == length_) return *this;
  makePrivate();
  // A new terminator marks the shortened end.
  buffer_.characters()[n] = 0;
  length_ = n;
  return *this;
}

String& String::trimLeft() {
  int k = 0;
  const char16_t* s = chars();
  while (k < length_ && isTrimmable(s[k])) ++k;
  if (k == 0) return *this;
  makePrivate();
  char16_t* w = buffer_.characters();
  // Moves the remaining characters and the terminator to the front.
  std::memmove(w, w + k, sizeof(char16_t) * static_cast<size_t>(length_ - k + 1));
  length_ -= k;
  return *this;
}

String& String::trim() { return trimRight().trimLeft(); }

// ---------------------------------------------------------------- statics

String String::valueOf(int value) {
  String text;
  // Negating in unsigned arithmetic keeps INT_MIN valid: -2147483648 gives magnitude 2147483648,
  // which int negation could not hold.
  unsigned magnitude = static_cast<unsigned>(value);
  if (value < 0) {
    text.append(u'-');
    magnitude = 0u - magnitude;
  }
  return text.append(valueOf(magnitude, 10));
}

String String::valueOf(unsigned value, int radix) {
  static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  // A radix outside 2 to 36 falls back to 10.
  if (radix < 2 || radix > 36) radix = 10;
  // 40 slots exceed the 32 digits of the largest unsigned in base 2.
  char16_t reversed[40];
  int n = 0;
  // do-while so that 0 still gives one digit, "0".
  do {
    reversed[n++] = static_cast<char16_t>(digits[value % static_cast<unsigned>(radix)]);
    value /= static_cast<unsigned>(radix);
  } while (value != 0);
  char16_t out[40];
  for (int i = 0; i < n; ++i) out[i] = reversed[n - 1 - i];
  return String(out, n);
}

// Negative values print their 64-bit two's complement: -1 gives "0xffffffffffffffffL", 255 gives
// "0xffL"; 20 slots hold the 16 hex digits.
String String::toHexString(int64_t value) {
  static const char digits[] = "0123456789abcdef";
  uint64_t v = static_cast<uint64_t>(value);
  char16_t reversed[20];
  int n = 0;
  do {
    reversed[n++] = static_cast<char16_t>(digits[v & 0xF]);
    v >>= 4;
  } while (v != 0);
  String text("0x");
  for (int i = n - 1; i >= 0; --i) text.append(reversed[i]);
  return text.append(u'L');
}

int String::lengthOf(const char16_t* text) { return wideLength(text); }

// A null pointer has length 0.
int String::lengthOf(const char* text) { return text != nullptr ? static_cast<int>(std::strlen(text)) : 0; }
