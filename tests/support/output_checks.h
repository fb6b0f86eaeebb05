#pragma once
// What must hold for any input, however garbled: used by the fuzz target and by the
// property tests. Returns an empty string when the run is sound, else what is wrong.

#include <cstddef>
#include <string>
#include <string_view>

namespace gxeplan {

// "\r\nrun-time error " digits ": READ(CON)\r\n- " reason "\r\n", the reason a non-empty
// text without line ends.
inline bool is_diagnostic(std::string_view err) {
  constexpr std::string_view head = "\r\nrun-time error ";
  if (err.substr(0, head.size()) != head) return false;
  std::size_t i = head.size();
  const std::size_t digits = i;
  while (i < err.size() && err[i] >= '0' && err[i] <= '9') ++i;
  if (i == digits) return false;
  constexpr std::string_view unit = ": READ(CON)\r\n- ";
  if (err.substr(i, unit.size()) != unit) return false;
  const std::string_view reason = err.substr(i + unit.size());
  return reason.size() > 2 && reason.substr(reason.size() - 2) == "\r\n" &&
         reason.substr(0, reason.size() - 2).find_first_of("\r\n") == std::string_view::npos;
}

inline std::string check_run(int status, std::string_view out, std::string_view err) {
  if (status != 0 && status != 1) return "status " + std::to_string(status);
  // Every line of standard output ends in CR LF, and no CR stands alone.
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '\n' && (i == 0 || out[i - 1] != '\r')) return "LF without CR";
    if (out[i] == '\r' && (i + 1 == out.size() || out[i + 1] != '\n')) return "CR without LF";
  }
  if (!out.empty() && out.substr(out.size() - 2) != "\r\n") return "last line not ended";
  for (std::string_view word : {"nan", "NaN", "NAN", "inf", "Inf", "INF"}) {
    if (out.find(word) != std::string_view::npos) return "output holds " + std::string(word);
  }
  // Result lines: a power in [0, 1], sizes positive, the total their sum.
  long long ncases = -1;
  long long ncontrols = -1;
  std::size_t pos = 0;
  while (pos < out.size()) {
    const std::size_t end = out.find("\r\n", pos);
    const std::string_view line = out.substr(pos, end - pos);
    pos = end + 2;
    auto field = [&](std::string_view label) -> std::string_view {
      return line.substr(0, label.size()) == label ? line.substr(label.size()) : std::string_view{};
    };
    if (std::string_view v = field("Power     = "); !v.empty()) {
      if (v.size() != 10 || v.find('-') != std::string_view::npos) return "bad power field";
      const double p = std::stod(std::string(v));
      if (!(p >= 0.0 && p <= 1.0)) return "power out of [0, 1]";
    } else if (std::string_view n = field("ncases    = "); !n.empty()) {
      ncases = std::stoll(std::string(n));
      if (ncases <= 0) return "ncases not positive";
    } else if (std::string_view n2 = field("ncontrols = "); !n2.empty()) {
      ncontrols = std::stoll(std::string(n2));
      if (ncontrols < 0) return "ncontrols negative";
    } else if (std::string_view t = field("Total   = "); !t.empty()) {
      if (t.find('*') != std::string_view::npos) return "total overflows its field";
      if (std::stoll(std::string(t)) != ncases + ncontrols) return "total is not the sum";
    }
  }
  if (status == 0 && !err.empty()) return "diagnostic after a normal stop";
  if (status == 1 && !is_diagnostic(err)) return "malformed diagnostic";
  return {};
}

}  // namespace gxeplan
