#pragma once

#include <string>
#include <vector>

namespace qel::lib {

/// An element of an XML document that is being written.
struct XmlElement {
    std::string name;
    std::string innerText;
    std::vector<XmlElement> children;

    /// The markup, with the text escaped.
    std::string ToString() const;
};

namespace XMLExts {

/// Replaces whatever the element held.
XmlElement& setInnerText(XmlElement& xml, std::string text);
inline XmlElement textElem(std::string name, std::string text) { return {std::move(name), std::move(text)}; }

} // namespace XMLExts
} // namespace qel::lib
