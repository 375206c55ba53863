// The search services wired to the program's own readers.
#pragma once

#include "app/search/searchservices.h"

namespace lorvane::app::search {

SearchServices StandardServices();

}  // namespace lorvane::app::search
