// SPDX-License-Identifier: Apache-2.0
// String's operations, chosen and fed by the input, on three strings that
// share buffers through copies and assignments: after every step each
// String holds exactly what a plain model of the operations holds, and the
// queries answer as the model does.
#include <string>

#include "fuzzsupport.h"
#include "rado/jstring.h"

namespace {

// The model: the same 16-bit units a String holds, so fuzz::units(s) compares with it directly.
typedef std::u16string Text;

// The characters the model's trims drop: everything up to the blank, DEL and the range 128 to 159.
bool trimmable(char16_t c) { return c <= 32 || (c >= 127 && c <= 159); }

// Reads the input as a stream of small numbers and characters.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  // Once the input is used up every read gives 0, so the remaining choices take their first option
  // until the step loop sees empty().
  int byte() { return at_ < size_ ? data_[at_++] : 0; }
  // An index near the text's length, sometimes outside it.
  int index(const Text& text) { return byte() % (static_cast<int>(text.size()) + 3) - 1; }
  // A character that is never 0: a small set of letters, blanks and
  // controls, and sometimes one above 255.
  char16_t character() {
    static const char16_t chosen[] = u"aAbZz \t\r\n#%\"\\\x7f\x85\x100\xfeff";
    // Bytes under 200 pick from the table by remainder; the size minus one leaves out the
    // literal's terminating 0. Bytes from 200 to 255 become that character itself.
    int b = byte();
    return b < 200 ? chosen[b % (sizeof chosen / sizeof chosen[0] - 1)] : static_cast<char16_t>(b);
  }
  Text text() {
    Text t;
    // Between zero and five characters.
    for (int n = byte() % 6; n > 0; --n) t.push_back(character());
    return t;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// Built with an explicit length, so nothing rests on a terminator.
String make(const Text& text) { return String(text.data(), static_cast<int>(text.size())); }

// Ordinal order with case folded for ASCII letters only; a proper prefix sorts first, so "ab"
// against "abc" gives -1.
int compareModel(const Text& a, const Text& b, bool ignoreCase) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    char16_t x = a[i], y = b[i];
    if (ignoreCase) {
      if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x + 32);
      if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y + 32);
    }
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Only the sign of compareTo is fixed, not its size.
int sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

void checkQueries(const String& s, const Text& model, Input& in) {
  FUZZ_CHECK(fuzz::units(s) == model);
  FUZZ_CHECK(s.length() == static_cast<int>(model.size()));
  // With a model of length 2, index gives -1 to 3, so -1, 2 and 3 lie outside and charAt must
  // answer 0 there.
  int i = in.index(model);
  FUZZ_CHECK(s.charAt(i) == (i >= 0 && i < static_cast<int>(model.size()) ? model[i] : 0));

  char16_t c = in.character();
  int from = in.index(model);
  // A negative start searches from 0; a start at or past the length finds nothing.
  size_t at = model.find(c, std::max(from, 0));
  int expected = from >= static_cast<int>(model.size()) || at == Text::npos ? -1 : static_cast<int>(at);
  FUZZ_CHECK(s.indexOf(c, from) == expected);

  int back = in.index(model);
  // A negative start means the last character; a start at or past the length finds nothing.
  int start = back < 0 ? static_cast<int>(model.size()) - 1 : back;
  int last = -1;
  if (back < static_cast<int>(model.size())) {
    for (int k = start; k >= 0; --k) {
      if (model[k] == c) {
        last = k;
        break;
      }
    }
  }
  FUZZ_CHECK(s.lastIndexOf(c, back) == last);

  Text part = in.text();
  String partString = make(part);
  int searchFrom = in.index(model);
  int found;
  // A start equal to the length still finds an empty part there: for "abc", start 3 and an empty
  // part give 3.
  if (searchFrom > static_cast<int>(model.size())) {
    found = -1;
  } else {
    size_t f = model.find(part, std::max(searchFrom, 0));
    found = f == Text::npos ? -1 : static_cast<int>(f);
  }
  FUZZ_CHECK(s.indexOf(partString, searchFrom) == found);
  // An empty part starts only an empty model, but it ends any model.
  bool starts = part.empty() ? model.empty() : model.compare(0, part.size(), part) == 0;
  FUZZ_CHECK(s.startsWith(partString) == starts);
  bool ends = model.size() >= part.size() && model.compare(model.size() - part.size(), part.size(), part) == 0;
  FUZZ_CHECK(s.endsWith(partString) == ends);
  FUZZ_CHECK(sign(s.compareTo(partString, false)) == compareModel(model, part, false));
  FUZZ_CHECK(s.equalsIgnoreCase(partString) == (compareModel(model, part, true) == 0));

  int to = in.index(model);
  Text sub;
  // The end is inclusive: for "abcd", i 1 and to 2 give "bc". An end past the text gives the rest,
  // and a bad start or an end before the start gives nothing.
  if (i >= 0 && i < static_cast<int>(model.size()) && to >= i) sub = model.substr(i, to - i + 1);
  FUZZ_CHECK(fuzz::units(s.substring(i, to)) == sub);

  bool narrow = true;
  for (char16_t ch : model) narrow = narrow && ch <= 255;
  const char* bytes = s.toMultiByte();
  if (narrow) {
    // Text whose characters all fit a byte converts byte for byte; any wider character leaves the
    // result empty.
    FUZZ_CHECK(std::char_traits<char>::length(bytes) == model.size());
    for (size_t k = 0; k < model.size(); ++k) FUZZ_CHECK(static_cast<uint8_t>(bytes[k]) == model[k]);
  } else {
    FUZZ_CHECK(bytes[0] == 0);
  }
}

