#pragma once
// The slider data as an XML document, and back.
//
// The document: an XML declaration (version "1.0", encoding "utf-8"), UTF-8 with a byte-order mark,
// two spaces of indent per level, elements named after the classes and fields:
//
//   <ItemDataBase xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xsd="http://www.w3.org/2001/XMLSchema">
//     <items>
//       <ItemEntry>
//         <itemName>Flip</itemName>
//         <iteDiscription>Tap to flip</iteDiscription>
//         <itemNumber>1</itemNumber>
//       </ItemEntry>
//     </items>
//   </ItemDataBase>
//
// An absent list or field has no element, an empty one an empty element (`<items />`); itemNumber is
// always there. Text that XML cannot carry (invalid UTF-8, control characters) is refused, so a
// write never produces a file that would not read back.
//
// Reading is strict: the document must be well-formed UTF-8 within a size limit, with one root
// element `ItemDataBase`, no document type, no element or text the layout does not have and no
// repeated field; `itemNumber` must be a whole 32-bit decimal number. Fields may come in any order,
// and comments are skipped. Anything else is an error with a short reason and no data.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "game/progress/ItemDataBase.h"

namespace progress {

inline constexpr std::size_t kMaxSliderXmlBytes = 1 << 20;

struct SliderXmlWrite {
    std::string bytes;  // the whole document when error is empty
    std::string error;  // e.g. "item 2's name is text XML cannot hold"
    bool ok() const { return error.empty(); }
};
SliderXmlWrite writeSliderXml(const ItemDataBase& data);

struct SliderXmlRead {
    std::optional<ItemDataBase> data;  // set only when the whole document was read
    std::string error;                 // why it was refused, e.g. "its root element is items, not ItemDataBase"
    bool ok() const { return data.has_value(); }
};
SliderXmlRead readSliderXml(std::string_view bytes);

// Whether text is valid UTF-8 made only of characters an XML document can hold.
bool xmlCanHold(std::string_view text);

}  // namespace progress
