/*
 * Converts an ItemDataBase to XML bytes and back through a pugixml tree. Writing checks each text
 * with xmlCanHold, escapes it here and saves the tree through StringWriter. Reading checks size
 * and characters first, parses with entity expansion turned off, sorts the top-level nodes, then
 * goes down through readRoot, readEntry and fieldText, with forEachElement enforcing the layout
 * wherever elements nest. The first failure ends the work with a reason in the error string, and
 * data is handed over only after a complete read.
 */
#include "game/progress/slider_data_xml.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <pugixml.hpp>
#include <utility>

namespace progress {
namespace {

constexpr const char* kRoot = "ItemDataBase";
constexpr const char* kItems = "items";
constexpr const char* kEntry = "ItemEntry";
constexpr const char* kName = "itemName";
constexpr const char* kDescription = "iteDiscription";
constexpr const char* kNumber = "itemNumber";
constexpr std::string_view kBom = "\xEF\xBB\xBF";

// The character ranges of XML 1.0. Raw bytes and character references are both judged here, so
// &#0; is refused just like a raw zero byte.
bool allowedCodePoint(std::uint32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Expects a code point that allowedCodePoint has accepted. U+20AC takes the three-byte branch:
// 0x20AC >> 12 is 2, giving E2, the middle six bits give 82 and the last six give AC.
void appendUtf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// At most 40 bytes of a name or text for a log line, never cutting a character in two.
std::string clip(std::string_view s) {
    if (s.size() <= 40) return std::string(s);
    // s[n] is the first byte left out. While it is a continuation byte the cut moves back, so a
    // two-byte character at bytes 39 and 40 is dropped whole and 39 bytes are kept.
    std::size_t n = 40;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    return std::string(s.substr(0, n)) + "...";
}

bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool allSpace(std::string_view s) {
    for (char c : s)
        if (!isXmlSpace(c)) return false;
    return true;
}

// Markup characters as references; a carriage return as well, since a reader turns a raw one into a
// line feed.
std::string escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '\r':
                out += "&#xD;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Expands the five predefined entities and character references; anything else after '&' (an
// entity the document would have to define) is refused.
bool unescape(std::string_view raw, std::string& out) {
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '&') {
            out += raw[i];
            continue;
        }
        const std::size_t end = raw.find(';', i + 1);
        // At most 11 characters may stand between & and the semicolon, so a stray & is not paired
        // with a distant one. The highest code point, &#x10FFFF;, needs 8.
        if (end == std::string_view::npos || end - i > 12) return false;
        const std::string_view ref = raw.substr(i + 1, end - i - 1);
        i = end;
        if (ref == "amp")
            out += '&';
        else if (ref == "lt")
            out += '<';
        else if (ref == "gt")
            out += '>';
        else if (ref == "quot")
            out += '"';
        else if (ref == "apos")
            out += '\'';
        else if (ref.size() >= 2 && ref[0] == '#') {
            const bool hex = ref[1] == 'x';
            const std::string_view digits = ref.substr(hex ? 2 : 1);
            std::uint32_t c = 0;
            const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), c, hex ? 16 : 10);
            // from_chars stops at the first character it cannot use and reports overflow through
            // ec, so ptr must also have reached the end: &#x41; gives 0x41, while &#4x; and &#x;
            // fail.
            if (digits.empty() || ec != std::errc{} || ptr != digits.data() + digits.size() || !allowedCodePoint(c))
                return false;
            appendUtf8(out, c);
        } else {
            return false;
        }
    }
    return true;
}

class StringWriter : public pugi::xml_writer {
public:
    std::string bytes;
    void write(const void* data, std::size_t size) override { bytes.append(static_cast<const char*>(data), size); }
};

std::string describe(const pugi::xml_node& n) {
    switch (n.type()) {
        case pugi::node_element:
            return "element " + clip(n.name());
        case pugi::node_pcdata:
        case pugi::node_cdata:
            return "text";
        default:
            return "markup";
    }
}