void apply(String& s, Text& model, String& other, const Text& otherModel, Input& in) {
  // Each operation is mirrored on the model; where the model changes nothing for an index out of
  // range, the String must change nothing either.
  switch (in.byte() % 14) {
    case 0: {
      char16_t c = in.character();
      s.append(c);
      model.push_back(c);
      break;
    }
    case 1: {
      Text t = in.text();
      s.append(make(t));
      model += t;
      break;
    }
    case 2:
      s.append(other);
      model += otherModel;
      break;
    case 3: {
      // Itself appended to itself.
      Text before = model;
      // The model copies its text first, since the String's own text grows during the append.
      s.append(s);
      model += before;
      break;
    }
    case 4: {
      int pos = in.index(model);
      Text t = in.text();
      s.insert(pos, make(t));
      // An empty text or a position outside 0 to the length leaves the model as it was; the length
      // itself appends.
      if (!t.empty() && pos >= 0 && pos <= static_cast<int>(model.size())) model.insert(pos, t);
      break;
    }
    case 5: {
      int pos = in.index(model);
      Text before = model;
      s.insert(pos, s);
      if (!before.empty() && pos >= 0 && pos <= static_cast<int>(before.size())) model.insert(pos, before);
      break;
    }
    case 6: {
      int from = in.index(model);
      int to = in.index(model);
      s.remove(from, to);
      // Both ends are inclusive: for "abcd", from 1 and to 2 leave "ad".
      if (from >= 0 && from <= to && to < static_cast<int>(model.size())) model.erase(from, to - from + 1);
      break;
    }
    case 7: {
      int index = in.index(model);
      char16_t c = in.character();
      s.setCharAt(index, c);
      if (index >= 0 && index < static_cast<int>(model.size())) model[index] = c;
      break;
    }
    case 8:
      s.toLowerCase();
      for (char16_t& c : model) {
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
      }
      break;
    case 9:
      s.trimLeft();
      while (!model.empty() && trimmable(model.front())) model.erase(0, 1);
      break;
    case 10:
      s.trimRight();
      while (!model.empty() && trimmable(model.back())) model.pop_back();
      break;
    case 11:
      s.trim();
      while (!model.empty() && trimmable(model.back())) model.pop_back();
      while (!model.empty() && trimmable(model.front())) model.erase(0, 1);
      break;
    case 12: {
      int index = in.index(model);
      s.removeFrom(index);
      // Everything from the index on goes; an index outside the text changes nothing.
      if (index >= 0 && index < static_cast<int>(model.size())) model.erase(index);
      break;
    }
    case 13: {
      // Taken from a substring of the other string.
      int from = in.index(otherModel);
      s = other.substring(from);
      model = from >= 0 && from < static_cast<int>(otherModel.size()) ? otherModel.substr(from) : Text();
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  String strings[3];
  Text models[3];
  int steps = 0;
  while (!in.empty() && ++steps < 200) {
    int which = in.byte() % 3;
    // Adding 1 or 2 modulo 3 never gives which back: for which 2, other is 0 or 1.
    int other = (which + 1 + in.byte() % 2) % 3;
    // One step in five copies instead of changing a string.
    if (in.byte() % 5 == 0) {
      // A copy: both share one buffer until either changes.
      strings[which] = strings[other];
      models[which] = models[other];
    } else {
      apply(strings[which], models[which], strings[other], models[other], in);
    }
    // Long texts say nothing new and slow the run.
    if (models[which].size() > 4096) {
      strings[which] = String();
      models[which].clear();
    }
    // All three strings are checked, so a change that leaks through a shared buffer into a copy
    // shows at once.
    for (int k = 0; k < 3; ++k) checkQueries(strings[k], models[k], in);
  }
  return 0;
}
