#pragma once
// Group: own soldiers that move and are selected together. Owned by the _Groups list of a
// faction registry; members that die stay in the list as empty references.

#include "engine/core/Handle.h"

#include <vector>

class Soldier;

struct Group {
    std::vector<vx::Ref<Soldier>> _Members;
};
