// The readers' own size bounds that end a load of sound input: a part of a
// container read whole past its bound, all parts of one container past
// theirs, one XML token past its bound. What the reader took in before the
// bound stays with it and is searched, so that the file is told as cut (or
// as not searched, when nothing came before) instead of being dropped like
// a damaged one.
#pragma once

#include "documents/xml/xmltokenizer.h"
#include "documents/zip/ziparchive.h"

namespace lorvane::app::adapters {

// Runs `load`: true when one of those bounds ended it, false when it ran
// through. Every other failure passes on.
template <class Load>
bool EndsAtSizeBound(Load&& load) {
    try {
        load();
    } catch (const documents::EXmlTokenTooLarge&) {
        return true;
    } catch (const documents::EZipTooLarge&) {
        return true;
    }
    return false;
}

}  // namespace lorvane::app::adapters