// The values are not used and any attribute name is accepted. They are expanded into a scratch
// string only because, with pugixml's expansion turned off, an unknown entity would otherwise go
// unnoticed.
bool checkAttributes(const pugi::xml_node& e, std::string& error) {
    std::string scratch;
    for (const pugi::xml_attribute& a : e.attributes()) {
        scratch.clear();
        if (!unescape(a.value(), scratch)) {
            error = "an attribute of " + clip(e.name()) + " holds an unknown entity";
            return false;
        }
    }
    return true;
}

// Children of a structural element: comments and whitespace are skipped, text is refused, and
// elements go to `element`, which answers false (with error set) for one it does not take.
template <class F>
bool forEachElement(const pugi::xml_node& parent, std::string& error, F&& element) {
    if (!checkAttributes(parent, error)) return false;
    for (const pugi::xml_node& c : parent.children()) {
        switch (c.type()) {
            case pugi::node_comment:
                continue;
            case pugi::node_pcdata:
                if (allSpace(c.value())) continue;
                error = std::string("text stands directly in ") + parent.name();
                return false;
            case pugi::node_element:
                if (!element(c)) return false;
                continue;
            default:
                error = describe(c) + " stands in " + parent.name();
                return false;
        }
    }
    return true;
}

// Joins the text nodes in document order, since a comment or CDATA section in the middle of a text
// splits it into several. CDATA content is taken as it stands, because & has no special meaning
// there.
bool fieldText(const pugi::xml_node& field, std::string& out, std::string& error) {
    if (!checkAttributes(field, error)) return false;
    for (const pugi::xml_node& c : field.children()) {
        switch (c.type()) {
            case pugi::node_comment:
                continue;
            case pugi::node_cdata:
                out += c.value();
                continue;
            case pugi::node_pcdata:
                if (unescape(c.value(), out)) continue;
                error = std::string(field.name()) + " holds an unknown entity";
                return false;
            default:
                error = describe(c) + " stands in " + field.name();
                return false;
        }
    }
    return true;
}

// Trims XML whitespace, then wants nothing but digits with an optional minus: " -7 " gives -7,
// while "+7", "7.0", an empty text and 2147483648 (out of range) fail.
bool parseNumber(std::string_view text, std::int32_t& value) {
    while (!text.empty() && isXmlSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isXmlSpace(text.back())) text.remove_suffix(1);
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    return !text.empty() && ec == std::errc{} && ptr == text.data() + text.size();
}

bool readEntry(const pugi::xml_node& e, ItemEntry& entry, std::string& error) {
    // itemNumber is a plain integer with no absent state, so a flag has to tell a missing or
    // repeated one from a value that was read.
    bool haveNumber = false;
    const bool ok = forEachElement(e, error, [&](const pugi::xml_node& f) {
        const std::string_view name = f.name();
        std::optional<std::string>* text = name == kName          ? &entry.itemName
                                           : name == kDescription ? &entry.iteDiscription
                                                                  : nullptr;
        if (text) {
            if (text->has_value()) {
                error = std::string(name) + " appears twice in an ItemEntry";
                return false;
            }
            // Set before the text is read, so an empty element gives an empty string rather than
            // no value, and a second element of that name is caught even if the first was empty.
            text->emplace();
            return fieldText(f, **text, error);
        }
        if (name == kNumber) {
            if (haveNumber) {
                error = "itemNumber appears twice in an ItemEntry";
                return false;
            }
            std::string digits;
            if (!fieldText(f, digits, error)) return false;
            if (!parseNumber(digits, entry.itemNumber)) {
                error = "itemNumber \"" + clip(digits) + "\" is not a 32-bit whole number";
                return false;
            }
            haveNumber = true;
            return true;
        }
        error = describe(f) + " stands in ItemEntry";
        return false;
    });
    if (ok && !haveNumber) error = "an ItemEntry has no itemNumber";
    return ok && haveNumber;
}

