// SPDX-License-Identifier: Apache-2.0
#ifndef ZEB_SIM_COMMON_SIMCATALOGUE_H
#define ZEB_SIM_COMMON_SIMCATALOGUE_H

#include <string>
#include <utility>
#include <vector>

#include "common/simstate.h"

namespace sim {

// The agent's catalogue, file "catalogue": one object a line, the object's
// name followed by a field "target=status" for every target that has it
// ("sent", "installed"), fields joined by tabs. Names compare exactly.
class Catalogue {
 public:
  explicit Catalogue(const State& state);

  bool has(const std::string& object) const;
  void add(const std::string& object);
  bool remove(const std::string& object);

  // Empty when the target has nothing of the object.
  std::string status(const std::string& object, const std::string& target) const;
  void setStatus(const std::string& object, const std::string& target, const std::string& status);
  bool clearStatus(const std::string& object, const std::string& target);

  bool save() const;

 private:
  struct Entry {
    std::string name;
    std::vector<std::pair<std::string, std::string>> targets;
  };
  Entry* find(const std::string& object);
  const Entry* find(const std::string& object) const;

  const State& state_;
  std::vector<Entry> entries_;
};

}  // namespace sim

#endif
