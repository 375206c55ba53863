/*
 * Two predicates over TArcType. Each switch lists its cases, so a value added to the enumeration
 * falls to the default branch: it counts as an archive but not as a PKWARE-cipher kind until it is
 * listed.
 */
#include "archives/core/arctypes.h"

namespace lorvane::archives {

bool IsArchiveType(TArcType value) {
    switch (value) {
        case TArcType::atNA:
        case TArcType::atUnsupported:
        case TArcType::atFileOpenErr:
        case TArcType::atUnknown: return false;
        default: return true;
    }
}

bool IsPkwareCipherType(TArcType value) {
    switch (value) {
        case TArcType::atZip:
        case TArcType::atZipExe:
        case TArcType::atZipDS:
        case TArcType::atZipMV:
        case TArcType::atJar:
        case TArcType::atJarExe:
        case TArcType::atBh:
        case TArcType::atBhExe: return true;
        default: return false;
    }
}

}  // namespace lorvane::archives