bool readRoot(const pugi::xml_node& root, ItemDataBase& data, std::string& error) {
    // The optional doubles as the mark that items was seen, so it must start empty. With no items
    // element it stays empty; an items element without entries gives an empty list.
    data.items.reset();
    return forEachElement(root, error, [&](const pugi::xml_node& items) {
        if (std::strcmp(items.name(), kItems) != 0) {
            error = describe(items) + " stands in ItemDataBase";
            return false;
        }
        if (data.items) {
            error = "items appears twice";
            return false;
        }
        data.items.emplace();
        return forEachElement(items, error, [&](const pugi::xml_node& e) {
            if (std::strcmp(e.name(), kEntry) != 0) {
                error = describe(e) + " stands in items";
                return false;
            }
            ItemEntry entry;
            if (!readEntry(e, entry, error)) return false;
            data.items->push_back(std::move(entry));
            return true;
        });
    });
}

// Setting bit 0x20 folds the case of ASCII letters: U (0x55) becomes u (0x75), so UTF-8 matches
// utf-8. The last comparison holds only if both strings end together.
bool sameText(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if ((*a | 0x20) != (*b | 0x20)) return false;
    return *a == *b;
}

}  // namespace

// Decodes one character per round: the lead byte gives the first bits and the number of
// continuation bytes, each of which adds six bits. E2 82 AC goes 0x2, 0x82, 0x20AC, which is
// allowed. Empty text passes.
bool xmlCanHold(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char b = *p;
        std::uint32_t c;
        int more;
        if (b < 0x80) {
            c = b;
            more = 0;
        } else if (b >= 0xC2 && b <= 0xDF) {
            c = b & 0x1F;
            more = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            c = b & 0x0F;
            more = 2;
        } else if (b >= 0xF0 && b <= 0xF4) {
            c = b & 0x07;
            more = 3;
        } else {
            return false;
        }
        // The character needs more + 1 bytes. Testing this before p[k] is read keeps a text cut
        // off in mid-character from being read past its end.
        if (end - p <= more) return false;
        // The lead byte alone does not settle the range: E0 80 80 decodes to 0 and F4 90 80 80 to
        // 0x110000, so the result is tested again after this loop.
        for (int k = 1; k <= more; ++k) {
            if ((p[k] & 0xC0) != 0x80) return false;
            c = (c << 6) | (p[k] & 0x3F);
        }
        // Overlong forms and code points past the last one.
        if ((more == 2 && c < 0x800) || (more == 3 && (c < 0x10000 || c > 0x10FFFF))) return false;
        if (!allowedCodePoint(c)) return false;  // controls, surrogates, U+FFFE and U+FFFF
        p += more + 1;
    }
    return true;
}

SliderXmlWrite writeSliderXml(const ItemDataBase& data) {
    SliderXmlWrite out;
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "utf-8";
    pugi::xml_node root = doc.append_child(kRoot);
    root.append_attribute("xmlns:xsi") = "http://www.w3.org/2001/XMLSchema-instance";
    root.append_attribute("xmlns:xsd") = "http://www.w3.org/2001/XMLSchema";
    if (data.items) {
        pugi::xml_node items = root.append_child(kItems);
        int index = 0;
        for (const ItemEntry& entry : *data.items) {
            pugi::xml_node e = items.append_child(kEntry);
            auto text = [&](const char* field, const char* what, const std::optional<std::string>& value) {
                if (!value) return true;
                if (!xmlCanHold(*value)) {
                    // index counts from 0, so the third entry is reported as item 2. Saving comes
                    // last, so bytes is still empty on this return.
                    out.error = "item " + std::to_string(index) + "'s " + what + " is text XML cannot hold";
                    return false;
                }
                pugi::xml_node f = e.append_child(field);
                // An empty string gets no text node, which leaves an empty element. c_str() cannot
                // cut the text short, since xmlCanHold has refused zero bytes.
                if (!value->empty()) f.append_child(pugi::node_pcdata).set_value(escaped(*value).c_str());
                return true;
            };
            if (!text(kName, "name", entry.itemName) || !text(kDescription, "description", entry.iteDiscription))
                return out;
            e.append_child(kNumber).append_child(pugi::node_pcdata).set_value(std::to_string(entry.itemNumber).c_str());
            ++index;
        }
    }
    // escaped() and format_no_escapes belong together: if pugixml escaped as well, A&B would be
    // written as A&amp;amp;B.
    StringWriter writer;
    // The text is escaped above (pugixml would leave carriage returns raw).
    doc.save(writer, "  ", pugi::format_indent | pugi::format_write_bom | pugi::format_no_escapes, pugi::encoding_utf8);
    out.bytes = std::move(writer.bytes);
    return out;
}

