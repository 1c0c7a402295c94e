#ifndef RADO_JARRAY_H
#define RADO_JARRAY_H

#include <cstdint>

// Common base of the fixed-size arrays.
class Array {
 public:
  virtual ~Array() = default;
};

// A fixed block of raw bytes.
class ByteArray : public Array {
 public:
  explicit ByteArray(int n);
  ByteArray(const ByteArray& other);
  ByteArray& operator=(const ByteArray&) = delete;
  ~ByteArray() override;

  int size() const { return size_; }
  // Address of byte i; no bounds test.
  uint8_t* at(int i) const { return bytes_ + i; }
  uint8_t* bytes() const { return bytes_; }

 private:
  int size_;
  uint8_t* bytes_;
};

#endif
