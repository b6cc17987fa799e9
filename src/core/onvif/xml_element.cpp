#include "onvif/xml_element.h"

namespace {

bool Matches(const XmlElement& element, const QString& name, const QString& ns) {
    return element.name == name && (ns.isEmpty() || element.ns == ns);
}

}  // namespace

const XmlElement* XmlElement::Child(const QString& child_name, const QString& child_ns) const {
    for (const XmlElement& child : children) {
        if (Matches(child, child_name, child_ns)) {
            return &child;
        }
    }
    return nullptr;
}

std::vector<const XmlElement*> XmlElement::Children(const QString& child_name,
                                                    const QString& child_ns) const {
    std::vector<const XmlElement*> found;
    for (const XmlElement& child : children) {
        if (Matches(child, child_name, child_ns)) {
            found.push_back(&child);
        }
    }
    return found;
}

const XmlElement* XmlElement::Descendant(const QString& element_name,
                                         const QString& element_ns) const {
    for (const XmlElement& child : children) {
        if (Matches(child, element_name, element_ns)) {
            return &child;
        }
        if (const XmlElement* below = child.Descendant(element_name, element_ns)) {
            return below;
        }
    }
    return nullptr;
}

QString XmlElement::ChildText(const QString& child_name) const {
    const XmlElement* child = Child(child_name);
    return child == nullptr ? QString() : child->text.trimmed();
}

QString XmlElement::Attribute(const QString& attribute_name) const {
    for (const auto& [name, value] : attributes) {
        if (name == attribute_name) {
            return value;
        }
    }
    return {};
}

bool XmlElement::HasAttribute(const QString& attribute_name) const {
    for (const auto& attribute : attributes) {
        if (attribute.first == attribute_name) {
            return true;
        }
    }
    return false;
}
