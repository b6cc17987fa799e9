/*
 * A compile-time table that pairs each icon id with the Qt resource path of its picture; LoadIcon
 * searches it from the top and draws the first match.
 */
#pragma once

#include <array>

// Icon resource ids and the compiled-in pictures that show them.
struct IconEntry {
    // The value callers pass to LoadIcon. Ids have gaps, 176 for one, so they cannot serve as
    // indexes into the table.
    int resource_id;
    const char* path;
};

// The size must grow with the list: an entry too many does not compile, while a missing one would
// leave an element with a null path.
inline constexpr std::array<IconEntry, 31> kIconCatalog{{
    {132, ":/icons/camera.svg"},
    {152, ":/icons/tele-black.svg"},
    {153, ":/icons/tele-red.svg"},
    {154, ":/icons/wide-red.svg"},
    {155, ":/icons/wide-black.svg"},
    {156, ":/icons/far-red.svg"},
    {157, ":/icons/far-black.svg"},
    {160, ":/icons/near-red.svg"},
    {161, ":/icons/near-black.svg"},
    {168, ":/icons/arrow-down-green.svg"},
    {169, ":/icons/arrow-left-green.svg"},
    {170, ":/icons/arrow-right-green.svg"},
    {171, ":/icons/arrow-up-green.svg"},
    {172, ":/icons/arrow-up-red.svg"},
    {173, ":/icons/arrow-right-red.svg"},
    {174, ":/icons/arrow-down-red.svg"},
    {175, ":/icons/arrow-left-red.svg"},
    {177, ":/icons/arrow-down-left-green.svg"},
    {178, ":/icons/arrow-up-right-green.svg"},
    {179, ":/icons/arrow-up-left-green.svg"},
    {180, ":/icons/arrow-down-right-green.svg"},
    {181, ":/icons/arrow-down-right-magenta.svg"},
    {182, ":/icons/arrow-up-right-magenta.svg"},
    {183, ":/icons/arrow-down-left-magenta.svg"},
    {184, ":/icons/arrow-up-left-magenta.svg"},
    {185, ":/icons/emblem-grey.svg"},
    {186, ":/icons/preset-erase.svg"},
    {187, ":/icons/preset-store.svg"},
    {188, ":/icons/preset-go.svg"},
    {189, ":/icons/tools.svg"},
    {190, ":/icons/cross-red.svg"},
}};
