// The search services wired to the program's own readers.
#pragma once

#include "app/search/searchservices.h"

namespace search {

SearchServices StandardServices();

}  // namespace search
