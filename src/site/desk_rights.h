#pragma once

#include <map>
#include <optional>
#include <variant>

#include <QString>

inline constexpr int kHighestPriority = 1;
inline constexpr int kLowestPriority = 9;

// What a desk may do at the site, from the site's own table ("[Desks]"), keyed by the broker
// user name the desk logs in with, or by the desk's name on a broker without users. Never from
// what a desk says of itself.
struct DeskRights {
    // 1 (highest) to 9; a desk without a row has 9.
    int priority = kLowestPriority;
    // Control it holds is taken over by no other desk, whatever its priority.
    bool exclusive = false;
    // It may free a camera whoever holds it.
    bool admin = false;

    bool operator==(const DeskRights&) const = default;
};

// A row's text: the priority, then "exclusive" and "admin" in any order ("1 exclusive"); or why
// it is not one.
std::variant<DeskRights, QString> ParseDeskRights(const QString& text);

// The site's table of desks.
class DeskTable {
public:
    DeskTable() = default;
    explicit DeskTable(std::map<QString, DeskRights> rows) : m_rows(std::move(rows)) {}

    DeskRights RightsOf(const QString& desk) const;
    const std::map<QString, DeskRights>& Rows() const { return m_rows; }

private:
    std::map<QString, DeskRights> m_rows;
};
