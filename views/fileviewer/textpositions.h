// Positions in a text as the editor counts them. The editor keeps one
// character per byte except for a CR LF pair, which becomes one line break;
// this maps byte offsets of the text to editor positions and back.
#pragma once

#include <string_view>
#include <vector>

namespace lorvane {

class TTextPositions {
public:
    TTextPositions() = default;
    explicit TTextPositions(std::string_view text);

    // The editor position of byte offset `offset` (the LF of a CR LF pair
    // shares the position of its CR).
    int ToEditor(int offset) const;
    // The byte offset of editor position `pos` (a line break made from CR
    // LF gives the offset of the CR).
    int ToText(int pos) const;

private:
    std::vector<int> pairs_;  // byte offsets of the CR of every CR LF pair, ascending
};

}  // namespace lorvane
