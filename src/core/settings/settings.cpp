#include "settings/settings.h"

#include "settings/stored_values.h"

std::int32_t BaudIndexOf(std::int32_t baud_rate) {
    for (std::size_t i = 0; i < kBaudRates.size(); ++i) {
        if (kBaudRates[i] == baud_rate) {
            return static_cast<std::int32_t>(i);
        }
    }
    return 0;
}

void SetToDefault(Settings& settings, const StoredValue& value) {
    if (value.kind == StoredKind::Number) {
        value.set_number(settings, value.default_number);
    } else {
        value.set_text(settings, value.DefaultText());
    }
}

Settings DefaultSettings() {
    Settings settings;
    for (const StoredValue& value : StoredValues()) {
        SetToDefault(settings, value);
    }
    return settings;
}