SliderXmlRead readSliderXml(std::string_view bytes) {
    SliderXmlRead out;
    if (bytes.size() > kMaxSliderXmlBytes) {
        out.error = "it is larger than " + std::to_string(kMaxSliderXmlBytes) + " bytes";
        return out;
    }
    // The mark is removed before parsing but its length is kept, so a parser offset of 10 is
    // reported as byte 13 of the input.
    const std::size_t skipped = bytes.starts_with(kBom) ? kBom.size() : 0;
    bytes.remove_prefix(skipped);
    // Must come before the parse, which is told that the bytes are UTF-8. It also rules out zero
    // bytes, which would end the tree's C strings early.
    if (!xmlCanHold(bytes)) {
        out.error = "it is not UTF-8 text that XML can hold";
        return out;
    }
    // Entities are expanded here, not by pugixml (it would leave unknown ones as text); fragments
    // are parsed so that text beside the root element is seen rather than dropped.
    const unsigned flags = (pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_declaration |
                            pugi::parse_doctype | pugi::parse_fragment) &
                           ~pugi::parse_escapes;
    // parse_ws_pcdata preserves a field made only of spaces. In return, indentation arrives as
    // text nodes too, which the allSpace tests skip.
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(bytes.data(), bytes.size(), flags, pugi::encoding_utf8);
    if (!parsed) {
        out.error = std::string("it is not well-formed XML (") + parsed.description() + " at byte " +
                    std::to_string(std::size_t(parsed.offset) + skipped) + ")";
        return out;
    }
    pugi::xml_node root;
    bool first = true;
    for (const pugi::xml_node& c : doc.children()) {
        // True for the first top-level node alone. Whitespace in front of the declaration is a
        // node too and makes it misplaced; a document with no declaration passes.
        const bool wasFirst = std::exchange(first, false);
        switch (c.type()) {
            case pugi::node_declaration:
                if (!wasFirst || std::strcmp(c.attribute("version").value(), "1.0") != 0) {
                    out.error = "its XML declaration is misplaced or not version 1.0";
                    return out;
                }
                // A declaration without an encoding passes, since value() is then an empty string.
                if (const char* enc = c.attribute("encoding").value(); *enc && !sameText(enc, "utf-8")) {
                    out.error = "it declares the encoding " + clip(enc) + ", not utf-8";
                    return out;
                }
                continue;
            case pugi::node_comment:
                continue;
            case pugi::node_pcdata:
                if (allSpace(c.value())) continue;
                out.error = "it has text outside the root element";
                return out;
            case pugi::node_element:
                if (root) {
                    out.error = "it has more than one root element";
                    return out;
                }
                root = c;
                continue;
            case pugi::node_doctype:
                out.error = "it has a document type declaration";
                return out;
            default:
                out.error = "it has markup outside the root element";
                return out;
        }
    }
    if (!root) {
        out.error = "it has no root element";
        return out;
    }
    if (std::strcmp(root.name(), kRoot) != 0) {
        out.error = "its root element is " + clip(root.name()) + ", not ItemDataBase";
        return out;
    }
    ItemDataBase data;
    if (!readRoot(root, data, out.error)) return out;
    out.data = std::move(data);
    return out;
}

}  // namespace progress
