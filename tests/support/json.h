// SPDX-License-Identifier: Apache-2.0
#ifndef ZEB_TESTS_SUPPORT_JSON_H
#define ZEB_TESTS_SUPPORT_JSON_H

// A small strict JSON reader for tests that parse a program's JSON output
// back: objects, arrays, strings (with \uXXXX below 256), numbers, true,
// false, null. parse throws std::runtime_error on anything malformed,
// trailing text included.

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace json {

// Only the fields that match kind carry meaning; all the others keep their defaults.
struct Value {
  enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
  bool boolean = false;
  double number = 0;
  std::string text;
  std::vector<Value> items;
  std::map<std::string, Value> members;

  // This throws for a missing key and for any value that is not an object, so a chain of lookups
  // fails at the first wrong step.
  const Value& operator[](const std::string& key) const {
    auto it = members.find(key);
    if (kind != Object || it == members.end()) throw std::runtime_error("no member " + key);
    return it->second;
  }
  const Value& operator[](size_t index) const {
    if (kind != Array || index >= items.size()) throw std::runtime_error("no item " + std::to_string(index));
    return items[index];
  }
  bool isNull() const { return kind == Null; }
};

// The reader keeps a reference to the text, so the text must outlive the reader; parse() meets
// this because its argument lives through the call.
class Reader {
 public:
  explicit Reader(const std::string& text) : s_(text) {}

  // After the value only whitespace may follow. For example, "1 x" fails with "text after the
  // value at offset 2".
  Value document() {
    Value v = value();
    space();
    if (i_ != s_.size()) fail("text after the value");
    return v;
  }

 private:
  [[noreturn]] void fail(const std::string& what) const {
    throw std::runtime_error("JSON: " + what + " at offset " + std::to_string(i_));
  }
  void space() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\r' || s_[i_] == '\t')) ++i_;
  }
  // This does not check what follows the word. So "truex" reads as true and then fails on trailing
  // text, and inside an array it fails at expect(']').
  bool literal(const char* word) {
    std::string w(word);
    if (s_.compare(i_, w.size(), w) != 0) return false;
    i_ += w.size();
    return true;
  }
  void expect(char c) {
    space();
    if (i_ >= s_.size() || s_[i_] != c) fail(std::string("expected ") + c);
    ++i_;
  }
  // Bytes from 0x20 up are copied as they are, so UTF-8 text passes through unchanged.
  std::string string() {
    expect('"');
    std::string out;
    for (;;) {
      if (i_ >= s_.size()) fail("unterminated string");
      char c = s_[i_++];
      if (c == '"') return out;
      if (static_cast<unsigned char>(c) < 0x20) fail("control character in string");
      if (c != '\\') {
        out += c;
        continue;
      }
      if (i_ >= s_.size()) fail("unterminated escape");
      char e = s_[i_++];
      switch (e) {
        case '"':
        case '\\':
        case '/': out += e; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'u': {
          if (i_ + 4 > s_.size()) fail("short \\u escape");
          unsigned code = std::stoul(s_.substr(i_, 4), nullptr, 16);
          if (code > 0xff) fail("\\u escape above 255");
          out += static_cast<char>(code);
          i_ += 4;
          break;
        }
        default: fail("unknown escape");
      }
    }
  }
  // The first non-space character decides which kind of value is read.
  Value value() {
    space();
    if (i_ >= s_.size()) fail("missing value");
    Value v;
    char c = s_[i_];
    if (c == '{') {
      v.kind = Value::Object;
      ++i_;
      space();
      if (i_ < s_.size() && s_[i_] == '}') {
        ++i_;
        return v;
      }
      for (;;) {
        std::string key = string();
        expect(':');
        // A repeated key keeps its last value, because the map entry is overwritten.
        v.members[key] = value();
        space();
        // After a comma the loop reads a key, so a trailing comma as in {"a":1,} fails with
        // "expected \"".
        if (i_ < s_.size() && s_[i_] == ',') {
          ++i_;
          continue;
        }
        expect('}');
        return v;
      }
    }
    if (c == '[') {
      v.kind = Value::Array;
      ++i_;
      space();
      if (i_ < s_.size() && s_[i_] == ']') {
        ++i_;
        return v;
      }
      for (;;) {
        // A trailing comma in an array reaches value() on ']', which fails as a bad value.
        v.items.push_back(value());
        space();
        if (i_ < s_.size() && s_[i_] == ',') {
          ++i_;
          continue;
        }
        expect(']');
        return v;
      }
    }
    if (c == '"') {
      v.kind = Value::String;
      v.text = string();
      return v;
    }
    if (literal("true")) {
      v.kind = Value::Bool;
      v.boolean = true;
      return v;
    }
    if (literal("false")) {
      v.kind = Value::Bool;
      return v;
    }
    // null leaves the default kind, Null.
    if (literal("null")) return v;
    size_t used = 0;
    try {
      // std::stod reads the longest number at this point and reports how many characters it used;
      // a value it cannot read, or one out of range, becomes "bad value".
      v.number = std::stod(s_.substr(i_), &used);
    } catch (const std::exception&) {
      fail("bad value");
    }
    v.kind = Value::Number;
    i_ += used;
    return v;
  }

  const std::string& s_;
  size_t i_ = 0;
};

inline Value parse(const std::string& text) { return Reader(text).document(); }

}  // namespace json

#endif
