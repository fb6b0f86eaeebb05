// The page's fields, written from the tables of parameters, settings and tests as JSON at
// build time: compiled by Emscripten like the page's module and run by Node.js, so that the
// page's form asks for exactly what the shared plan reads, with its words, and nothing is
// copied into the page's scripts by hand.
//
//   node fields.js > fields.json   (build.mjs bundles it into the page)
//
// {"study": the study options in the order of the rows, "settings": the other options,
// "fields": each field {name, label, hint, group, choices?, flag?} in the order of the help}.

#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "solve/parameters.h"
#include "solve/tests.h"

namespace {

using gxeplan::ParamGroup;

std::string_view group_key(ParamGroup group) {
  switch (group) {
    case ParamGroup::genotype:
      return "genotype";
    case ParamGroup::exposure:
      return "exposure";
    case ParamGroup::effects:
      return "effects";
    case ParamGroup::sample:
      return "sample";
    case ParamGroup::test:
      return "test";
    case ParamGroup::simulation:
      return "simulation";
    case ParamGroup::trait:
      return "trait";
  }
  return "";
}

// A JSON string: the table's texts are plain UTF-8, quotes and backslashes escaped.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (char ch : text) {
    if (ch == '"' || ch == '\\') out += '\\';
    out += ch;
  }
  return out + "\"";
}

std::string field(std::string_view name, std::string_view label, const std::string& hint,
                  ParamGroup group, const std::vector<std::string>& choices, bool flag) {
  std::string out = "{\"name\":" + quoted(name) + ",\"label\":" + quoted(label);
  if (!flag) out += ",\"hint\":" + quoted(hint);
  out += ",\"group\":" + quoted(group_key(group));
  if (!choices.empty()) {
    out += ",\"choices\":[";
    for (std::size_t n = 0; n < choices.size(); ++n) out += (n ? "," : "") + quoted(choices[n]);
    out += "]";
  }
  if (flag) out += ",\"flag\":true";
  return out + "}";
}

// The names, and for a parameter that takes a list the longest list its designs take:
// every name but one that cannot be listed with the others (the carrier genotype).
std::vector<std::string> choices_of(const gxeplan::ParamSpec& p) {
  std::vector<std::string> choices(p.names.begin(), p.names.end());
  if (p.single || p.names.size() < 2) return choices;
  std::vector<int> all;
  for (std::size_t code = 0; code < p.names.size(); ++code) all.push_back(static_cast<int>(code));
  if (p.list_refusal != nullptr && !p.list_refusal(all).empty()) {
    all.erase(std::find(all.begin(), all.end(), static_cast<int>(p.fallback)));
  }
  std::string listed;
  for (int code : all) {
    listed += (listed.empty() ? "" : ",") + std::string(p.names[static_cast<std::size_t>(code)]);
  }
  choices.push_back(listed);
  return choices;
}

// "wald-null (the default), wald, lrt, case-only: a comma list".
std::string names_hint(const gxeplan::ParamSpec& p) {
  std::string hint;
  for (std::size_t code = 0; code < p.names.size(); ++code) {
    hint += (code ? ", " : "") + std::string(p.names[code]);
    if (static_cast<double>(code) == p.fallback) hint += " (the default)";
  }
  return hint + ": a comma list";
}

}  // namespace

int main() {
  std::vector<std::pair<int, std::string>> fields;
  for (const gxeplan::ParamSpec& p : gxeplan::parameters()) {
    const std::string_view label = p.label.empty() ? p.chart.axis : p.label;
    const std::string hint = p.id == gxeplan::Param::test ? names_hint(p) : with_rule(p, p.hint);
    fields.emplace_back(p.shown_rank, field(p.option, label, hint, p.group, choices_of(p), false));
  }
  for (const gxeplan::SettingSpec& s : gxeplan::settings()) {
    fields.emplace_back(s.shown_rank, field(s.option, s.label, s.hint, s.group, {}, s.flag));
  }
  std::stable_sort(fields.begin(), fields.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string out = "{\"study\": [";
  for (const gxeplan::ParamSpec& p : gxeplan::parameters()) {
    out += (p.id == gxeplan::Param{} ? "" : ", ") + quoted(p.option);
  }
  out += "],\n\"settings\": [";
  for (const gxeplan::SettingSpec& s : gxeplan::settings()) {
    out += (s.id == gxeplan::Setting{} ? "" : ", ") + quoted(s.option);
  }
  out += "],\n\"fields\": [";
  for (std::size_t n = 0; n < fields.size(); ++n) out += (n ? ",\n" : "\n") + fields[n].second;
  out += "\n]}\n";
  return std::fputs(out.c_str(), stdout) < 0 ? 1 : 0;
}
