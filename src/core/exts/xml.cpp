/*
 * Writes an element tree as markup by recursion, the text of each element ahead of its children.
 */
#include "core/exts/xml.h"

namespace qel::lib {

std::string XmlElement::ToString() const {
    auto markup = '<' + name + '>';
    // Quotes need no escape, since no attributes are written.
    for (const char c : innerText)
        markup += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : std::string(1, c);
    for (const auto& child : children) markup += child.ToString();
    return markup + "</" + name + '>';
}

XmlElement& XMLExts::setInnerText(XmlElement& xml, std::string text) {
    xml.children.clear();
    xml.innerText = std::move(text);
    return xml;
}

} // namespace qel::lib
