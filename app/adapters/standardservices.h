// The search services wired to the program's own readers.
#pragma once

#include "app/search/searchservices.h"

namespace lorvane::app::adapters {

search::SearchServices StandardServices();

}  // namespace lorvane::app::adapters
