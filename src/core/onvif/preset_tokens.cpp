#include "onvif/preset_tokens.h"

namespace {

constexpr int kHighestPreset = 255;

}  // namespace

void PresetTokens::Learn(const std::vector<OnvifPreset>& presets) {
    for (const OnvifPreset& preset : presets) {
        bool ok = false;
        const int number = preset.name.trimmed().toInt(&ok);
        if (ok && number >= 1 && number <= kHighestPreset) {
            m_tokens.try_emplace(number, preset.token);
        }
    }
}

QString PresetTokens::TokenFor(int number) const {
    const auto found = m_tokens.find(number);
    return found == m_tokens.end() ? QString() : found->second;
}
