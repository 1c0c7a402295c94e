// SPDX-License-Identifier: Apache-2.0
#include "common/simcatalogue.h"

#include "common/simtext.h"

namespace sim {

// Blank lines are skipped; each field after the name is split at its last '=', so "a=b=c" gives
// target "a=b" and status "c", and a field with no '=' is dropped; state must outlive the
// catalogue.
Catalogue::Catalogue(const State& state) : state_(state) {
  for (const std::string& line : state_.readLines("catalogue")) {
    if (trim(line).empty()) continue;
    std::vector<std::string> fields = splitFields(line);
    Entry entry;
    entry.name = fields[0];
    for (size_t i = 1; i < fields.size(); ++i) {
      size_t eq = fields[i].rfind('=');
      if (eq == std::string::npos) continue;
      entry.targets.emplace_back(fields[i].substr(0, eq), fields[i].substr(eq + 1));
    }
    entries_.push_back(entry);
  }
}

// Linear search; with duplicate names the first entry wins.
Catalogue::Entry* Catalogue::find(const std::string& object) {
  for (Entry& entry : entries_) {
    if (entry.name == object) return &entry;
  }
  return nullptr;
}

const Catalogue::Entry* Catalogue::find(const std::string& object) const {
  for (const Entry& entry : entries_) {
    if (entry.name == object) return &entry;
  }
  return nullptr;
}

bool Catalogue::has(const std::string& object) const { return find(object) != nullptr; }

void Catalogue::add(const std::string& object) {
  if (find(object) == nullptr) entries_.push_back(Entry{object, {}});
}

// Removes only the first entry with that name.
bool Catalogue::remove(const std::string& object) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->name == object) {
      entries_.erase(it);
      return true;
    }
  }
  return false;
}

std::string Catalogue::status(const std::string& object, const std::string& target) const {
  const Entry* entry = find(object);
  if (entry == nullptr) return std::string();
  for (const auto& t : entry->targets) {
    if (t.first == target) return t.second;
  }
  return std::string();
}

// Creates the object when absent, then updates the target in place or appends it, so targets keep
// the order they were first set in.
void Catalogue::setStatus(const std::string& object, const std::string& target, const std::string& status) {
  add(object);
  Entry* entry = find(object);
  for (auto& t : entry->targets) {
    if (t.first == target) {
      t.second = status;
      return;
    }
  }
  entry->targets.emplace_back(target, status);
}

// The object stays in the catalogue even when its last target is cleared.
bool Catalogue::clearStatus(const std::string& object, const std::string& target) {
  Entry* entry = find(object);
  if (entry == nullptr) return false;
  for (auto it = entry->targets.begin(); it != entry->targets.end(); ++it) {
    if (it->first == target) {
      entry->targets.erase(it);
      return true;
    }
  }
  return false;
}

// Changes stay in memory until this rewrites every entry; the result is writeLines' result.
bool Catalogue::save() const {
  std::vector<std::string> lines;
  for (const Entry& entry : entries_) {
    std::vector<std::string> fields{entry.name};
    for (const auto& t : entry.targets) fields.push_back(t.first + "=" + t.second);
    lines.push_back(joinFields(fields));
  }
  return state_.writeLines("catalogue", lines);
}

}  // namespace sim
