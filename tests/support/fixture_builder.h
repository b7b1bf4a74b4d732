// Builds binary test files by hand, field by field, little-endian, so that a
// test states every byte of the file it feeds a reader. Write each call with
// a comment naming the field it stands for:
//
//   FixtureBuilder b;
//   b.magic("SYS100");  // magic
//   b.i32(1);           // status[COMP_SYS]
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace qv::test {

class FixtureBuilder {
 public:
  FixtureBuilder& i32(int32_t v) { return raw(&v, 4); }
  FixtureBuilder& i64(int64_t v) { return raw(&v, 8); }
  FixtureBuilder& u16(uint16_t v) { return raw(&v, 2); }
  FixtureBuilder& f32(float v) { return raw(&v, 4); }
  FixtureBuilder& f64(double v) { return raw(&v, 8); }
  FixtureBuilder& byte(uint8_t v) { return raw(&v, 1); }

  // The same value `count` times (an array filled with one value).
  FixtureBuilder& i32s(int32_t v, std::size_t count) { return repeat(&FixtureBuilder::i32, v, count); }
  FixtureBuilder& f32s(float v, std::size_t count) { return repeat(&FixtureBuilder::f32, v, count); }
  FixtureBuilder& f64s(double v, std::size_t count) { return repeat(&FixtureBuilder::f64, v, count); }

  // The listed values one after another.
  FixtureBuilder& i32s(std::initializer_list<int32_t> values) { return list(&FixtureBuilder::i32, values); }
  FixtureBuilder& f32s(std::initializer_list<float> values) { return list(&FixtureBuilder::f32, values); }
  FixtureBuilder& f64s(std::initializer_list<double> values) { return list(&FixtureBuilder::f64, values); }

  // Raw bytes as given (embedded NULs kept).
  FixtureBuilder& bytes(std::string_view data) { return raw(data.data(), data.size()); }
  // `count` zero bytes.
  FixtureBuilder& zeros(std::size_t count) {
    data_.append(count, '\0');
    return *this;
  }
  // A magic text padded with NUL to `width` bytes.
  FixtureBuilder& magic(std::string_view text, std::size_t width = 8) {
    std::string padded(text.substr(0, width));
    padded.resize(width, '\0');
    return bytes(padded);
  }

  const std::string& str() const { return data_; }
  std::size_t size() const { return data_.size(); }

 private:
  FixtureBuilder& raw(const void* p, std::size_t n) {
    // The suite's files are little-endian, as is every host the tests run on.
    data_.append(static_cast<const char*>(p), n);
    return *this;
  }
  template <typename T>
  FixtureBuilder& repeat(FixtureBuilder& (FixtureBuilder::*put)(T), T v, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) (this->*put)(v);
    return *this;
  }
  template <typename T>
  FixtureBuilder& list(FixtureBuilder& (FixtureBuilder::*put)(T), std::initializer_list<T> values) {
    for (T v : values) (this->*put)(v);
    return *this;
  }

  std::string data_;
};

}  // namespace qv::test
