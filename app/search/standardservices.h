// The search services wired to the program's own readers.
#pragma once

#include "searchservices.h"

namespace search {

SearchServices StandardServices();

}  // namespace search
