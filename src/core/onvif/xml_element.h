#pragma once

#include <vector>

#include <QList>
#include <QPair>
#include <QString>

// One element of a read XML document: its namespace and local name (the prefix it was written
// with is gone, so any prefix a camera picks reads alike), its attributes by local name, its own
// text, and its child elements in order.
struct XmlElement {
    QString ns;
    QString name;
    QList<QPair<QString, QString>> attributes;
    QString text;
    std::vector<XmlElement> children;

    bool Is(const QString& element_ns, const QString& element_name) const {
        return name == element_name && ns == element_ns;
    }
    // The first child of that name, in any namespace when ns is empty; nullptr when none.
    const XmlElement* Child(const QString& child_name, const QString& child_ns = {}) const;
    // Every child of that name, in order.
    std::vector<const XmlElement*> Children(const QString& child_name,
                                            const QString& child_ns = {}) const;
    // The first element of that name at any depth below this one (depth first).
    const XmlElement* Descendant(const QString& element_name, const QString& element_ns = {}) const;
    // The trimmed text of the first child of that name; empty when there is none.
    QString ChildText(const QString& child_name) const;
    // An attribute's value by its local name; empty when absent.
    QString Attribute(const QString& attribute_name) const;
    bool HasAttribute(const QString& attribute_name) const;
};
