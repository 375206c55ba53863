// The members of an extraction folder after the archive's walks.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "app/search/resultrow.h"

namespace lorvane::app::search {

// Removes every file below `dir` that no row from `firstRow` on points to
// (by MemberPath); folders stay. Failures are passed over.
void DeleteMembersWithoutRow(const std::string& dir, const std::vector<TResultRow>& rows, size_t firstRow);

}  // namespace lorvane::app::search
