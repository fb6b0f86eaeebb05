#pragma once
// Random study designs for the tests that compare the table with the calculator and with
// the engine. Every value is drawn as a short decimal text and read back, so that the
// calculator's dialogue and the table's options both receive exactly the same doubles.

#include <charconv>
#include <cstdint>
#include <random>
#include <string>

#include "solve/grid.h"

namespace gxeplan::testing {

struct RandomDesign {
  std::string k, probg, c, oretb, orgtb, orintb, ncases, power0;
  DesignRow row;
};

class DesignDrawer {
 public:
  explicit DesignDrawer(std::uint64_t seed) : gen_(seed) {}

  RandomDesign draw() {
    RandomDesign d;
    d.k = std::to_string(uniform_int(0, 9) == 0 ? pick({20, 50, 100}) : uniform_int(2, 10));
    d.probg = decimal(1, 99, 2);
    d.c = uniform_int(0, 1) == 0 ? decimal(1, 50, 1) : pick_text({"0.5", "1", "1.5", "2", "4"});
    d.oretb = decimal(20, 500, 2);
    d.orgtb = decimal(20, 500, 2);
    d.orintb = uniform_int(0, 9) == 0 ? "1" : decimal(30, 500, 2);
    d.ncases = std::to_string(uniform_int(0, 4) == 0 ? uniform_int(2, 60) : uniform_int(60, 20000));
    d.power0 = decimal(5, 99, 2);
    d.row.k = number(d.k);
    d.row.probg = number(d.probg);
    d.row.c = number(d.c);
    d.row.oretb = number(d.oretb);
    d.row.orgtb = number(d.orgtb);
    d.row.orintb = number(d.orintb);
    d.row.ncases = static_cast<std::int32_t>(number(d.ncases));
    d.row.power0 = number(d.power0);
    return d;
  }

 private:
  int uniform_int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen_); }
  int pick(std::initializer_list<int> v) {
    return *(v.begin() + uniform_int(0, static_cast<int>(v.size()) - 1));
  }
  std::string pick_text(std::initializer_list<const char*> v) {
    return *(v.begin() + uniform_int(0, static_cast<int>(v.size()) - 1));
  }
  // A number from lo/10^places to hi/10^places in steps of 10^-places, as text.
  std::string decimal(int lo, int hi, int places) {
    std::string digits = std::to_string(uniform_int(lo, hi));
    while (static_cast<int>(digits.size()) <= places) digits.insert(digits.begin(), '0');
    digits.insert(digits.end() - places, '.');
    return digits;
  }
  static double number(const std::string& text) {
    double v = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
  }

  std::mt19937_64 gen_;
};

}  // namespace gxeplan::testing
