// The page's fields, written from the tables of parameters, settings and tests as JSON at
// build time: compiled by Emscripten like the page's module and run by Node.js, so that the
// page's form asks for exactly what the shared plan reads, with its words, and nothing is
// copied into the page's scripts by hand.
//
//   node fields.js > fields.json   (build.mjs bundles it into the page)
//
// {"study": the study options in the order of the rows, "settings": the other options,
// "fields": each field in the order of the help: {name, label, hint, group} and
//   for a named parameter: "choices" (its names), "list" (it takes a comma list of them),
//     "fallback" (the name of a row not given it), "alone" (names that cannot be listed
//     with the others);
//   for a parameter that only some designs take: "takes": {"family": the named parameter
//     that decides, "names": the names of the designs that take it};
//   "kind" (real, whole, names), "need" (required, optional, solve) for a parameter;
//   "flag" for an option that takes no value; "needs" for a setting of no use without
//   another.
// The page draws each field from this alone: a select or checkboxes for the names, and
// the fields a design does not take hidden, so that a parameter added to the tables gets
// its field with no code of the page's own.

#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "solve/parameters.h"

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

std::string_view kind_key(gxeplan::ValueKind kind) {
  switch (kind) {
    case gxeplan::ValueKind::real:
      return "real";
    case gxeplan::ValueKind::whole:
      return "whole";
    case gxeplan::ValueKind::names:
      return "names";
  }
  return "";
}

std::string_view need_key(gxeplan::Need need) {
  switch (need) {
    case gxeplan::Need::required:
      return "required";
    case gxeplan::Need::optional:
      return "optional";
    case gxeplan::Need::solve:
      return "solve";
  }
  return "";
}

std::string listed(const std::vector<std::string_view>& names) {
  std::string out = "[";
  for (std::size_t n = 0; n < names.size(); ++n) out += (n ? "," : "") + quoted(names[n]);
  return out + "]";
}

// The names of a parameter that no list of it may hold beside another name (the carrier
// genotype, which takes --probg where the others take --maf).
std::vector<std::string_view> alone_names(const gxeplan::ParamSpec& p) {
  std::vector<std::string_view> alone;
  if (p.list_refusal == nullptr) return alone;
  for (std::size_t code = 0; code < p.names.size(); ++code) {
    bool refused = p.names.size() > 1;
    for (std::size_t other = 0; other < p.names.size() && refused; ++other) {
      if (other == code) continue;
      refused = !p.list_refusal({static_cast<int>(code), static_cast<int>(other)}).empty();
    }
    if (refused) alone.push_back(p.names[code]);
  }
  return alone;
}

// Every named parameter at the name of a row not given it.
gxeplan::NameChoice fallback_names() {
  gxeplan::NameChoice names;
  for (const gxeplan::ParamSpec& p : gxeplan::parameters()) {
    names[gxeplan::index_of(p.id)] = {static_cast<int>(p.fallback)};
  }
  return names;
}

// The names of p's family whose designs take p.
std::vector<std::string_view> taking_names(const gxeplan::ParamSpec& p) {
  const gxeplan::ParamSpec& family = gxeplan::parameter(p.family);
  std::vector<std::string_view> taking;
  for (std::size_t code = 0; code < family.names.size(); ++code) {
    gxeplan::NameChoice one = fallback_names();
    one[gxeplan::index_of(p.family)] = {static_cast<int>(code)};
    if (p.takes(one)) taking.push_back(family.names[code]);
  }
  return taking;
}

std::string parameter_field(const gxeplan::ParamSpec& p) {
  const std::string_view label = p.label.empty() ? p.chart.axis : p.label;
  std::string out =
      "{\"name\":" + quoted(p.option) + ",\"label\":" + quoted(label) +
      ",\"hint\":" + quoted(with_rule(p, p.hint)) + ",\"group\":" + quoted(group_key(p.group)) +
      ",\"kind\":" + quoted(kind_key(p.kind)) + ",\"need\":" + quoted(need_key(p.need));
  if (p.kind == gxeplan::ValueKind::names) {
    out += ",\"choices\":" + listed(p.names) + ",\"list\":" + (p.single ? "false" : "true") +
           ",\"fallback\":" + quoted(gxeplan::name_of(p.id, p.fallback)) +
           ",\"alone\":" + listed(alone_names(p));
  }
  if (p.takes != nullptr) {
    out += ",\"takes\":{\"family\":" + quoted(gxeplan::option_name(p.family)) +
           ",\"names\":" + listed(taking_names(p)) + "}";
  }
  return out + "}";
}

std::string setting_field(const gxeplan::SettingSpec& s) {
  std::string out = "{\"name\":" + quoted(s.option) + ",\"label\":" + quoted(s.label);
  if (!s.flag) out += ",\"hint\":" + quoted(s.hint);
  out += ",\"group\":" + quoted(group_key(s.group));
  if (s.flag) out += ",\"flag\":true";
  if (s.needs) out += ",\"needs\":" + quoted(gxeplan::setting_spec(*s.needs).option);
  return out + "}";
}

}  // namespace

int main() {
  std::vector<std::pair<int, std::string>> fields;
  for (const gxeplan::ParamSpec& p : gxeplan::parameters()) {
    fields.emplace_back(p.shown_rank, parameter_field(p));
  }
  for (const gxeplan::SettingSpec& s : gxeplan::settings()) {
    fields.emplace_back(s.shown_rank, setting_field(s));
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
